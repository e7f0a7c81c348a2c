#pragma once

#include <string_view>

namespace halvorn {

// How much quota is left, in the steps every surface colours alike: over quota or below 0.2,
// up to 0.5, above that.
enum class QuotaLevel { overQuota, low, moderate, ample };

// The ratio is taken as it is, not limited to 0...1.
QuotaLevel quotaLevel(double remainingRatio, bool isOverQuota);

std::string_view quotaLevelLabel(QuotaLevel level);  // source texts: "已超额", "低额度", "适中", "充沛"
// A stable ASCII name for style sheets and scripts: "over-quota", "low", "moderate", "ample".
std::string_view quotaLevelName(QuotaLevel level);

}  // namespace halvorn
