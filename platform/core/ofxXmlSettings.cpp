// One XML document with a position stack, on TinyXML.
#include "ofxXmlSettings.h"

#include <tinyxml.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ofUtils.h"

struct ofxXmlSettings::Impl {
    TiXmlDocument doc;
    std::vector<TiXmlNode*> stack;   // pushed elements; empty means the document's top
    std::string error;

    TiXmlNode* current() const { return stack.empty() ? const_cast<TiXmlDocument*>(&doc) : stack.back(); }

    TiXmlElement* child(const std::string& tag, int which) const {
        if (which < 0) return nullptr;
        int n = 0;
        for (TiXmlElement* e = current()->FirstChildElement(tag.c_str()); e; e = e->NextSiblingElement(tag.c_str())) {
            if (n++ == which) return e;
        }
        return nullptr;
    }

    // The element's text; false when the element is missing.
    bool text(const std::string& tag, int which, std::string& out) const {
        TiXmlElement* e = child(tag, which);
        if (!e) return false;
        const char* t = e->GetText();
        out = t ? t : "";
        return true;
    }

    TiXmlElement* childOrNew(const std::string& tag, int which, int& index) {
        TiXmlElement* e = child(tag, which);
        if (e) {
            index = which;
            return e;
        }
        TiXmlElement* added = current()->InsertEndChild(TiXmlElement(tag.c_str()))->ToElement();
        index = countChildren(tag) - 1;
        return added;
    }

    int countChildren(const std::string& tag) const {
        int n = 0;
        for (TiXmlElement* e = current()->FirstChildElement(tag.c_str()); e; e = e->NextSiblingElement(tag.c_str())) ++n;
        return n;
    }

    static void setText(TiXmlElement* e, const std::string& value) {
        e->Clear();
        e->InsertEndChild(TiXmlText(value.c_str()));
    }
};

ofxXmlSettings::ofxXmlSettings() : impl_(new Impl) {}
ofxXmlSettings::~ofxXmlSettings() = default;

bool ofxXmlSettings::loadFile(const std::string& path) {
    std::string full = ofToDataPath(path);
    TiXmlDocument fresh;
    if (!fresh.LoadFile(full.c_str())) {
        impl_->error = full + ": " + (fresh.ErrorDesc() ? fresh.ErrorDesc() : "cannot be read");
        if (fresh.ErrorRow() > 0) impl_->error += " (line " + std::to_string(fresh.ErrorRow()) + ")";
        return false;
    }
    impl_->doc = fresh;
    impl_->stack.clear();
    impl_->error.clear();
    return true;
}

bool ofxXmlSettings::loadFromBuffer(const std::string& text) {
    TiXmlDocument fresh;
    fresh.Parse(text.c_str());
    if (fresh.Error()) {
        impl_->error = fresh.ErrorDesc() ? fresh.ErrorDesc() : "not well-formed";
        return false;
    }
    impl_->doc = fresh;
    impl_->stack.clear();
    impl_->error.clear();
    return true;
}

bool ofxXmlSettings::saveFile(const std::string& path) {
    std::string full = ofToDataPath(path);
    if (!impl_->doc.SaveFile(full.c_str())) {
        impl_->error = full + ": cannot be written";
        return false;
    }
    return true;
}

void ofxXmlSettings::clear() {
    impl_->doc.Clear();
    impl_->stack.clear();
}

const std::string& ofxXmlSettings::lastError() const { return impl_->error; }

int ofxXmlSettings::getNumTags(const std::string& tag) const { return impl_->countChildren(tag); }

bool ofxXmlSettings::pushTag(const std::string& tag, int which) {
    TiXmlElement* e = impl_->child(tag, which);
    if (!e) return false;
    impl_->stack.push_back(e);
    return true;
}

int ofxXmlSettings::popTag() {
    if (!impl_->stack.empty()) impl_->stack.pop_back();
    return int(impl_->stack.size());
}

int ofxXmlSettings::getPushLevel() const { return int(impl_->stack.size()); }

// An element that holds no text counts as missing for numbers: it gives no value.
int ofxXmlSettings::getValue(const std::string& tag, int defaultValue, int which) const {
    std::string t;
    if (!impl_->text(tag, which, t) || t.empty()) return defaultValue;
    errno = 0;
    long v = std::strtol(t.c_str(), nullptr, 0);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return int(v);
}

double ofxXmlSettings::getValue(const std::string& tag, double defaultValue, int which) const {
    std::string t;
    if (!impl_->text(tag, which, t) || t.empty()) return defaultValue;
    return std::strtod(t.c_str(), nullptr);
}

std::string ofxXmlSettings::getValue(const std::string& tag, const std::string& defaultValue, int which) const {
    std::string t;
    if (!impl_->text(tag, which, t)) return defaultValue;
    return t;
}

int ofxXmlSettings::addTag(const std::string& tag) {
    impl_->current()->InsertEndChild(TiXmlElement(tag.c_str()));
    return impl_->countChildren(tag) - 1;
}

int ofxXmlSettings::setValue(const std::string& tag, int value, int which) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%i", value);
    return setValue(tag, std::string(buf), which);
}

int ofxXmlSettings::setValue(const std::string& tag, double value, int which) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%f", value);
    return setValue(tag, std::string(buf), which);
}

int ofxXmlSettings::setValue(const std::string& tag, const std::string& value, int which) {
    int index = 0;
    TiXmlElement* e = impl_->childOrNew(tag, which, index);
    Impl::setText(e, value);
    return index;
}
