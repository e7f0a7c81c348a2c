#pragma once

#include <memory>

#include "UserDefaults.h"

// The one place that picks the platform backends.
namespace halvorn::platform {

std::unique_ptr<UserDefaults> makeUserDefaults();

}  // namespace halvorn::platform
