// Helpers of the platform tests: the shared temporary folders and child
// processes (tests/support), and whether an X display is there.
#pragma once
#include <cstdlib>

#include "command.h"
#include "temp_dir.h"

namespace testsupport {

inline bool hasDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

}  // namespace testsupport
