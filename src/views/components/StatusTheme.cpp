#include "components/StatusTheme.h"

#include "ViewColors.h"

namespace halvorn {

StatusTheme StatusTheme::forRemainingRatio(double ratio, bool isOverQuota) {
    using ViewColors::srgb;
    if (isOverQuota) return {srgb(0.98, 0.34, 0.38), srgb(0.96, 0.24, 0.52), QStringLiteral("已超额")};
    if (ratio < 0.2) return {srgb(0.98, 0.34, 0.38), srgb(0.96, 0.24, 0.52), QStringLiteral("低额度")};
    if (ratio <= 0.5) return {srgb(0.98, 0.70, 0.16), srgb(0.98, 0.48, 0.14), QStringLiteral("适中")};
    return {srgb(0.12, 0.84, 0.68), srgb(0.18, 0.68, 0.98), QStringLiteral("充沛")};
}

QLinearGradient StatusTheme::gradient(const QRectF& rect) const {
    QLinearGradient result(rect.topLeft(), rect.bottomRight());
    result.setColorAt(0, primary);
    result.setColorAt(1, secondary);
    return result;
}

}  // namespace halvorn
