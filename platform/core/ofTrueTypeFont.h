// TrueType fonts on FreeType. Metrics work without a GL context; glyphs are
// uploaded to a texture atlas the first time the font draws, sized for them
// (a glyph too large for any texture is left out, with a console line).
#pragma once
#include <memory>
#include <string>

class ofTrueTypeFont {
public:
    ofTrueTypeFont();
    ~ofTrueTypeFont();
    ofTrueTypeFont(const ofTrueTypeFont&) = delete;
    ofTrueTypeFont& operator=(const ofTrueTypeFont&) = delete;

    // Path resolved with ofToDataPath; size in points at 72 dpi (pixels). A
    // bitmap face (no outlines) draws at its own strike nearest the size.
    // fullCharacterSet: Latin-1 (0..255) instead of ASCII. False on failure.
    bool loadFont(const std::string& path, int size, bool antialiased = true,
                  bool fullCharacterSet = false, bool makeContours = false);
    bool isLoaded() const;
    // y is the baseline of the first line; '\n' starts a new line.
    void drawString(const std::string& text, float x, float y);
    float stringWidth(const std::string& text) const;
    float stringHeight(const std::string& text) const;
    // Distance between lines: 1.43 times the size unless set.
    float getLineHeight() const;
    void setLineHeight(float height);

    bool bLoadedOk = false;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
