// Settings persistence and the user actions that change settings.
#include <cmath>

#include "AppStateStore.h"
#include "CustomIconImport.h"
#include "ImageFilePicker.h"
#include "LoginItemService.h"
#include "UserDefaults.h"
#include "model/SettingsDocument.h"

namespace halvorn {

void AppStateStore::loadSettings() {
    // Loading has none of an assignment's effects and writes nothing back.
    settings_ = parts_.userDefaults ? settingsOrDefaults(parts_.userDefaults->string(settingsKey)) : QuotaSettings{};
}

void AppStateStore::saveSettings() {
    if (parts_.userDefaults) parts_.userDefaults->setValue(settingsKey, encodeSettingsDocument(settings_));
}

void AppStateStore::setSettings(const QuotaSettings& value) {
    const bool changed = !(settings_ == value);
    settings_ = value;
    saveSettings();
    recomputeFromCache(parts_.clock(), true);
    syncMonitoringLifecycle();
    notifyRenderStateChanged();
    if (changed) emit settingsChanged();
}

void AppStateStore::setStatusBarEnabled(bool enabled) {
    QuotaSettings next = settings_;
    next.isStatusBarEnabled = enabled;
    setSettings(next);
}

void AppStateStore::disableAllAndRestoreSystemState() {
    QuotaSettings next = settings_;
    next.isStatusBarEnabled = false;
    next.showFloatingHUD = false;
    setSettings(next);
}

void AppStateStore::syncRemainingPercentage(double percent) {
    QuotaSettings next = settings_;
    next.syncedRemainingPercent = std::isnan(percent) ? 100.0 : std::clamp(percent, 0.0, 100.0);
    next.syncTimestamp = parts_.clock();
    setSettings(next);
}

void AppStateStore::clearSyncCalibration() {
    QuotaSettings next = settings_;
    next.syncedRemainingPercent.reset();
    next.syncTimestamp.reset();
    setSettings(next);
}

void AppStateStore::pickAndImportCustomIcon() {
    if (!parts_.imagePicker) return;
    const auto chosen = parts_.imagePicker->pickImageFile("选择自定义状态栏图标", "支持 PNG、JPG、SVG 或 ICNS 图片");
    if (!chosen) return;
    if (parts_.applicationSupportDirectory.empty()) return;
    const auto file = parts_.applicationSupportDirectory / "Halvorn" / "custom-icon.png";
    // Settings change only once the file is really there: pointing at a missing or stale file
    // would show a broken icon.
    if (!importCustomIcon(*chosen, file)) return;

    QuotaSettings next = settings_;
    next.customIconPath = file.string();
    next.showMainIcon = true;
    next.mainIconStyle = MainIconStyle::customImage;
    setSettings(next);
}

void AppStateStore::resetCustomIcon() {
    QuotaSettings next = settings_;
    next.mainIconStyle = MainIconStyle::quotaRing;
    next.customIconPath.reset();
    setSettings(next);
}

void AppStateStore::setLaunchAtLogin(bool enabled) {
    setLaunchAtLoginStatusNote(std::nullopt);
    if (!parts_.loginItems) return;
    const bool ok = enabled ? parts_.loginItems->registerItem() : parts_.loginItems->unregisterItem();
    if (!ok) setLaunchAtLoginStatusNote(std::string(launchAtLoginFailureNote));
}

bool AppStateStore::launchAtLoginEnabled() const { return parts_.loginItems && parts_.loginItems->isEnabled(); }

}  // namespace halvorn
