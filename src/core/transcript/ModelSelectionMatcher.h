#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace halvorn {

// The model-switch expression, evaluated in linear time:
//
//   Model Selection[`'"]?\s+from\s+.+?\s+to\s+(.+?)(?:\.(?=\s|$|<)|</USER_SETTINGS_CHANGE>|\n|$)
//
// with ICU's meaning of every part (no options: "." stops at line terminators, "$" anchors at
// the very end or before one final line terminator, "\s" is the White_Space property) and its
// backtracking order, so the result is the capture of the first match ICU would report. A
// backtracking engine needs quadratic time or worse on text that repeats the start of a switch
// without completing it; this walks each part of the text a bounded number of times.
// Invalid UTF-8 reads as U+FFFD, as ICU's conversion does.
std::optional<std::string> modelSelectionCapture(std::string_view source);

}  // namespace halvorn
