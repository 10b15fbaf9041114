// Shared by the mixer tests: temporary data folders built from the fixture
// media, a mixer started on one, and pixels read back from the window.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "scoped_env.h"
#include "temp_dir.h"
#include "testApp.h"

namespace apptest {

using Rgb = std::array<int, 3>;

// A data folder of its own under /tmp, removed at the end. It holds the
// fixture interface images, fonts, filler movie and 3D model; clip folders
// and images are added by the test.
class DataDir {
public:
    DataDir();
    ~DataDir();
    DataDir(const DataDir&) = delete;
    DataDir& operator=(const DataDir&) = delete;

    const std::string& root() const { return root_; }   // ends in '/'
    std::string path(const std::string& rel) const { return root_ + rel; }
    // Leaves the folder on disk, to look at after a failure.
    void keep() { dir_.keep(); }
    // _videos/<name>/ with the named fixture clips ("red" -> red.mov).
    void folder(const std::string& name, const std::vector<std::string>& clips);
    void emptyVideos();                   // _videos/ with nothing in it
    void file(const std::string& rel, const std::string& text);
    // _images/<name> written from a lavfi source by the ffmpeg CLI.
    void image(const std::string& name, const std::string& lavfi, const std::string& pixFmt = "");

private:
    testsupport::TempDir dir_{"lunarde-app"};
    std::string root_;
};

// Decoded colour of a fixture clip's frame (the clips are one flat colour).
Rgb clipColour(const std::string& clip);

// The mixer on a data folder, driven frame by frame.
class Mixer {
public:
    // port 0: the receiver binds a free port itself (oscPort() reads it back).
    explicit Mixer(const DataDir& data, int port = 0);
    // On a data folder of its own (the repo's demo data, say); dataRoot ends in '/'.
    explicit Mixer(const std::string& dataRoot, int port = 0);
    ~Mixer();
    testApp& app() { return *app_; }
    testApp* operator->() { return app_; }
    void frames(int n);
    Rgb pixel(int x, int y);
    // Pixel of the output area, relative to its top left corner.
    Rgb out(int x, int y) { return pixel(app_->faceWidth + x, y); }
    std::vector<unsigned char> rect(int x, int y, int w, int h);
    int oscPort() const { return port_; }

private:
    // Set while this mixer lives; the earlier values come back after it.
    testsupport::ScopedEnv serialSetting_{"LUNARDE_SERIAL", "/nonexistent/lunarde-serial"};
    testsupport::ScopedEnv dataSetting_;
    testApp* app_ = nullptr;
    int port_ = 0;
};

// Colour of a player's first pixel.
Rgb playerColour(ofVideoPlayer& player);

// Index in a listing of a clip by its bare name ("red" -> red.mov), or -1.
int indexOf(const ofxDirList& list, const std::string& clip);

}  // namespace apptest
