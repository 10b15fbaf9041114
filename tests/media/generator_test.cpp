// The demo media generator, run into a fresh folder and read back.
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

#include "mediaFixtures.h"
#include "ofx3DModelLoader.h"

namespace {

// Keeps only the command's output text and drops its exit status, so an ffprobe failure shows up
// as a mismatched string.
std::string capture(const std::string& command) { return testsupport::runShell(command).output; }

// Skips names starting with a dot and sorts the rest, so the k-th name can be paired with code k.
std::vector<std::string> listed(const fs::path& folder) {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string()[0] != '.') names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs the generator twice on one folder: the first run's results are checked folder by folder,
// the second only for leaving the first short clip untouched.
TEST(Generator, WritesCodedPlayableClipsTheFillerAndTheModelAndIsQuickTheSecondTime) {
    TempDir data;
    ASSERT_EQ(runCommand(std::string(LUNARDE_MAKE_MEDIA) + " '" + data.path() + "' > /dev/null"), 0);
    fs::path videos = data / "_videos";
    auto folders = listed(videos);
    ASSERT_EQ(folders, (std::vector<std::string>{"01_short", "02_long", "_Recordings"}));
    EXPECT_TRUE(listed(videos / "_Recordings").empty());

    auto shortClips = listed(videos / "01_short");
    ASSERT_GT(shortClips.size(), 45u);   // more than one browser page
    for (size_t k = 0; k < shortClips.size(); ++k) {
        std::string path = (videos / "01_short" / shortClips[k]).string();
        ofVideoPlayer p;
        // Each short clip must open and report a width of 320 and a length of about one to two
        // seconds. It must show its own clip code at frame 0, and after seeking to the middle it
        // must reach frame total/2 with the same code.
        ASSERT_TRUE(loadReady(p, path)) << path;
        EXPECT_EQ(p.getWidth(), 320);
        EXPECT_GE(p.getDuration(), 0.99f);
        EXPECT_LE(p.getDuration(), 2.05f);
        Code c = shownCode(p);
        EXPECT_EQ(c.clip, int(k)) << path;   // clipNN holds code NN - 1
        EXPECT_EQ(c.frame, 0) << path;
        p.setPosition(0.5f);
        EXPECT_TRUE(waitForFrame(p, p.getTotalNumFrames() / 2, int(k))) << path;
    }
    // Asks ffprobe for one entry of the first stream of the given type; csv=p=0 prints the bare
    // value and a newline, hence the "\n" in the expected strings.
    auto probe = [&](const std::string& name, const char* stream, const char* entry) {
        return capture(std::string("ffprobe -v error -select_streams ") + stream + " -show_entries stream=" + entry +
                       " -of csv=p=0 '" + (videos / "01_short" / name).string() + "'");
    };
    EXPECT_EQ(probe(shortClips[0], "v", "codec_tag_string"), "jpeg\n");   // Photo-JPEG
    int withSound = 0;
    // Only the first five clips are checked for an audio stream, and one is enough.
    for (size_t k = 0; k < 5; ++k) withSound += probe(shortClips[k], "a", "codec_type") == "audio\n";
    EXPECT_GT(withSound, 0);

    auto longClips = listed(videos / "02_long");
    ASSERT_GE(longClips.size(), 2u);
    for (size_t k = 0; k < longClips.size(); ++k) {
        ofVideoPlayer p;
        ASSERT_TRUE(loadReady(p, (videos / "02_long" / longClips[k]).string()));
        EXPECT_EQ(p.getWidth(), 640);
        EXPECT_EQ(p.getHeight(), 480);
        EXPECT_GE(p.getDuration(), 4.99f);
        EXPECT_EQ(shownCode(p).clip, int(k));
    }

    ofVideoPlayer filler;
    ASSERT_TRUE(loadReady(filler, data / "interface/null.mov"));
    const unsigned char* px = filler.getPixels();
    // The filler's brightest channel value in its current pixels must stay under 24, so it is all
    // but black.
    int brightest = *std::max_element(px, px + filler.getWidth() * filler.getHeight() * 3);
    EXPECT_LT(brightest, 24);

    ofx3DModelLoader model;
    EXPECT_TRUE(model.loadModel(data / "_3D/3DObject.3ds"));

    // the second run leaves what is there alone
    struct stat before{}, after{};
    // The first short clip's modification time must match to the nanosecond across the second run.
    std::string first = (videos / "01_short" / shortClips[0]).string();
    stat(first.c_str(), &before);
    ASSERT_EQ(runCommand(std::string(LUNARDE_MAKE_MEDIA) + " '" + data.path() + "' > /dev/null"), 0);
    stat(first.c_str(), &after);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
    EXPECT_EQ(before.st_mtim.tv_sec, after.st_mtim.tv_sec);
}

}  // namespace
