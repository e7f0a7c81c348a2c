#pragma once

namespace halvorn {

// The console's own values, kept outside the store: the sync slider's percent and the state of
// the launch-at-login switch. Seeded when the console first comes on screen; afterwards only
// their controls change them.
struct ConsoleDrafts {
    double syncDraftPercent = 80;
    bool launchAtLogin = false;
};

}  // namespace halvorn
