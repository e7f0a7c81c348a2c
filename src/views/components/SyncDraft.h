#pragma once

namespace halvorn {

// The sync slider's value before it is applied, and where it came from. Until the first scan
// ends the store shows a placeholder snapshot (everything left); a value seeded from it is only a
// stand-in, replaced by the first scanned snapshot unless the user has moved the slider since.
struct SyncDraft {
    enum class Source {
        none,         // not seeded yet
        placeholder,  // seeded before any scan had ended
        scan,         // seeded from a snapshot a scan produced
        user,         // moved by the user
    };

    double percent = 80;
    Source source = Source::none;

    bool operator==(const SyncDraft&) const = default;

    // Starts over from the snapshot's remaining share; `scanned` when a scan produced it.
    void seed(double remainingRatio, bool scanned);
    // A stand-in value takes the scanned snapshot's share; true when it did.
    bool adoptScanned(double remainingRatio);
    // The user moved the slider to `value`.
    void move(double value);
};

}  // namespace halvorn
