#pragma once

#include <optional>
#include <string>

namespace halvorn::testing {

// Sets (or, given nothing, unsets) an environment variable for one scope and puts the old value
// back at its end.
class ScopedEnvironment {
public:
    ScopedEnvironment(std::string name, const std::optional<std::string>& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

}  // namespace halvorn::testing
