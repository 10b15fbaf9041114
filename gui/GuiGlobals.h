// The toolkit's one shared object: listener, fonts, the shared XML document,
// the directory lister and every style value. Style fields are named after
// their STYLE tags; elements read them at layout and draw time, never copy them.
#pragma once
#include <string>

#include "GuiTypes.h"
#include "ofTrueTypeFont.h"
#include "ofTypes.h"
#include "ofxDirList.h"
#include "ofxXmlSettings.h"

class GuiGlobals {
public:
    static GuiGlobals* Instance();

    // Loads both fonts from the current HEADFONT/HEADSIZE and PARAMFONT/PARAMSIZE.
    void loadFonts();
    // The STYLE reader; the shared document stands inside UI.
    void buildFromXml();

    // Readers of a value child at the shared document's current position
    // (first of duplicates; ints base 0; floats strtod narrowed, saturated at
    // the float range, "nan" giving the default).
    int readInt(const std::string& tag, int defaultValue) const;
    float readFloat(const std::string& tag, float defaultValue) const;
    std::string readString(const std::string& tag, const std::string& defaultValue) const;
    // A colour text as hexadecimal RRGGBBAA, defaulting to defaultText.
    ofRGBA readColor(const std::string& tag, const std::string& defaultText) const;

    // RRGGBBAA text to colour, read as "%x" reads it (a sign included: "-1"
    // is FFFFFFFF); a text without a hexadecimal number, or with more than
    // eight significant digits, gives the fallback text's colour.
    static ofRGBA parseColor(const std::string& text, const std::string& fallbackText);
    static ofRGBA colorFromHex(unsigned int n);
    // Sets the current GL colour.
    static void setColor(const ofRGBA& c);

    GuiListener* listener = nullptr;
    ofTrueTypeFont headFont;
    ofTrueTypeFont paramFont;
    ofxXmlSettings xml;
    ofxDirList dirList;
    std::string xmlFile;

    std::string HEADFONT;
    int HEADSIZE;
    int HEADXOFF;
    int HEADYOFF;
    int HEADHEIGHT;
    std::string PARAMFONT;
    int PARAMSIZE;
    int PARAMXOFF;
    int PARAMYOFF;
    int PARAMHEIGHT;
    int BUTTONXTEXT;
    int BUTTONYTEXT;
    int FILESXTEXT;
    int FILESYTEXT;
    int POINTSIZE;
    int KNOBSIZE;
    ofRGBA COVERCOLOR;
    ofRGBA TEXTCOLOR;
    ofRGBA BORDERCOLOR;
    ofRGBA FRAMECOLOR;
    ofRGBA SLIDERCOLOR;
    ofRGBA AXISCOLOR;
    ofRGBA HANDLECOLOR;
    ofRGBA BUTTONCOLOR;
    ofRGBA CURVECOLOR;
    ofRGBA SCOPECOLOR;
    ofRGBA ACTIVECOLOR;

    // Sets every style value to its built-in default (fonts are not reloaded).
    void setDefaultStyle();

    GuiGlobals(const GuiGlobals&) = delete;
    GuiGlobals& operator=(const GuiGlobals&) = delete;

private:
    GuiGlobals();
};
