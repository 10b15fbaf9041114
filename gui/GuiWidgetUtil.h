// Small helpers shared by the widget sources.
#pragma once
#include <cmath>
#include <cstdio>
#include <string>

#include "ofTypes.h"
#include "ofxXmlSettings.h"

// Clamps i into lo..hi (hi >= lo).
inline int guiClampIndex(long long i, int lo, int hi) {
    if (i < lo) return lo;
    if (i > hi) return hi;
    return static_cast<int>(i);
}

// A pushed fraction clamped into 0..1; NaN counts as 0.
inline float guiClampUnit(float f) {
    if (std::isnan(f) || f <= 0.0f) return 0.0f;
    if (f >= 1.0f) return 1.0f;
    return f;
}

// Floats are written in fixed notation with six decimals.
inline void guiSaveFloat(ofxXmlSettings& xml, const std::string& tag, float v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%f", static_cast<double>(v));
    xml.setValue(tag, std::string(buf));
}

// A point is written as two floats, TAG_X and TAG_Y.
inline void guiSavePoint(ofxXmlSettings& xml, const std::string& tag, ofxVec2f p) {
    guiSaveFloat(xml, tag + "_X", p.x);
    guiSaveFloat(xml, tag + "_Y", p.y);
}
