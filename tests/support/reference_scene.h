// The mixer's reference scene, the one the steady-frame test holds to no
// allocation and bench/mixer measures: four 640 x 480 clips on layers 1 to 4
// (layer 2 reversed, layer 3 inverted, layers 2 to 4 at opacity 0.6), the
// camera on a lavfi source, the 3D object turning, the still image, the text
// and the panels. One copy, so that the test and the figures cannot drift apart.
#pragma once
#include <string>
#include <vector>

#include "temp_dir.h"

class testApp;

namespace referencescene {

// The camera setting (LUNARDE_CAMERA) of the scene.
inline constexpr const char* kCamera = "lavfi:testsrc2=s=800x600:r=30";

// The four clips of the scene in a data folder (the demo data's long clips).
std::vector<std::string> clips(const std::string& dataRoot);

// A data folder of links to dataRoot's interface, panels, model and images,
// with one clip folder "bench" holding the given clips as clip1.mov ... and
// an empty _videos/_Recordings; removed at the end.
class Data {
public:
    Data(const std::string& dataRoot, const std::vector<std::string>& clips);
    // False (with a line on stdout) when a link could not be made.
    bool ok() const { return ok_; }
    const std::string& path() const { return dir_.path(); }   // without a trailing slash

private:
    testsupport::TempDir dir_{"lunarde-scene"};
    bool ok_ = true;
};

// Video layers 1..videoLayers shown and the others hidden; layers 5 to 8
// (camera, 3D, image, text) shown when `others`.
void showLayers(testApp& app, int videoLayers, bool others);

// The scene on a started mixer whose data folder is a Data: the clips
// loaded, every layer shown, the movies open and 30 frames run. False (with a
// line on stdout) when the mixer has no clip folder "bench".
bool setUp(testApp& app);

// Every remaining effect on top of what is shown: blending modes on layers 2
// to 4, layers 1, 3, 5 and 7 inverted, every opacity at 0.8, the master fade at 0.2.
void addEveryEffect(testApp& app);

}  // namespace referencescene
