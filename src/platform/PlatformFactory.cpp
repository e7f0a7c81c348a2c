#include "PlatformFactory.h"

#include "xdg/JsonFileUserDefaults.h"

namespace halvorn::platform {

std::unique_ptr<UserDefaults> makeUserDefaults() {
    return std::make_unique<JsonFileUserDefaults>(JsonFileUserDefaults::defaultFile());
}

}  // namespace halvorn::platform
