/*
 * Builds the mixer's reference scene in two stages. Data first makes a temporary data folder of
 * symlinks into the real data, plus a "bench" clip folder. setUp then drives a started testApp,
 * whose data folder is that Data, through its own folder, clip, key and GUI calls. It waits for
 * the movies to open and runs 30 frames. showLayers and addEveryEffect only write layer fields on
 * the app.
 */
#include "reference_scene.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "testApp.h"

namespace referencescene {

namespace {

bool makeLink(const std::string& target, const std::string& link) {
    if (symlink(target.c_str(), link.c_str()) == 0) return true;
    // The message goes to stdout, and false stops the && chain in Data.
    std::printf("reference scene: cannot link %s to %s: %s\n", link.c_str(), target.c_str(), std::strerror(errno));
    return false;
}

}  // namespace

std::vector<std::string> clips(const std::string& dataRoot) {
    std::vector<std::string> out;
    // long1.mov to long4.mov, in layer order.
    for (int k = 1; k <= 4; k++) out.push_back(dataRoot + "/_videos/02_long/long" + std::to_string(k) + ".mov");
    return out;
}

Data::Data(const std::string& dataRoot, const std::vector<std::string>& clips) {
    const std::string& root = dir_.path();
    // && short-circuits: after the first failed link no further link is tried, and ok_ stays
    // false.
    ok_ = makeLink(dataRoot + "/interface", root + "/interface") && makeLink(dataRoot + "/gui.xml", root + "/gui.xml") &&
          makeLink(dataRoot + "/_3D", root + "/_3D") && makeLink(dataRoot + "/_images", root + "/_images");
    // mkdir results are not checked; a missing folder shows up as a failed clip link below.
    mkdir((root + "/_videos").c_str(), 0755);
    mkdir((root + "/_videos/_Recordings").c_str(), 0755);
    mkdir((root + "/_videos/bench").c_str(), 0755);
    // clips[i] becomes bench/clip(i+1).mov, so clips[0] becomes clip1.mov; ok_ && again skips the
    // remaining links once one has failed.
    for (size_t i = 0; i < clips.size(); i++)
        ok_ = ok_ && makeLink(clips[i], root + "/_videos/bench/clip" + std::to_string(i + 1) + ".mov");
}

void showLayers(testApp& app, int videoLayers, bool others) {
    // Layer L is at index L-1, with 1 shown and -1 hidden. For example, videoLayers 2 shows layers
    // 1 and 2 and hides 3 and 4.
    for (int L = 1; L <= 4; L++) app.visibility[L - 1] = L <= videoLayers ? 1 : -1;
    for (int L = 5; L <= 8; L++) app.visibility[L - 1] = others ? 1 : -1;
}

bool setUp(testApp& app) {
    // The four clips on page 0 of layers 1..4.
    int folder = -1;
    // If several folders are named "bench", the last one wins.
    for (int n = 0; n < app.folderCount; n++)
        if (app.LNfolderName(n) == "bench") folder = n;
    if (folder < 0) {
        std::printf("reference scene: the mixer has no clip folder \"bench\"\n");
        return false;
    }
    app.openFolder = folder;
    app.LNchangeFolder();
    for (int L = 1; L <= 4; L++) {
        app.currentPage[L - 1] = 0;
        // Clip L-1 goes into slot L-1 on page 0.
        app.LNloadClipIntoSlot(L - 1, L - 1);
    }
    showLayers(app, 4, true);
    app.LNinitWebcam();
    // Layer 2 reversed and layer 3 inverted, through the keys as an operator would.
    app.selectedLayer = 2;
    app.keyPressed('0');
    app.selectedLayer = 3;
    app.keyPressed('i');
    app.selectedLayer = 1;
    float half = 0.6f;
    // GUI ids 15+L, that is 17 to 19, each given a float of length 4.
    for (int L = 2; L <= 4; L++) app.handleGui(15 + L, kGui_Value_Float, &half, 4);   // opacities
    app.rotationPeriod3D = 500;
    // Movies open on their players' threads; the scene is whole once they are.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The wait ends after 20 s even if movies are still opening, and setUp still returns true.
    while (ofMoviesOpening() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ofAppStep(30);
    return true;
}

void addEveryEffect(testApp& app) {
    // Layer L gets blending mode L, so layers 2 to 4 get modes 2 to 4.
    for (int L = 2; L <= 4; L++) app.composite[L - 1] = L;
    app.invert[0] = app.invert[2] = app.invert[4] = app.invert[6] = 1;
    for (int L = 1; L <= 8; L++) app.opacity[L - 1] = 0.8f;
    app.masterFade = 0.2f;
}

}  // namespace referencescene
