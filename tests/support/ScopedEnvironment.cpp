/*
 * Sets or unsets an environment variable for one scope and restores its earlier state when the
 * object is destroyed.
 */
#include "ScopedEnvironment.h"

#include <cstdlib>

namespace halvorn::testing {

namespace {

void put(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
    } else {
        ::unsetenv(name.c_str());
    }
}

}  // namespace

ScopedEnvironment::ScopedEnvironment(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)) {
    // The old value is copied at once because setenv may invalidate getenv's pointer; an unset
    // variable leaves old_ empty, so the destructor unsets it again.
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    put(name_, value);
}

ScopedEnvironment::~ScopedEnvironment() { put(name_, old_); }

}  // namespace halvorn::testing
