#pragma once

#include <chrono>
#include <functional>

namespace halvorn::testing {

// Runs the Qt event loop until `condition` holds or `limit` passes; true when it held. Limits are
// for a busy machine under sanitizers: a test that waits for another process gives it seconds,
// not milliseconds.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(30));

}  // namespace halvorn::testing
