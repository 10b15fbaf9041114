/*
 * Support for the interface tests: copies the repo's two language files into a test data folder,
 * hooks the framework's clock and random source to test-set values, and compares window or image
 * pixels by colour distance. ManualClock and ScriptedRandom install their hook in the constructor
 * and clear it to null in the destructor, so each is in force only while the object lives.
 */
#include "appui_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#ifndef LUNARDE_REPO_DATA
#error "LUNARDE_REPO_DATA names the repo's data folder"
#endif

namespace appui {

void addLanguageFiles(apptest::DataDir& data) {
    for (const char* name : {"interface/gui_LN_Port.xml", "interface/gui_LN_Eng.xml"}) {
        std::ifstream in(std::string(LUNARDE_REPO_DATA) + "/" + name);
        // ASSERT_TRUE in a void function returns from it on failure, so a missing first file also
        // leaves the second one out.
        ASSERT_TRUE(in.good()) << name;
        std::stringstream text;
        text << in.rdbuf();
        data.file(name, text.str());
    }
}

ManualClock::ManualClock() {
    ofSetClockSource([this] { return now; });
}
ManualClock::~ManualClock() { ofSetClockSource(nullptr); }

ScriptedRandom::ScriptedRandom() {
    // The default rule answers the middle of the range, e.g. ofRandom(0, 4) gives 2.
    rule = [](float lo, float hi) { return lo + 0.5f * (hi - lo); };
    // The hook calls rule on every draw, so a test may swap the rule at any time after
    // construction.
    ofSetRandomSource([this](float lo, float hi) { return rule(lo, hi); });
}
ScriptedRandom::~ScriptedRandom() { ofSetRandomSource(nullptr); }

bool near(const Rgb& a, const Rgb& b, int tolerance) {
    for (int i = 0; i < 3; i++)
        if (std::abs(a[i] - b[i]) > tolerance) return false;
    return true;
}

std::string str(const Rgb& c) {
    return "(" + std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]) + ")";
}

int countNear(apptest::Mixer& m, int x, int y, int w, int h, const Rgb& colour, int tolerance) {
    std::vector<unsigned char> px = m.rect(x, y, w, h);
    int n = 0;
    for (size_t i = 0; i + 2 < px.size(); i += 3)
        if (near({px[i], px[i + 1], px[i + 2]}, colour, tolerance)) n++;
    return n;
}

Rgb imagePixel(ofImage& image, int x, int y) {
    unsigned char* p = image.getPixels();
    if (!p || x < 0 || y < 0 || x >= image.getWidth() || y >= image.getHeight()) return {-1, -1, -1};
    int channels = image.bpp / 8;
    if (channels < 1) channels = 3;
    const unsigned char* q = p + (size_t(y) * image.getWidth() + x) * channels;
    if (channels < 3) return {q[0], q[0], q[0]};
    return {q[0], q[1], q[2]};
}

}  // namespace appui
