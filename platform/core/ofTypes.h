// Small value types shared by the toolkit and the mixer.
#pragma once

struct ofxVec2f {
    float x = 0, y = 0;
    ofxVec2f() = default;
    ofxVec2f(float x_, float y_) : x(x_), y(y_) {}
    ofxVec2f operator+(const ofxVec2f& o) const { return {x + o.x, y + o.y}; }
    ofxVec2f operator-(const ofxVec2f& o) const { return {x - o.x, y - o.y}; }
    ofxVec2f operator*(float s) const { return {x * s, y * s}; }
    bool operator==(const ofxVec2f& o) const { return x == o.x && y == o.y; }
    bool operator!=(const ofxVec2f& o) const { return !(*this == o); }
    void set(float x_, float y_) { x = x_; y = y_; }
};

// Colour of four floats in 0..1.
struct ofRGBA {
    float r = 1, g = 1, b = 1, a = 1;
    ofRGBA() = default;
    ofRGBA(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
};
