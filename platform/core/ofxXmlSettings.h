// One XML document with a current position (a stack of pushed elements), on TinyXML.
#pragma once
#include <memory>
#include <string>

class ofxXmlSettings {
public:
    ofxXmlSettings();
    ~ofxXmlSettings();
    ofxXmlSettings(const ofxXmlSettings&) = delete;
    ofxXmlSettings& operator=(const ofxXmlSettings&) = delete;

    // Why a load failed. A file nested deeper than 64 elements is refused
    // unparsed; only a regular file is read.
    enum class LoadError { Loaded, Unreadable, TooDeep, NotXml };

    // Path resolved with ofToDataPath; the position moves to the document's top.
    // Texts are kept exactly as written (no condensing of spaces).
    bool loadFile(const std::string& path);
    bool loadFromBuffer(const std::string& text);
    bool saveFile(const std::string& path);
    void clear();
    // Why the last load failed, for a console line.
    const std::string& lastError() const;
    LoadError lastLoadError() const;

    int getNumTags(const std::string& tag) const;
    // Entering the children in order (0, 1, 2, ...) costs one step each.
    bool pushTag(const std::string& tag, int which = 0);
    int popTag();
    int getPushLevel() const;

    // Ints read with strtol base 0, doubles with strtod; missing tags give the default.
    int getValue(const std::string& tag, int defaultValue, int which = 0) const;
    double getValue(const std::string& tag, double defaultValue, int which = 0) const;
    std::string getValue(const std::string& tag, const std::string& defaultValue, int which = 0) const;

    int addTag(const std::string& tag);
    int setValue(const std::string& tag, int value, int which = 0);
    int setValue(const std::string& tag, double value, int which = 0);
    int setValue(const std::string& tag, const std::string& value, int which = 0);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
