/*
 * Builds the one style-and-resources object, fills its style fields from default tables, and can
 * reload them from a STYLE element of the shared XML document. Each table row pairs a tag with its
 * default and a pointer to the member it sets, so setDefaultStyle and buildFromXml walk the same
 * rows. Fonts are loaded after the style is set, because their files and sizes are style fields.
 * Colours are hexadecimal RRGGBBAA text turned into float RGBA, with the row's default text as the
 * fallback.
 */
#include "GuiGlobals.h"

#include <GL/gl.h>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>

namespace {
const char* const kDefaultHeadFont = "interface/fonts/verdana.ttf";
const char* const kDefaultParamFont = "interface/fonts/automat.ttf";

struct ColorDefault {
    const char* tag;
    const char* text;
    ofRGBA GuiGlobals::*field;
};
// Adding a colour needs only a member and a row here; both the default pass and the XML pass pick
// it up.
const ColorDefault kColorDefaults[] = {
    {"COVERCOLOR", "00000088", &GuiGlobals::COVERCOLOR},
    {"TEXTCOLOR", "FFFFFFFF", &GuiGlobals::TEXTCOLOR},
    {"BORDERCOLOR", "FFFFFFFF", &GuiGlobals::BORDERCOLOR},
    {"FRAMECOLOR", "FFFFFFFF", &GuiGlobals::FRAMECOLOR},
    {"SLIDERCOLOR", "0099FFFF", &GuiGlobals::SLIDERCOLOR},
    {"AXISCOLOR", "00FF00FF", &GuiGlobals::AXISCOLOR},
    {"HANDLECOLOR", "FFFFFFFF", &GuiGlobals::HANDLECOLOR},
    {"BUTTONCOLOR", "FFDD00FF", &GuiGlobals::BUTTONCOLOR},
    {"CURVECOLOR", "FF9900FF", &GuiGlobals::CURVECOLOR},
    {"SCOPECOLOR", "FF9900FF", &GuiGlobals::SCOPECOLOR},
    {"ACTIVECOLOR", "FF0000FF", &GuiGlobals::ACTIVECOLOR},
};

struct IntDefault {
    const char* tag;
    int value;
    int GuiGlobals::*field;
};
// Table order of the non-colour tags, the two font files aside.
const IntDefault kHeadInts[] = {
    {"HEADSIZE", 10, &GuiGlobals::HEADSIZE},
    {"HEADXOFF", -2, &GuiGlobals::HEADXOFF},
    {"HEADYOFF", 8, &GuiGlobals::HEADYOFF},
    {"HEADHEIGHT", 12, &GuiGlobals::HEADHEIGHT},
};
// Read after PARAMFONT, in this row order, by both setDefaultStyle and buildFromXml.
const IntDefault kParamInts[] = {
    {"PARAMSIZE", 6, &GuiGlobals::PARAMSIZE},
    {"PARAMXOFF", -2, &GuiGlobals::PARAMXOFF},
    {"PARAMYOFF", 6, &GuiGlobals::PARAMYOFF},
    {"PARAMHEIGHT", 12, &GuiGlobals::PARAMHEIGHT},
    {"BUTTONXTEXT", 4, &GuiGlobals::BUTTONXTEXT},
    {"BUTTONYTEXT", 0, &GuiGlobals::BUTTONYTEXT},
    {"FILESXTEXT", 3, &GuiGlobals::FILESXTEXT},
    {"FILESYTEXT", 3, &GuiGlobals::FILESYTEXT},
    {"POINTSIZE", 6, &GuiGlobals::POINTSIZE},
    {"KNOBSIZE", 10, &GuiGlobals::KNOBSIZE},
};
}  // namespace

// Constructed on the first call, so the defaults and fonts exist before any widget constructor
// caches the pointer.
GuiGlobals* GuiGlobals::Instance() {
    static GuiGlobals instance;
    return &instance;
}

GuiGlobals::GuiGlobals() {
    setDefaultStyle();
    // Fonts come after the style, since loadFonts reads HEADFONT, PARAMFONT and their sizes.
    loadFonts();
}

void GuiGlobals::setDefaultStyle() {
    HEADFONT = kDefaultHeadFont;
    PARAMFONT = kDefaultParamFont;
    for (const auto& d : kHeadInts) this->*d.field = d.value;
    for (const auto& d : kParamInts) this->*d.field = d.value;
    // The default text serves as its own fallback.
    for (const auto& d : kColorDefaults) this->*d.field = parseColor(d.text, d.text);
}

