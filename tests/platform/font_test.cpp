// Font metrics need no window: they come from the glyphs rasterised at load.
#include <gtest/gtest.h>

#include "ofTrueTypeFont.h"
#include "ofUtils.h"

namespace {

const char* kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

}  // namespace

TEST(FontMetrics, WidthsAddUpAndLinesBreak) {
    ofTrueTypeFont font;
    ASSERT_TRUE(font.loadFont(kSans, 12, true, true, false));
    EXPECT_TRUE(font.isLoaded());
    EXPECT_TRUE(font.bLoadedOk);
    float a = font.stringWidth("a"), b = font.stringWidth("b"), ab = font.stringWidth("ab");
    EXPECT_GT(a, 3.0f);
    EXPECT_LT(a, 12.0f);
    EXPECT_FLOAT_EQ(ab, a + b);
    EXPECT_EQ(font.stringWidth(""), 0.0f);
    EXPECT_GT(font.stringWidth(" "), 0.0f);   // a space advances
    EXPECT_EQ(font.stringHeight(" "), 0.0f);  // but inks nothing
    // The widest line counts.
    EXPECT_FLOAT_EQ(font.stringWidth("a\nbbb\nb"), font.stringWidth("bbb"));

    float lineHeight = font.getLineHeight();
    EXPECT_GT(lineHeight, 12.0f);
    EXPECT_LT(lineHeight, 20.0f);
    float one = font.stringHeight("H"), two = font.stringHeight("H\nH");
    EXPECT_GT(one, 7.0f);
    EXPECT_LE(one, 12.0f);
    EXPECT_FLOAT_EQ(two, one + lineHeight);
    // Descenders reach below the baseline.
    EXPECT_GT(font.stringHeight("Hg"), one);
    font.setLineHeight(30);
    EXPECT_FLOAT_EQ(font.stringHeight("H\nH"), one + 30);
}

TEST(FontMetrics, SizeScalesTheGlyphs) {
    ofTrueTypeFont small, large;
    ASSERT_TRUE(small.loadFont(kSans, 10, true, true));
    ASSERT_TRUE(large.loadFont(kSans, 40, true, true));
    float ratio = large.stringWidth("Lunarde mixer") / small.stringWidth("Lunarde mixer");
    EXPECT_GT(ratio, 3.6f);
    EXPECT_LT(ratio, 4.4f);
}

TEST(FontMetrics, LatinOneBytesAndCharacterSets) {
    ofTrueTypeFont full, ascii, mono;
    ASSERT_TRUE(full.loadFont(kSans, 14, true, true));
    ASSERT_TRUE(ascii.loadFont(kSans, 14, true, false));
    ASSERT_TRUE(mono.loadFont(kSans, 14, false, true));
    // e-acute as the Latin-1 byte 0xE9: the full set has it, ASCII does not.
    const std::string eAcute("\xE9");
    EXPECT_GT(full.stringWidth(eAcute), 0.0f);
    EXPECT_EQ(ascii.stringWidth(eAcute), 0.0f);
    EXPECT_FLOAT_EQ(full.stringWidth("e"), ascii.stringWidth("e"));
    // "ção" as Latin-1 is three glyphs, as wide as c + a-tilde + o.
    EXPECT_FLOAT_EQ(full.stringWidth("\xE7\xE3o"), full.stringWidth("\xE7") + full.stringWidth("\xE3") +
                                                       full.stringWidth("o"));
    // Without antialiasing the glyphs are still there.
    EXPECT_GT(mono.stringWidth("Mixer"), 30.0f);
    EXPECT_GT(mono.stringHeight("M"), 7.0f);
}

TEST(FontMetrics, MissingFontLeavesNoGlyphsAndSaysSo) {
    ofTrueTypeFont font;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(font.loadFont("/nonexistent/font.ttf", 12, true, true));
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("/nonexistent/font.ttf"), std::string::npos);
    EXPECT_FALSE(font.isLoaded());
    EXPECT_EQ(font.stringWidth("abc"), 0.0f);
    EXPECT_EQ(font.stringHeight("abc"), 0.0f);
    // A font that loaded and then fails a reload is left empty, not half old.
    ASSERT_TRUE(font.loadFont(kSans, 12));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(font.loadFont("/nonexistent/font.ttf", 12));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(font.stringWidth("abc"), 0.0f);
}

TEST(FontMetrics, RelativePathsResolveInTheDataFolder) {
    std::string saved = ofGetDataPathRoot();
    ofSetDataPathRoot("/usr/share/fonts/truetype");
    ofTrueTypeFont font;
    EXPECT_TRUE(font.loadFont("dejavu/DejaVuSans.ttf", 8));
    ofSetDataPathRoot(saved);
}
