#pragma once

namespace halvorn::platform {

// The program's name on the desktop: its desktop entry is "<id>.desktop", its theme icon and
// AppStream component carry the same name. Panels and notification servers match our windows
// and notifications to the menu entry by it, so it never changes.
inline constexpr const char* applicationId = "org.halvorn.Halvorn";

}  // namespace halvorn::platform
