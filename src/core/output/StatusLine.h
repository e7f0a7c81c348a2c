#pragma once

#include <string>

#include "model/DisplayFigures.h"
#include "model/QuotaSettings.h"
#include "text/TranslatableText.h"

// The figures as lines of text: what `halvorn --status` prints in each of its formats, and the
// tray item's label and tooltip, so every surface that shows them in words says the same.
namespace halvorn::StatusLine {

// Where the text line stands.
enum class Placement {
    alone,          // a panel's text module, a terminal: the line is all there is
    besidePicture,  // a tray label beside the item's picture, which shows the quota ring itself
};

// The status picture's texts on one line, following the bar's settings: the quota text when
// `showQuotaInBar`, then the resource read-out when `showResourcesInBar` ("C 12% M 48%" for the
// stacked style, "CPU 12% · RAM 48%" otherwise; mini bars have no text of their own, so they read
// inline). With both off: alone, the remaining percent, as the picture then shows the ring;
// beside a picture, nothing.
std::string text(const DisplayFigures& figures, const QuotaSettings& settings, Placement placement = Placement::alone);

// Several lines for a panel's tooltip: the remaining share and its level, usage against the
// budget, burn rate, recovery, the time to the limit, and CPU and memory.
std::string tooltip(const DisplayFigures& figures, Translate localize = untranslated);

// One line of Waybar's custom-module JSON: "text" as above, "tooltip", "class" the quota level's
// name and "percentage" the remaining whole percent.
std::string waybar(const DisplayFigures& figures, const QuotaSettings& settings);

}  // namespace halvorn::StatusLine
