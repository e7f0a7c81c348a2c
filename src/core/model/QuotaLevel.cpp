/*
 * Maps a remaining-quota ratio to one of four levels, and gives each level a translatable label
 * and a fixed ASCII name.
 */
#include "model/QuotaLevel.h"

#include "text/TranslatableText.h"

namespace halvorn {

QuotaLevel quotaLevel(double remainingRatio, bool isOverQuota) {
    if (isOverQuota) return QuotaLevel::overQuota;
    // At the boundaries, 0.2 and 0.5 are both moderate and 0.51 is ample. A negative ratio is low.
    if (remainingRatio < 0.2) return QuotaLevel::low;
    if (remainingRatio <= 0.5) return QuotaLevel::moderate;
    // Not-a-number fails both comparisons above and lands here, as it does for the ring's colours.
    return QuotaLevel::ample;
}

std::string_view quotaLevelLabel(QuotaLevel level) {
    switch (level) {
        case QuotaLevel::overQuota: return HALVORN_TR_NOOP("Core", "已超额");
        case QuotaLevel::low: return HALVORN_TR_NOOP("Core", "低额度");
        case QuotaLevel::moderate: return HALVORN_TR_NOOP("Core", "适中");
        case QuotaLevel::ample: return HALVORN_TR_NOOP("Core", "充沛");
    }
    // Reached only by a value outside the enum's cases, which is then labelled like ample.
    return HALVORN_TR_NOOP("Core", "充沛");
}

std::string_view quotaLevelName(QuotaLevel level) {
    switch (level) {
        case QuotaLevel::overQuota: return "over-quota";
        case QuotaLevel::low: return "low";
        case QuotaLevel::moderate: return "moderate";
        case QuotaLevel::ample: return "ample";
    }
    // The same fallback as the label.
    return "ample";
}

}  // namespace halvorn
