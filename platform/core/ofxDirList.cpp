// Folder listing in the order the file system gives, with an extension filter.
#include "ofxDirList.h"

#include <dirent.h>

#include <cctype>
#include <cstdio>

#include "ofUtils.h"

namespace {

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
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
