// Settings persistence and the user actions that change settings.
#include <cmath>
#include <optional>
#include <string>

#include "AppStateStore.h"
#include "CustomIconImport.h"
#include "ImageFilePicker.h"
#include "LoginItemService.h"
#include "UserDefaults.h"
#include "json/SettingsDocument.h"

namespace halvorn {

namespace {

// The document to store, or nothing when the settings cannot be encoded. JSON has no form for a
// number that is not finite and writes it as null, which the next start would read as a damaged
// document, falling back to the defaults for every setting; such a value is not stored at all.
// The encoder writes null for nothing else (absent optionals are left out).
std::optional<std::string> encodeForStorage(const QuotaSettings& settings) {
    std::string document = encodeSettingsDocument(settings);
    const auto parsed = nlohmann::json::parse(document, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
    for (const auto& [key, value] : parsed.items()) {
        if (value.is_null()) return std::nullopt;
    }
    return document;
}

}  // namespace

void AppStateStore::loadSettings() {
    // Loading has none of an assignment's effects and writes nothing back.
    settings_ = parts_.userDefaults ? settingsOrDefaults(parts_.userDefaults->string(settingsKey)) : QuotaSettings{};
    // From here on the writer is the only one to touch the defaults.
    if (parts_.userDefaults && parts_.saveSettingsInBackground) {
        settingsWriter_ = std::make_unique<SettingsWriter>(*parts_.userDefaults);
    }
}

void AppStateStore::saveSettings() {
    if (!parts_.userDefaults) return;
    auto document = encodeForStorage(settings_);
    if (!document) return;
    if (settingsWriter_) {
        settingsWriter_->write(std::string(settingsKey), std::move(*document));
    } else {
        parts_.userDefaults->setValue(settingsKey, std::move(*document));
    }
}

void AppStateStore::flushSettings() {
    if (settingsWriter_) settingsWriter_->flush();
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

std::optional<std::string> AppStateStore::pickAndImportCustomIcon() {
    if (!parts_.imagePicker) return std::nullopt;
    const auto chosen = parts_.imagePicker->pickImageFile("选择自定义状态栏图标", "支持 PNG、JPG、SVG 或 ICNS 图片");
    if (!chosen) return std::nullopt;
    const auto file = parts_.applicationSupportDirectory.empty()
                          ? std::filesystem::path()
                          : parts_.applicationSupportDirectory / "Halvorn" / "custom-icon.png";
    // Settings change only once the file is really there: pointing at a missing or stale file
    // would show a broken icon.
    const CustomIconImportResult result =
        file.empty() ? CustomIconImportResult{CustomIconImportFailure::cannotSave} : importCustomIcon(*chosen, file);
    if (result.failure) return customIconImportFailureText(*result.failure, file);

    QuotaSettings next = settings_;
    next.customIconPath = file.string();
    next.showMainIcon = true;
    next.mainIconStyle = MainIconStyle::customImage;
    setSettings(next);
    return std::nullopt;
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
    // Unregistering an item that is not registered is an error, as with the login item services
    // of other desktops. That keeps a refusal's note: the console snaps its switch back by
    // unregistering right after a failed registration.
    const bool ok = enabled ? parts_.loginItems->registerItem()
                            : parts_.loginItems->isEnabled() && parts_.loginItems->unregisterItem();
    if (!ok) setLaunchAtLoginStatusNote(std::string(launchAtLoginFailureNote));
}

bool AppStateStore::launchAtLoginEnabled() const { return parts_.loginItems && parts_.loginItems->isEnabled(); }

}  // namespace halvorn
