#pragma once

#include "components/SyncDraft.h"

namespace halvorn {

// The console's own values, kept outside the store: the sync slider's percent and the state of
// the launch-at-login switch. Seeded when the console first comes on screen; afterwards only
// their controls change them, except that a sync value seeded before the first scan ended takes
// that scan's figure.
struct ConsoleDrafts {
    SyncDraft sync;
    bool launchAtLogin = false;
};

}  // namespace halvorn
