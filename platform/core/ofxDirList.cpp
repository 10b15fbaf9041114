// Folder listing in name order, ignoring case, with an extension filter.
#include "ofxDirList.h"

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "ofUtils.h"

namespace {

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Name order ignoring case; names that differ only in case keep a fixed order.
bool nameBefore(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; i++) {
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

}  // namespace

void ofxDirList::allowExt(const std::string& ext) { extensions_.push_back(lower(ext)); }

void ofxDirList::reset() {
    extensions_.clear();
    names_.clear();
    folder_.clear();
}

int ofxDirList::listDir(const std::string& path) {
    names_.clear();
    folder_ = ofToDataPath(path);
    while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();

    DIR* dir = opendir(folder_.c_str());
    if (!dir) {
        std::printf("OF_WARNING: ofxDirList: cannot open folder \"%s\"\n", folder_.c_str());
        std::fflush(stdout);
        return 0;
    }
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name.empty() || name[0] == '.') continue;
        if (!extensions_.empty()) {
            size_t dot = name.rfind('.');
            std::string ext = dot == std::string::npos ? std::string() : lower(name.substr(dot + 1));
            bool admitted = false;
            for (const std::string& allowed : extensions_) {
                if (allowed == "*" || (dot != std::string::npos && allowed == ext)) {
                    admitted = true;
                    break;
                }
            }
            if (!admitted) continue;
        }
        names_.push_back(name);
    }
    closedir(dir);
    // The directory's own order is a hash order on most file systems; the
    // folder layout (recordings beside the clip folders, the start clips from
    // the second folder) counts on name order.
    std::sort(names_.begin(), names_.end(), nameBefore);
    return int(names_.size());
}

std::string ofxDirList::getName(int i) const {
    if (i < 0 || i >= int(names_.size())) return std::string();
    return names_[size_t(i)];
}

std::string ofxDirList::getPath(int i) const {
    if (i < 0 || i >= int(names_.size())) return std::string();
    return folder_ + "/" + names_[size_t(i)];
}
