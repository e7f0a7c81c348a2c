#pragma once

#include "AppStateStore.h"

namespace halvorn {

// The process-wide store with the real parts, made on first use on the main thread.
AppStateStore& sharedStore();

}  // namespace halvorn
