// A folder of its own under the system's temporary folder, removed with
// everything in it when the object goes, unless keep() was called (to look
// at what a failing test left behind).
#pragma once
#include <string>

namespace testsupport {

class TempDir {
public:
    // /tmp/<prefix>-XXXXXX; throws when it cannot be made, so that the test
    // fails there and not later on a missing file.
    explicit TempDir(const std::string& prefix = "lunarde-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Without a trailing slash.
    const std::string& path() const { return path_; }
    // path()/rel; makes nothing.
    std::string file(const std::string& rel) const { return path_ + "/" + rel; }
    std::string operator/(const std::string& rel) const { return file(rel); }
    // Leaves the folder on disk (its path goes to stderr at the end).
    void keep() { keep_ = true; }

private:
    std::string path_;
    bool keep_ = false;
};

}  // namespace testsupport
