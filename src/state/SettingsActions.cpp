// The user actions that change settings or the login item.
#include <algorithm>
#include <cmath>

#include <QCoreApplication>

#include "CustomIconImport.h"
#include "SettingsStore.h"

namespace halvorn {

void SettingsStore::setStatusBarEnabled(bool enabled) {
    updateSettings([enabled](QuotaSettings& s) { s.isStatusBarEnabled = enabled; });
}

void SettingsStore::disableAllAndRestoreSystemState() {
    updateSettings([](QuotaSettings& s) {
        s.isStatusBarEnabled = false;
        s.showFloatingHUD = false;
    });
}

void SettingsStore::syncRemainingPercentage(double percent) {
    const Instant now = parts_.clock();
    updateSettings([percent, now](QuotaSettings& s) {
        s.syncedRemainingPercent = std::isnan(percent) ? 100.0 : std::clamp(percent, 0.0, 100.0);
        s.syncTimestamp = now;
    });
}

void SettingsStore::clearSyncCalibration() {
    updateSettings([](QuotaSettings& s) {
        s.syncedRemainingPercent.reset();
        s.syncTimestamp.reset();
    });
}

std::optional<std::string> SettingsStore::pickAndImportCustomIcon() {
    if (!parts_.imagePicker) return std::nullopt;
    const auto chosen = parts_.imagePicker->pickImageFile(
        QCoreApplication::translate("Settings", "选择自定义状态栏图标").toStdString(),
        QCoreApplication::translate("Settings", "支持 PNG、JPG、SVG 或 ICNS 图片").toStdString());
    if (!chosen) return std::nullopt;
    const auto file = parts_.applicationSupportDirectory.empty()
                          ? std::filesystem::path()
                          : parts_.applicationSupportDirectory / "Halvorn" / "custom-icon.png";
    // Settings change only once the file is really there: pointing at a missing or stale file
    // would show a broken icon.
    const CustomIconImportResult result =
        file.empty() ? CustomIconImportResult{CustomIconImportFailure::cannotSave} : importCustomIcon(*chosen, file);
    if (result.failure) return customIconImportFailureText(*result.failure, file);

    updateSettings([&file](QuotaSettings& s) {
        s.customIconPath = file.string();
        s.showMainIcon = true;
        s.mainIconStyle = MainIconStyle::customImage;
    });
    return std::nullopt;
}

void SettingsStore::resetCustomIcon() {
    updateSettings([](QuotaSettings& s) {
        s.mainIconStyle = MainIconStyle::quotaRing;
        s.customIconPath.reset();
    });
}

void SettingsStore::setLaunchAtLoginStatusNote(std::optional<std::string> value) {
    if (launchAtLoginStatusNote_ == value) return;
    launchAtLoginStatusNote_ = std::move(value);
    emit launchAtLoginStatusNoteChanged();
}

void SettingsStore::setLaunchAtLogin(bool enabled) {
    setLaunchAtLoginStatusNote(std::nullopt);
    if (!parts_.loginItems) return;
    // Unregistering an item that is not registered is an error, as with the login item services
    // of other desktops. That keeps a refusal's note: the console snaps its switch back by
    // unregistering right after a failed registration.
    const bool ok = enabled ? parts_.loginItems->registerItem()
                            : parts_.loginItems->isEnabled() && parts_.loginItems->unregisterItem();
    if (!ok)
        setLaunchAtLoginStatusNote(QCoreApplication::translate("Settings", launchAtLoginFailureNote).toStdString());
}

bool SettingsStore::launchAtLoginEnabled() const { return parts_.loginItems && parts_.loginItems->isEnabled(); }

}  // namespace halvorn
