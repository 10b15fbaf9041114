/*
 * Builds the mixer tests' setting: a temporary data folder made of symlinks into the fixture tree
 * named by LUNARDE_APP_FIXTURES, plus images made by the ffmpeg command line, and a Mixer that
 * starts the app on it and steps it one frame at a time. Before each step it waits, up to a
 * deadline, for movies still opening on their players' threads. The GL window is opened once per
 * process and shared by every Mixer; a Mixer's destructor stops the app and removes the clock,
 * random and video-clock sources a test may have set.
 */
#include "app_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "GuiGlobals.h"
#include "command.h"

#ifndef LUNARDE_APP_FIXTURES
#error "LUNARDE_APP_FIXTURES names the folder built by make_fixtures.sh"
#endif

namespace apptest {

namespace {

namespace fs = std::filesystem;
using testsupport::runProcess;

const std::string kFixtures = LUNARDE_APP_FIXTURES;

// A link that cannot be made, such as one whose name already exists, is a non-fatal failure: the
// test goes on and the path, target and system message are reported.
void link(const std::string& target, const std::string& link) {
    std::error_code ec;
    fs::create_symlink(target, link, ec);
    EXPECT_FALSE(ec) << link << " -> " << target << ": " << ec.message();
}

}  // namespace

// interface/ is a real folder with one link per fixture entry, while _3D is a single link to the
// whole fixture folder.
DataDir::DataDir() : root_(dir_.path() + "/") {
    fs::create_directory(path("interface"));
    for (const auto& e : fs::directory_iterator(kFixtures + "/interface"))
        link(e.path().string(), path("interface/" + e.path().filename().string()));
    link(kFixtures + "/_3D", path("_3D"));
}

DataDir::~DataDir() = default;

void DataDir::emptyVideos() { fs::create_directories(path("_videos")); }

void DataDir::folder(const std::string& name, const std::vector<std::string>& clips) {
    // create_directory makes no parents, so _videos has to exist before the clip folder inside it.
    emptyVideos();
    std::string dir = path("_videos/" + name);
    fs::create_directory(dir);
    for (const std::string& clip : clips) link(kFixtures + "/clips/" + clip + ".mov", dir + "/" + clip + ".mov");
}

void DataDir::file(const std::string& rel, const std::string& text) {
    std::ofstream(path(rel)) << text;
}

void DataDir::image(const std::string& name, const std::string& lavfi, const std::string& pixFmt) {
    fs::create_directories(path("_images"));
    std::vector<std::string> argv = {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", lavfi, "-frames:v", "1"};
    if (!pixFmt.empty()) argv.insert(argv.end(), {"-pix_fmt", pixFmt});
    argv.push_back(path("_images/" + name));
    testsupport::ProcessResult r = runProcess(argv);
    EXPECT_TRUE(r.ok()) << "ffmpeg " << lavfi << ": " << r.output;
}

Rgb clipColour(const std::string& clip) {
    // Results are cached per clip name, failures included, so a clip that does not load gives {-1,
    // -1, -1} again without another load.
    static std::map<std::string, Rgb> cache;
    auto it = cache.find(clip);
    if (it != cache.end()) return it->second;
    ofVideoPlayer player;
    Rgb c{-1, -1, -1};
    if (player.loadMovie(kFixtures + "/clips/" + clip + ".mov")) c = playerColour(player);
    cache[clip] = c;
    return c;
}

// Movies open on their players' threads: the frames a test steps through show
// them once they are open, as the mixer's did when a load blocked until then.
void waitForOpenMovies() {
    // After 20 seconds it returns without error even if a movie is still opening.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ofMoviesOpening() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

Rgb playerColour(ofVideoPlayer& player) {
    waitForOpenMovies();
    unsigned char* p = player.getPixels();
    if (!p) return {-1, -1, -1};
    return {p[0], p[1], p[2]};
}

int indexOf(const ofxDirList& list, const std::string& clip) {
    for (int i = 0; i < list.size(); i++)
        if (list.getName(i) == clip + ".mov") return i;
    return -1;
}

Mixer::Mixer(const DataDir& data, int port) : Mixer(data.root(), port) {}

Mixer::Mixer(const std::string& dataRoot, int port) : dataSetting_("LUNARDE_DATA", dataRoot) {
    ofSetDataPathRoot(dataRoot);
    // Window and flag are static, so later mixers of the process reuse the window the first one
    // opened.
    static ofAppGlutWindow window;
    static bool windowOpen = false;
    if (!windowOpen) {
        ofSetupOpenGL(&window, 2048, 768, OF_WINDOW);
        windowOpen = true;
    }
    app_ = new testApp();
    // Port 0: the receiver binds one the kernel picks, so that tests running
    // side by side never share one and none can take it in between.
    app_->oscPort = port;
    // The toolkit keeps its first listener for the process; each mixer of a
    // test takes its place.
    GuiGlobals::Instance()->listener = app_;
    ofAppStart(app_);
    // With port 0 the port actually bound is read back from the receiver once the app has started.
    port_ = port > 0 ? port : app_->oscReceiver.getPort();
    waitForOpenMovies();
}

Mixer::~Mixer() {
    ofAppStop();   // deletes the app
    ofSetRandomSource(nullptr);
    ofSetClockSource(nullptr);
    ofVideoSetClock(nullptr);
}

void Mixer::frames(int n) {
    for (int i = 0; i < n; i++) {
        waitForOpenMovies();
        ofAppStep(1);
    }
}

std::vector<unsigned char> Mixer::rect(int x, int y, int w, int h) {
    std::vector<unsigned char> px(size_t(w) * h * 3);
    ofReadFramePixels(x, y, w, h, px.data());
    return px;
}

Rgb Mixer::pixel(int x, int y) {
    auto px = rect(x, y, 1, 1);
    return {px[0], px[1], px[2]};
}

}  // namespace apptest
