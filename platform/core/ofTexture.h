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
    void draw(float x, float y, float w, float h) const;
    void draw(float x, float y) const;
    void clear();
    bool bAllocated() const { return id_ != 0; }
    float getWidth() const { return float(width_); }
    float getHeight() const { return float(height_); }
    unsigned getTextureId() const { return id_; }

private:
    unsigned id_ = 0;
    int width_ = 0, height_ = 0;
    int format_ = 0;
    bool flipped_ = false;   // rows bottom-up (copied from the frame)
};
