// One XML document with a position stack, on TinyXML.
#include "ofxXmlSettings.h"

#include <sys/stat.h>
#include <tinyxml.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <atomic>
#include <chrono>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

#include "ofAppRunner.h"
#include "ofUtils.h"

namespace {

// TinyXML parses, copies and frees elements recursively: a file nested
// deeper than this is refused before it can exhaust the stack. Real files
// are a handful of levels deep.
constexpr int kMaxDepth = 64;

// Element nesting of the text, counted up to limit + 1 (a quick scan: tags,
// comments, CDATA and declarations, quoted attribute values).
int nestingDepth(const std::string& text, int limit) {
    int depth = 0, deepest = 0;
    const size_t n = text.size();
    size_t i = 0;
    auto skipPast = [&](const char* end) {
        const size_t at = text.find(end, i);
        i = at == std::string::npos ? n : at + std::strlen(end);
    };
    while (i < n) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        if (text.compare(i, 4, "<!--") == 0) {
            skipPast("-->");
        } else if (text.compare(i, 9, "<![CDATA[") == 0) {
            skipPast("]]>");
        } else if (i + 1 < n && (text[i + 1] == '?' || text[i + 1] == '!')) {
            skipPast(">");
        } else if (i + 1 < n && text[i + 1] == '/') {
            if (depth > 0) --depth;
            skipPast(">");
        } else {
            // A start tag: walk to its end, past quoted values.
            ++i;
            char quote = 0;
            bool selfClosing = false;
            for (; i < n; ++i) {
                const char c = text[i];
                if (quote) {
                    if (c == quote) quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    selfClosing = text[i - 1] == '/';
                    ++i;
                    break;
                }
            }
            if (!selfClosing && ++depth > deepest) {
                deepest = depth;
                if (deepest > limit) return deepest;
            }
        }
    }
    return deepest;
}

// Line ends as XML reads them: CR LF and lone CR become LF.
void normaliseLineEnds(std::string& text) {
    if (text.find('\r') == std::string::npos) return;
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            out += text[i];
            continue;
        }
        out += '\n';
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
    text.swap(out);
}

}  // namespace

struct ofxXmlSettings::Impl {
    std::unique_ptr<TiXmlDocument> doc{new TiXmlDocument};
    std::vector<TiXmlNode*> stack;   // pushed elements; empty means the document's top
    std::string error;
    LoadError failure = LoadError::Loaded;

    // Where the last child lookup at each push level ended, so that walking
    // the children in order (index 0, 1, 2, ...) steps one sibling at a time
    // instead of counting from the first each time.
    struct Cursor {
        const TiXmlNode* parent = nullptr;
        std::string tag;
        int index = -1;
        TiXmlElement* element = nullptr;
    };
    mutable std::vector<Cursor> cursors;

    TiXmlNode* current() const { return stack.empty() ? doc.get() : stack.back(); }

    // Any change to the tree may free an element a cursor points at.
    void forgetCursors() { cursors.clear(); }

