// An OpenGL texture of RGB or RGBA pixels, drawn modulated by the current colour.
#pragma once
#include <GL/gl.h>

class ofTexture {
public:
    ofTexture();
    ~ofTexture();
    ofTexture(const ofTexture&) = delete;
    ofTexture& operator=(const ofTexture&) = delete;
    ofTexture(ofTexture&& other) noexcept;
    ofTexture& operator=(ofTexture&& other) noexcept;

    // glFormat is GL_RGB, GL_RGBA or GL_LUMINANCE.
    void allocate(int w, int h, int glFormat);
    // Pixels are rows top-down; the texture is (re)allocated when the size or format changes.
    void loadData(const unsigned char* pixels, int w, int h, int glFormat);
    // Copies the rectangle (origin top left) of the window's frame into a GL_RGB
    // texture of w x h: inside draw the frame in progress (what this frame has drawn
    // so far), outside draw the last complete frame. Draws upright.
    void loadScreenData(int x, int y, int w, int h);
    // Samples the nearest texel when the texture lands 1:1 on whole window
    // pixels (where linear filtering would give the same pixels at more
    // cost), linearly when it is scaled or off the pixel grid.
    void draw(float x, float y, float w, float h) const;
    void draw(float x, float y) const;
    void clear();
    bool bAllocated() const { return id_ != 0; }
    float getWidth() const { return float(width_); }
    float getHeight() const { return float(height_); }
    unsigned getTextureId() const { return id_; }
    // A number that changes whenever the pixels change (allocate, load, copy
    // from the frame), and is never the same for two different contents.
    unsigned long getContentStamp() const { return stamp_; }

    // On by default; off draws every texture linearly, so that tests can
    // compare the two paths.
    static void setNearestForExactDraws(bool on);

private:
    unsigned id_ = 0;
    int width_ = 0, height_ = 0;
    int format_ = 0;
    bool flipped_ = false;   // rows bottom-up (copied from the frame)
    mutable int filter_ = 0;   // the GL filter last set, 0 before the first draw
    unsigned long stamp_ = 0;
};
