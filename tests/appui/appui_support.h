// Helpers of the interface tests: a data folder with the language panels,
// a controllable clock and random source, and pixel checks.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app_support.h"

namespace appui {

using apptest::Rgb;

// Adds the repo's language definition files to a test data folder.
void addLanguageFiles(apptest::DataDir& data);

// A clock the tests set by hand; installed until the object goes.
class ManualClock {
public:
    ManualClock();
    ~ManualClock();
    uint32_t now = 0;
};

// ofRandom(min, max) answers from a rule the test sets; by default the middle
// of the range.
class ScriptedRandom {
public:
    ScriptedRandom();
    ~ScriptedRandom();
    std::function<float(float, float)> rule;
};

bool near(const Rgb& a, const Rgb& b, int tolerance = 6);
std::string str(const Rgb& c);

// Pixels of a rectangle of the last frame that are close to a colour.
int countNear(apptest::Mixer& m, int x, int y, int w, int h, const Rgb& colour, int tolerance = 40);

// Pixel of an image file's pixels (RGB or RGBA), for comparing with the window.
Rgb imagePixel(ofImage& image, int x, int y);

}  // namespace appui
