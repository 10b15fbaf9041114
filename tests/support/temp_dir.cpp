/*
 * Makes a unique folder with mkdtemp and deletes it with remove_all in the destructor, unless
 * keep_ is set.
 */
#include "temp_dir.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace testsupport {

TempDir::TempDir(const std::string& prefix) {
    std::string tmpl = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp rewrites the XXXXXX in place, so it needs a writable, null-terminated copy.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("cannot make a folder like " + tmpl);
    path_ = buf.data();
}

TempDir::~TempDir() {
    if (keep_) {
        std::fprintf(stderr, "test folder kept: %s\n", path_.c_str());
        return;
    }
    std::error_code ec;
    // Errors go into ec and are ignored, so the destructor never throws.
    fs::remove_all(path_, ec);
}

}  // namespace testsupport
