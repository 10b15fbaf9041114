// An environment variable set (or unset) for as long as the object lives;
// on scope exit the variable gets back its earlier value, or is unset again
// when it had none, so that no setting leaks into the next test.
#pragma once
#include <optional>
#include <string>

namespace testsupport {

class ScopedEnv {
public:
    // value null: unset for the scope.
    ScopedEnv(std::string name, const char* value);
    ScopedEnv(std::string name, const std::string& value) : ScopedEnv(std::move(name), value.c_str()) {}
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    // Another value within the same scope (null: unset); the restore is unchanged.
    void set(const char* value);

private:
    std::string name_;
    std::optional<std::string> before_;
};

}  // namespace testsupport
