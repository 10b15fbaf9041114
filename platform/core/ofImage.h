// Images on FreeImage: loaded as 8-bit grey, RGB or RGBA, rows top-down.
#pragma once
#include <string>
#include <vector>
#include "ofTexture.h"

enum { OF_IMAGE_GRAYSCALE = 0, OF_IMAGE_COLOR = 1, OF_IMAGE_COLOR_ALPHA = 2 };

class ofImage {
public:
    ofImage() = default;
    ofImage(const ofImage&) = delete;
    ofImage& operator=(const ofImage&) = delete;
    ofImage(ofImage&&) noexcept = default;
    ofImage& operator=(ofImage&&) noexcept = default;

    // Path resolved with ofToDataPath. Grey, 16-bit and palette images become
    // 8-bit RGB, or RGBA when they carry alpha. False (and a console line) on
    // failure, and for a file claiming more than 16384 px a side or 64
    // megapixels, refused from its header before any decoding.
    bool loadImage(const std::string& path);
    // The same, scaled down on load so that its width is at most maxWidth and
    // its height at most maxHeight, each side on its own (0: no bound).
    bool loadImage(const std::string& path, int maxWidth, int maxHeight);
    // Format from the extension; BMP is written 24-bit with the 40-byte header.
    bool saveImage(const std::string& path);
    void allocate(int w, int h, int type);
    void setFromPixels(const unsigned char* pixels, int w, int h, int type);
    // Reads the rectangle (origin top left) of the window's frame as RGB, rows
    // top-down: inside draw the frame in progress, outside draw the last complete
    // frame. Pixels outside the window read black.
    void grabScreen(int x, int y, int w, int h);
    unsigned char* getPixels() { return pixels_.empty() ? nullptr : pixels_.data(); }
    // Uploads the pixels to the texture after they were changed in place.
    void update();
    void setUseTexture(bool use) { useTexture_ = use; }
    void draw(float x, float y) const;
    void draw(float x, float y, float w, float h) const;
    void clear();
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    bool isAllocated() const { return !pixels_.empty(); }
    ofTexture& getTextureReference() { return texture_; }

    int width = 0, height = 0;
    int bpp = 0;     // bits per pixel: 8, 24 or 32
    int type = OF_IMAGE_COLOR;

private:
    std::vector<unsigned char> pixels_;
    mutable ofTexture texture_;
    mutable bool textureStale_ = false;   // pixels changed since the last upload
    bool useTexture_ = true;
};
