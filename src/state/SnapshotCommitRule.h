#pragma once

#include "model/Instant.h"
#include "model/QuotaSnapshot.h"

namespace halvorn {

// Whether a freshly computed snapshot replaces the published one: at once when a figure the
// surfaces show changed, otherwise only once a minute, so an idle system does not redraw every
// few seconds.
bool shouldCommitSnapshot(const QuotaSnapshot& candidate, const QuotaSnapshot& published, Instant now,
                          Instant lastCommitAt);

}  // namespace halvorn