// A font that fails is named on the console by the platform and draws nothing.
void GuiGlobals::loadFonts() {
    headFont.loadFont(HEADFONT, HEADSIZE, true, true, false);
    paramFont.loadFont(PARAMFONT, PARAMSIZE, true, true, false);
}

void GuiGlobals::buildFromXml() {
    // Zero or several STYLE elements leave the current style and fonts untouched.
    if (xml.getNumTags("STYLE") != 1) return;
    if (!xml.pushTag("STYLE", 0)) return;
    // Missing tags fall back to the built-in defaults, not the values in force.
    HEADFONT = readString("HEADFONT", kDefaultHeadFont);
    for (const auto& d : kHeadInts) this->*d.field = readInt(d.tag, d.value);
    PARAMFONT = readString("PARAMFONT", kDefaultParamFont);
    for (const auto& d : kParamInts) this->*d.field = readInt(d.tag, d.value);
    for (const auto& d : kColorDefaults) this->*d.field = readColor(d.tag, d.text);
    // Popping returns the document to UI for the caller before the fonts reload.
    xml.popTag();
    // Reloads the fonts so new font files and sizes take effect.
    loadFonts();
}

int GuiGlobals::readInt(const std::string& tag, int defaultValue) const {
    // Index 0 reads the first of duplicate tags.
    return xml.getValue(tag, defaultValue, 0);
}

float GuiGlobals::readFloat(const std::string& tag, float defaultValue) const {
    const double v = xml.getValue(tag, static_cast<double>(defaultValue), 0);
    // "nan" reads as missing; beyond the float range saturates, so values stay finite.
    if (std::isnan(v)) return defaultValue;
    if (v > FLT_MAX) return FLT_MAX;
    if (v < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(v);
}

std::string GuiGlobals::readString(const std::string& tag, const std::string& defaultValue) const {
    return xml.getValue(tag, defaultValue, 0);
}

ofRGBA GuiGlobals::readColor(const std::string& tag, const std::string& defaultText) const {
    // A tag text with no hex number falls back to the default text; for example, "zz" under
    // SLIDERCOLOR gives 0099FFFF.
    return parseColor(readString(tag, defaultText), defaultText);
}

ofRGBA GuiGlobals::colorFromHex(unsigned int n) {
    // Byte order is RR GG BB AA, each divided by 255: 0x0099FFFF gives r 0, g 153/255 = 0.6, b 1,
    // a 1.
    return ofRGBA(static_cast<float>(n >> 24) / 255.0f,
                  static_cast<float>((n >> 16) & 255u) / 255.0f,
                  static_cast<float>((n >> 8) & 255u) / 255.0f,
                  static_cast<float>(n & 255u) / 255.0f);
}

namespace {
// The text's leading hexadecimal number as "%x" reads it (spaces, an
// optional sign, optional 0x; a minus negates in 32 bits, so "-1" is
// FFFFFFFF); false when there is none or it does not fit 32 bits.
bool parseHex(const std::string& text, unsigned int& out) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // "0x" is skipped only when a hex digit follows, so "0x" alone reads the 0, stops at the x and
    // gives 0.
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 2])))
        i += 2;
    unsigned long long n = 0;
    bool any = false;
    for (; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i) {
        const char c = text[i];
        const unsigned d = std::isdigit(static_cast<unsigned char>(c))
                               ? unsigned(c - '0')
                               : unsigned(std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
        n = n * 16 + d;
        // Checked after each digit, so leading zeros pass but a ninth significant digit fails:
        // "000000FF" gives 0xFF, while nine nonzero-led digits return false.
        if (n > 0xFFFFFFFFull) return false;
        any = true;
    }
    if (!any) return false;
    out = static_cast<unsigned int>(n);
    // Negation wraps in unsigned arithmetic: "-1" gives 0xFFFFFFFF and "-FF" gives 0xFFFFFF01.
    if (negative) out = 0u - out;
    return true;
}
}  // namespace

ofRGBA GuiGlobals::parseColor(const std::string& text, const std::string& fallbackText) {
    unsigned int n = 0;
    if (parseHex(text, n) || parseHex(fallbackText, n)) return colorFromHex(n);
    // Returns opaque white when neither text holds a hex number.
    return ofRGBA(1, 1, 1, 1);
}

void GuiGlobals::setColor(const ofRGBA& c) { glColor4f(c.r, c.g, c.b, c.a); }
