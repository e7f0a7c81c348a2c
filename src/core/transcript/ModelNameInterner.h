#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "model/SharedString.h"

namespace halvorn {

// One shared text per distinct model name, so the many steps of every transcript that name the
// same model hold a pointer to one string rather than a copy each.
class ModelNameInterner {
public:
    SharedString intern(std::string_view name) {
        const auto found = names_.find(std::string(name));
        if (found != names_.end()) return found->second;
        std::string key(name);
        SharedString shared(key);
        names_.emplace(std::move(key), shared);
        return shared;
    }

    size_t size() const { return names_.size(); }

private:
    std::unordered_map<std::string, SharedString> names_;
};

}  // namespace halvorn
