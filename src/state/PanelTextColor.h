#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace halvorn {

// The colour of the texts drawn into the status picture on a panel. `automatic`: light where the
// host's bar is known to be dark, else the palette's label colour.
enum class PanelTextColor { automatic, light, dark };

std::string_view toString(PanelTextColor value);
std::optional<PanelTextColor> panelTextColorFromString(std::string_view text);

}  // namespace halvorn
