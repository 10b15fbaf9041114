// Lists a folder under the data folder in name order (ignoring case), with an
// optional extension filter.
#pragma once
#include <string>
#include <vector>

class ofxDirList {
public:
    // Admits an extension (lower-cased); "*" admits every name.
    void allowExt(const std::string& ext);
    // Lists the folder (resolved with ofToDataPath); names that are empty or
    // begin with "." are skipped; the rest come in name order, ignoring case. Returns the number kept, 0 when it cannot be opened.
    int listDir(const std::string& path);
    std::string getName(int i) const;   // bare name; empty when out of range
    std::string getPath(int i) const;   // listed folder + "/" + name; empty when out of range
    int size() const { return int(names_.size()); }
    // Forgets the admitted extensions and the last listing.
    void reset();

private:
    std::vector<std::string> extensions_;
    std::vector<std::string> names_;
    std::string folder_;
};
