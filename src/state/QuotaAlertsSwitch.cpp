#include "AppStateStore.h"

namespace halvorn {

// Kept beside the settings document, not in it, so the document's format stays as other versions
// read it. Anything but a stored false reads as on.
bool AppStateStore::quotaAlertsEnabled() const {
    if (!parts_.userDefaults) return true;
    const auto stored = parts_.userDefaults->value(quotaAlertsKey);
    return !(stored && stored->is_boolean() && !stored->get<bool>());
}

void AppStateStore::setQuotaAlertsEnabled(bool enabled) {
    if (enabled == quotaAlertsEnabled()) return;
    if (parts_.userDefaults) parts_.userDefaults->setValue(quotaAlertsKey, enabled);
    emit quotaAlertsEnabledChanged();
}

}  // namespace halvorn
