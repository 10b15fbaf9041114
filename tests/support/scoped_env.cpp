/*
 * The constructor saves any earlier value in before_ and then sets; the destructor restores that
 * value, or unsets when there was none.
 */
#include "scoped_env.h"

#include <cstdlib>

namespace testsupport {

ScopedEnv::ScopedEnv(std::string name, const char* value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) before_ = old;
    set(value);
}

ScopedEnv::~ScopedEnv() { set(before_ ? before_->c_str() : nullptr); }

void ScopedEnv::set(const char* value) {
    if (value) setenv(name_.c_str(), value, 1);
    else unsetenv(name_.c_str());
}

}  // namespace testsupport