    TiXmlElement* child(const std::string& tag, int which) const {
        if (which < 0) return nullptr;
        const TiXmlNode* parent = current();
        const size_t level = stack.size();
        if (cursors.size() <= level) cursors.resize(level + 1);
        Cursor& c = cursors[level];
        TiXmlElement* e = nullptr;
        int n = 0;
        if (c.parent == parent && c.element && c.index <= which && c.tag == tag) {
            e = c.element;
            n = c.index;
        } else {
            e = const_cast<TiXmlNode*>(parent)->FirstChildElement(tag.c_str());
        }
        for (; e && n < which; ++n) e = e->NextSiblingElement(tag.c_str());
        if (!e) return nullptr;
        c.parent = parent;
        c.tag = tag;
        c.index = which;
        c.element = e;
        return e;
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
        forgetCursors();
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

    // Parses the text into a new document; on success it replaces the old one.
    // Parses text into a new document. A document of many megabytes takes
    // TinyXML seconds, so it is parsed beside the calling thread, which keeps
    // watching for the end of the program: then the parse is left to finish
    // on its own and nothing is returned, so that the program can end in order.
    static std::unique_ptr<TiXmlDocument> parseDocument(std::string text) {
        static const size_t kParseAsideFrom = 1 << 20;
        if (text.size() < kParseAsideFrom) {
            std::unique_ptr<TiXmlDocument> doc(new TiXmlDocument);
            doc->Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
            return doc;
        }
        struct Job {
            std::string text;
            std::unique_ptr<TiXmlDocument> doc{new TiXmlDocument};
            std::atomic<bool> done{false};
        };
        auto job = std::make_shared<Job>();
        job->text = std::move(text);
        std::thread([job] {
            job->doc->Parse(job->text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
            job->done = true;
        }).detach();
        while (!job->done) {
            if (ofExitRequested()) return nullptr;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return std::move(job->doc);
    }

    bool parse(std::string text, const std::string& where) {
        normaliseLineEnds(text);
        if (nestingDepth(text, kMaxDepth) > kMaxDepth) {
            error = where + "elements nested deeper than " + std::to_string(kMaxDepth) + " levels";
            failure = LoadError::TooDeep;
            return false;
        }
        // Texts are kept exactly as written, runs of spaces and all.
        TiXmlBase::SetCondenseWhiteSpace(false);
        std::unique_ptr<TiXmlDocument> fresh = parseDocument(std::move(text));
        if (!fresh) {
            error = where + "not read: the program is ending";
            failure = LoadError::Unreadable;
            return false;
        }
        if (fresh->Error()) {
            error = where + (fresh->ErrorDesc() ? fresh->ErrorDesc() : "not well-formed");
            if (fresh->ErrorRow() > 0) error += " (line " + std::to_string(fresh->ErrorRow()) + ")";
            failure = LoadError::NotXml;
            return false;
        }
        doc = std::move(fresh);
        stack.clear();
        forgetCursors();
        error.clear();
        failure = LoadError::Loaded;
        return true;
    }
};

ofxXmlSettings::ofxXmlSettings() : impl_(new Impl) {}
ofxXmlSettings::~ofxXmlSettings() = default;

bool ofxXmlSettings::loadFile(const std::string& path) {
    const std::string full = ofToDataPath(path);
    auto unreadable = [&](const std::string& why) {
        impl_->error = full + ": " + why;
        impl_->failure = LoadError::Unreadable;
        return false;
    };
    // Only a regular file is read: a directory or a device is no document.
    struct stat st {};
    if (::stat(full.c_str(), &st) != 0) return unreadable(std::strerror(errno));
    if (S_ISDIR(st.st_mode)) return unreadable("a directory");
    if (!S_ISREG(st.st_mode)) return unreadable("not a regular file");
    std::ifstream in(full, std::ios::binary);
    if (!in.is_open()) return unreadable("cannot be opened");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return unreadable("read error");
    return impl_->parse(std::move(text), full + ": ");
}

bool ofxXmlSettings::loadFromBuffer(const std::string& text) { return impl_->parse(text, ""); }

bool ofxXmlSettings::saveFile(const std::string& path) {
    std::string full = ofToDataPath(path);
    if (!impl_->doc->SaveFile(full.c_str())) {
        impl_->error = full + ": cannot be written";
        return false;
    }
    return true;
}

void ofxXmlSettings::clear() {
    impl_->doc->Clear();
    impl_->stack.clear();
    impl_->forgetCursors();
}

const std::string& ofxXmlSettings::lastError() const { return impl_->error; }

ofxXmlSettings::LoadError ofxXmlSettings::lastLoadError() const { return impl_->failure; }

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
    impl_->forgetCursors();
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
    impl_->forgetCursors();
    Impl::setText(e, value);
    return index;
}
