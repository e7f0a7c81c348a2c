/*
 * Supplies the null workspace's own process id from the POSIX getpid call.
 */
#include "NullWorkspace.h"

#include <unistd.h>

namespace halvorn::x11 {

int32_t NullWorkspace::ownProcessIdentifier() { return static_cast<int32_t>(::getpid()); }

}  // namespace halvorn::x11
