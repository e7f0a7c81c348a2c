#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <QObject>

#include "ImageFilePicker.h"
#include "LoginItemService.h"
#include "PanelTextColor.h"
#include "SettingsWriter.h"
#include "UserDefaults.h"
#include "json/SettingsDocument.h"
#include "model/Instant.h"
#include "model/QuotaSettings.h"

namespace halvorn {

// What the settings store works with, so tests can hand it fakes.
struct SettingsStoreParts {
    std::unique_ptr<UserDefaults> userDefaults;
    std::unique_ptr<LoginItemService> loginItems;
    std::unique_ptr<ImageFilePicker> imagePicker;
    std::filesystem::path applicationSupportDirectory;  // the custom icon goes in "Halvorn" inside it
    std::function<Instant()> clock = Instant::now;
    // Saved on a thread of their own (the running program); otherwise before each call returns.
    bool saveInBackground = false;
};

// The user's choices and the one owner of the defaults file they live in: the settings value and
// its actions, the panel's text colour, the quota alerts switch, the capsule's corner, and the
// login item. Every key of the file goes through its one writer (see SettingsWriter).
//
// Every observable property has its own change signal; an equal value notifies nobody.
class SettingsStore : public QObject {
    Q_OBJECT

public:
    explicit SettingsStore(SettingsStoreParts parts, QObject* parent = nullptr);
    ~SettingsStore() override;

    const QuotaSettings& settings() const { return settings_; }
    // Saves the value; then `onSettingsAssigned` runs (even for an equal value) and, for a
    // different one, settingsChanged is emitted.
    void setSettings(const QuotaSettings& settings);
    // Assigns the current settings as `edit` changes them.
    void updateSettings(const std::function<void(QuotaSettings&)>& edit);
    // Returns once every value saved so far is in the defaults file.
    void flushSettings();

    // Called on every assignment, after saving and before settingsChanged: the store recomputes
    // and re-renders from there.
    std::function<void()> onSettingsAssigned;

    // The texts' colour in the status picture, stored under panelTextColorKey.
    PanelTextColor panelTextColor() const;
    void setPanelTextColor(PanelTextColor value);

    // Whether the quota alerts (desktop notifications when the quota runs low, is used up or is
    // back) are sent, stored under quotaAlertsKey; on unless the user turned them off.
    bool quotaAlertsEnabled() const;
    void setQuotaAlertsEnabled(bool enabled);

    // Single numbers kept in the defaults beside the settings (the capsule's corner). A value is
    // present when the key holds anything; it reads as 0 when that is not a number. A value that
    // is not finite is refused (false): JSON has no place for it.
    bool hasPreference(std::string_view key) const;
    double preferenceDouble(std::string_view key) const;
    bool setPreferenceDouble(std::string_view key, double value);
    void removePreference(std::string_view key);

    // User actions.
    void setStatusBarEnabled(bool enabled);
    void disableAllAndRestoreSystemState();
    void syncRemainingPercentage(double percent);
    void clearSyncCalibration();
    // Why the chosen image could not be imported, in words for the user; nothing once it is in
    // place or when the user cancelled.
    std::optional<std::string> pickAndImportCustomIcon();
    void resetCustomIcon();

    // The login item.
    bool launchAtLoginEnabled() const;
    void setLaunchAtLogin(bool enabled);
    const std::optional<std::string>& launchAtLoginStatusNote() const { return launchAtLoginStatusNote_; }

    static constexpr std::string_view settingsKey = settingsDefaultsKey;
    static constexpr const char* panelTextColorKey = "com.morvanta.halvorn.panelTextColor";
    static constexpr const char* quotaAlertsKey = "com.morvanta.halvorn.quotaAlerts";
    static constexpr const char* launchAtLoginFailureNote =
        QT_TRANSLATE_NOOP("Settings", "无法写入 ~/.config/autostart，请检查该文件夹的权限后再开启自启");

signals:
    void settingsChanged();
    void panelTextColorChanged();
    void quotaAlertsEnabledChanged();
    void launchAtLoginStatusNoteChanged();

private:
    void saveSettings();
    void setLaunchAtLoginStatusNote(std::optional<std::string> value);

    SettingsStoreParts parts_;
    QuotaSettings settings_;
    std::optional<std::string> launchAtLoginStatusNote_;
    std::unique_ptr<SettingsWriter> writer_;  // after parts_: gone, and flushed, before the defaults
};

}  // namespace halvorn
