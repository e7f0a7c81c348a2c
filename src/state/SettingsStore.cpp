#include "SettingsStore.h"

#include <cmath>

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

SettingsStore::SettingsStore(SettingsStoreParts parts, QObject* parent) : QObject(parent), parts_(std::move(parts)) {
    if (!parts_.userDefaults) return;
    // From here on the writer is the only one to touch the defaults. Loading has none of an
    // assignment's effects and writes nothing back.
    writer_ = std::make_unique<SettingsWriter>(*parts_.userDefaults, parts_.saveInBackground
                                                                         ? SettingsWriter::Mode::background
                                                                         : SettingsWriter::Mode::immediate);
    settings_ = settingsOrDefaults(writer_->string(settingsKey));
}

SettingsStore::~SettingsStore() = default;

void SettingsStore::saveSettings() {
    if (!writer_) return;
    if (auto document = encodeForStorage(settings_)) writer_->setValue(settingsKey, std::move(*document));
}

void SettingsStore::flushSettings() {
    if (writer_) writer_->flush();
}

void SettingsStore::setSettings(const QuotaSettings& value) {
    const bool changed = !(settings_ == value);
    settings_ = value;
    saveSettings();
    if (onSettingsAssigned) onSettingsAssigned();
    if (changed) emit settingsChanged();
}

void SettingsStore::updateSettings(const std::function<void(QuotaSettings&)>& edit) {
    QuotaSettings next = settings_;
    edit(next);
    setSettings(next);
}

// Kept beside the settings document, not in it: the document's format stays as other versions
// read it. An unknown or missing value reads as automatic.
PanelTextColor SettingsStore::panelTextColor() const {
    const auto stored = writer_ ? writer_->string(panelTextColorKey) : std::nullopt;
    return stored ? panelTextColorFromString(*stored).value_or(PanelTextColor::automatic) : PanelTextColor::automatic;
}

void SettingsStore::setPanelTextColor(PanelTextColor value) {
    if (value == panelTextColor()) return;
    if (writer_) writer_->setValue(panelTextColorKey, std::string(toString(value)));
    emit panelTextColorChanged();
}

// Kept beside the settings document, as the text colour. Anything but a stored false reads as on.
bool SettingsStore::quotaAlertsEnabled() const {
    const auto stored = writer_ ? writer_->value(quotaAlertsKey) : std::nullopt;
    return !(stored && stored->is_boolean() && !stored->get<bool>());
}

void SettingsStore::setQuotaAlertsEnabled(bool enabled) {
    if (enabled == quotaAlertsEnabled()) return;
    if (writer_) writer_->setValue(quotaAlertsKey, enabled);
    emit quotaAlertsEnabledChanged();
}

bool SettingsStore::hasPreference(std::string_view key) const { return writer_ && writer_->value(key).has_value(); }

double SettingsStore::preferenceDouble(std::string_view key) const {
    const auto value = writer_ ? writer_->value(key) : std::nullopt;
    if (!value || !value->is_number()) return 0;
    const double number = value->get<double>();
    return std::isfinite(number) ? number : 0;
}

bool SettingsStore::setPreferenceDouble(std::string_view key, double value) {
    if (!writer_ || !std::isfinite(value)) return false;
    writer_->setValue(key, value);
    return true;
}

void SettingsStore::removePreference(std::string_view key) {
    if (writer_) writer_->removeValue(key);
}

}  // namespace halvorn
