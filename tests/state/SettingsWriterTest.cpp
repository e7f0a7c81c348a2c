/*
 * Tests SettingsWriter, which keeps the settings document in memory and saves it through
 * UserDefaults, and the store's save paths built on it. GatedUserDefaults blocks each save until
 * the test opens it, so changes can be made while a save is under way. Other tests use a real JSON
 * file, read by a second thread or synced slowly. The later fixtures build the whole store through
 * StoreHarness, with background or immediate saving, and check both the stored document and what a
 * restarted store reads back.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>

#include "AppStateStore.h"
#include "SettingsWriter.h"
#include "StoreHarness.h"
#include "TemporaryDirectory.h"
#include "fake/InMemoryUserDefaults.h"
#include "json/SettingsDocument.h"
#include "xdg/JsonFileUserDefaults.h"

namespace halvorn {
namespace {

// Defaults whose writes wait at a gate the test opens, and which log what was written.
class GatedUserDefaults final : public UserDefaults {
public:
    // Locks the same mutex as replaceDocument, which releases it while waiting at the gate, so
    // reads are not held up by a blocked save.
    nlohmann::json document() const override {
        const std::lock_guard lock(mutex);
        return inner.document();
    }
    // Counts the save as started before waiting, so waitForWritesStarted can tell the writer is
    // blocked inside a save. Only after the gate opens is the document logged and passed on.
    bool replaceDocument(const nlohmann::json& document) override {
        std::unique_lock lock(mutex);
        ++started;
        changed.notify_all();
        changed.wait(lock, [this] { return open; });
        written.push_back(document);
        return inner.replaceDocument(document);
    }

    void waitForWritesStarted(int count) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return started >= count; });
    }
    // Opening is permanent: every later save passes straight through.
    void openGate() {
        const std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }

    mutable std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int started = 0;
    std::vector<nlohmann::json> written;
    InMemoryUserDefaults inner;
};

// "first" is held at the gate while 50 values of k and one of other arrive. The writer keeps only
// the newest document, so after the gate opens exactly one more save carries "drag 49" and 7
// together, and flush returns only after that save.
TEST(SettingsWriterTest, NewestValueWinsWhileAWriteIsUnderWayAndFlushWaitsForIt) {
    GatedUserDefaults defaults;
    SettingsWriter writer(defaults, SettingsWriter::Mode::background);
    writer.setValue("k", "first");
    defaults.waitForWritesStarted(1);  // "first" is being written and holds the writer up
    for (int i = 0; i < 50; ++i) writer.setValue("k", "drag " + std::to_string(i));
    writer.setValue("other", 7);
    EXPECT_EQ(writer.value("k"), nlohmann::json("drag 49")) << "reads answer from the document in memory";
    defaults.openGate();
    writer.flush();
    EXPECT_EQ(defaults.inner.value("k"), nlohmann::json("drag 49"));
    EXPECT_EQ(defaults.inner.value("other"), nlohmann::json(7));
    // The values in between were never written: the second save holds every change made meanwhile.
    ASSERT_EQ(defaults.written.size(), 2u);
    EXPECT_EQ(defaults.written[0], (nlohmann::json{{"k", "first"}}));
}

// Destroying the writer must save the pending "last". Removing an absent key adds no save, which
// is why exactly two are logged.
TEST(SettingsWriterTest, EverythingGivenIsWrittenBeforeTheWriterGoes) {
    GatedUserDefaults defaults;
    {
        SettingsWriter writer(defaults, SettingsWriter::Mode::background);
        writer.setValue("k", "first");
        defaults.waitForWritesStarted(1);
        writer.setValue("k", "last");
        writer.removeValue("gone");  // nothing to remove: no change
        defaults.openGate();
    }
    EXPECT_EQ(defaults.inner.value("k"), nlohmann::json("last"));
    EXPECT_EQ(defaults.written.size(), 2u);
}

// A second thread reads the raw file bytes in a loop while the writer saves. A read that fails to
// parse or lacks k counts as torn, which would show the file being overwritten in place.
TEST(SettingsWriterTest, AReaderOfTheFileNeverSeesATornDocument) {
    testing::TemporaryDirectory folder;
    const auto file = folder.path() / "defaults.json";
    JsonFileUserDefaults defaults(file);
    std::atomic<bool> done = false;
    std::atomic<int> reads = 0;
    std::atomic<int> torn = 0;
    std::thread reader([&] {
        JsonFileUserDefaults other(file);
        while (!done) {
            std::string text;
            if (FILE* f = std::fopen(file.c_str(), "rb")) {
                char buffer[8192];
                size_t n;
                while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
                std::fclose(f);
                ++reads;
                const auto parsed = nlohmann::json::parse(text, nullptr, false);
                if (parsed.is_discarded() || !parsed.contains("k")) ++torn;
            }
        }
    });
    {
        SettingsWriter writer(defaults, SettingsWriter::Mode::background);
        // Documents of changing length, as the settings are while a slider moves.
        for (int i = 0; i < 300; ++i) {
            // Lengths cycle between 100 and 999 characters plus the index, so a later document can
            // be shorter than the one before. Flushing every tenth change forces saves during the
            // run.
            writer.setValue("k", std::string(static_cast<size_t>(100 + (i * 37) % 900), 'x') + std::to_string(i));
            if (i % 10 == 0) writer.flush();
        }
    }
    done = true;
    reader.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(torn.load(), 0);
    // The last value is from i = 299: 299 * 37 = 11063 and 11063 % 900 = 263, so it is 363 x's
    // followed by "299".
    EXPECT_EQ(defaults.string("k"), std::string(static_cast<size_t>(100 + (299 * 37) % 900), 'x') + "299");
}

// --- the store's save path ----------------------------------------------------------------------

class StoreSaveTest : public ::testing::Test {
protected:
    // Resets the parts before each build. The defaults pointer is taken from the harness after
    // each build, so it points at the defaults of the store just built.
    AppStateStore& build(bool background) {
        harness.resetParts();
        harness.parts.saveSettingsInBackground = background;
        AppStateStore& built = harness.build();
        defaults = harness.userDefaults;
        return built;
    }
    std::optional<std::string> stored() const { return defaults->string(SettingsStore::settingsKey); }

    testing::StoreHarness harness;
    std::unique_ptr<AppStateStore>& store = harness.store;
    InMemoryUserDefaults* defaults = nullptr;
};

// Each case sets one double (or Instant) field to NaN or an infinity. The store must skip saving
// that document, keep the last good one and save normally again once the values are finite.
TEST_F(StoreSaveTest, ANonFiniteSettingIsNotStored) {
    static constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    static constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        void (*spoil)(QuotaSettings&);
    };
    const Case cases[] = {
        {"iconSize NaN", [](QuotaSettings& s) { s.iconSize = nan; }},
        {"customBudget5h +inf", [](QuotaSettings& s) { s.customBudget5h = inf; }},
        {"customBudget5h -inf", [](QuotaSettings& s) { s.customBudget5h = -inf; }},
        {"syncedRemainingPercent NaN", [](QuotaSettings& s) { s.syncedRemainingPercent = nan; }},
        {"syncTimestamp inf", [](QuotaSettings& s) { s.syncTimestamp = Instant{inf}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh store per case with immediate saving, so stored() can be read right after
        // setSettings.
        build(false);
        QuotaSettings good = store->settings();
        good.preset = QuotaPreset::ultra5x;
        store->settingsStore().setSettings(good);
        const auto before = stored();
        ASSERT_TRUE(before);
        QuotaSettings bad = good;
        c.spoil(bad);
        store->settingsStore().setSettings(bad);
        // The last good document stays; the next start reads it, not the defaults.
        EXPECT_EQ(stored(), before);
        EXPECT_EQ(settingsOrDefaults(stored()).preset, QuotaPreset::ultra5x);
        // A finite value after it is stored as usual.
        good.showMainIcon = false;
        store->settingsStore().setSettings(good);
        // Compares the decoded document with good as a whole, so showMainIcon false is stored and
        // the earlier spoilt value left no trace.
        EXPECT_EQ(decodeSettingsDocument(*stored()), good);
    }
}

// 250 updates in a row in background mode; only flushSettings is waited on, and the stored budget
// must be the last one, 250 * 1,000,000.
TEST_F(StoreSaveTest, BackgroundSavingStoresTheNewestSettingsByTheFlush) {
    build(true);
    QuotaSettings next = store->settings();
    for (int millions = 1; millions <= 250; ++millions) {
        next.customBudget5h = millions * 1000000.0;
        store->settingsStore().setSettings(next);
    }
    store->settingsStore().flushSettings();
    ASSERT_TRUE(stored());
    EXPECT_EQ(decodeSettingsDocument(*stored())->customBudget5h, 250000000.0);
}

// --- one owner of the defaults file ----------------------------------------------------------------

// The settings store over a real defaults file whose syncs are slowed down, as on a slow or
// network home folder: that is what made two unco-ordinated writers lose each other's changes.
class DefaultsFileTest : public ::testing::Test {
protected:
    // The defaults file lives in a subfolder of the temporary directory. Each sync sleeps
    // syncDelay before fsync, which widens the time a save spends in progress.
    SettingsStore& build(bool background, std::chrono::milliseconds syncDelay = {}) {
        harness.resetParts();
        harness.parts.userDefaults = std::make_unique<JsonFileUserDefaults>(file, [syncDelay](int fd) {
            std::this_thread::sleep_for(syncDelay);
            return ::fsync(fd);
        });
        harness.parts.saveSettingsInBackground = background;
        return harness.build().settingsStore();
    }
    // A fresh reader of the file, separate from the store's own defaults, so it sees only what is
    // on disk.
    nlohmann::json onDisk() const { return JsonFileUserDefaults(file).document(); }

    testing::TemporaryDirectory folder;
    std::filesystem::path file = folder.path() / "halvorn" / "defaults.json";
    testing::StoreHarness harness;
    // Preference keys kept beside the settings document in the same defaults file.
    static constexpr const char* anchorX = "com.morvanta.halvorn.hud.v3.topRightX";
    static constexpr const char* anchorY = "com.morvanta.halvorn.hud.v3.topRightY";
};

TEST_F(DefaultsFileTest, InterleavedWritesOfBothKindsKeepEveryKeysLastValue) {
    SettingsStore& settings = build(true, std::chrono::milliseconds(1));
    constexpr PanelTextColor colours[] = {PanelTextColor::light, PanelTextColor::dark, PanelTextColor::automatic};
    double lastSize = 0;
    double lastX = 0;
    bool hasX = false;  // not an optional: GCC warns of one read here as maybe uninitialised
    double lastY = 0;
    PanelTextColor lastColour = PanelTextColor::automatic;
    bool lastAlerts = true;
    // Worked ends of the loop: at i = 299, 299 % 17 = 10, so lastSize is 24, and 299 % 8 == 3
    // removes anchorX. lastY is 496, from i = 296. The colour is colours[74 % 3], automatic, from
    // i = 297. Alerts, toggled 75 times from true, end false.
    for (int i = 0; i < 300; ++i) {
        // The slider's settings document, and between its steps one of the keys beside it.
        lastSize = 14 + i % 17;
        settings.updateSettings([&](QuotaSettings& s) { s.iconSize = lastSize; });
        switch (i % 4) {
            case 0:
                lastX = 100.0 + i;
                hasX = true;
                lastY = 200.0 + i;
                settings.setPreferenceDouble(anchorX, lastX);
                settings.setPreferenceDouble(anchorY, lastY);
                break;
            case 1:
                lastColour = colours[(i / 4) % 3];
                settings.setPanelTextColor(lastColour);
                break;
            case 2:
                lastAlerts = !lastAlerts;
                settings.setQuotaAlertsEnabled(lastAlerts);
                break;
            default:
                if (i % 8 == 3) {
                    settings.removePreference(anchorX);
                    hasX = false;
                }
                break;
        }
        // Now and then the main thread waits a moment, so saves and changes overlap in every way.
        if (i % 25 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    settings.flushSettings();

    const nlohmann::json stored = onDisk();
    ASSERT_TRUE(stored.contains(SettingsStore::settingsKey));
    EXPECT_EQ(settingsOrDefaults(stored[std::string(SettingsStore::settingsKey)].get<std::string>()).iconSize,
              lastSize);
    EXPECT_EQ(stored.contains(anchorX), hasX);
    if (hasX) {
        EXPECT_EQ(stored[anchorX], nlohmann::json(lastX));
    }
    EXPECT_EQ(stored[anchorY], nlohmann::json(lastY));
    EXPECT_EQ(stored[SettingsStore::panelTextColorKey], nlohmann::json(std::string(toString(lastColour))));
    EXPECT_EQ(stored[SettingsStore::quotaAlertsKey], nlohmann::json(lastAlerts));

    // And so a restart reads them.
    SettingsStore& again = build(false);
    EXPECT_EQ(again.settings().iconSize, lastSize);
    EXPECT_EQ(again.hasPreference(anchorX), hasX);
    EXPECT_EQ(again.preferenceDouble(anchorY), lastY);
    EXPECT_EQ(again.panelTextColor(), lastColour);
    EXPECT_EQ(again.quotaAlertsEnabled(), lastAlerts);
}

// Each case starts with no folder, writes four kinds of keys, then damages, replaces or removes
// the file behind the store's back. The values in memory stay, the next change rewrites every key,
// and only an unparsable file is kept aside as defaults.json.damaged.
TEST_F(DefaultsFileTest, AFileDamagedOrReplacedMeanwhileCostsNoKey) {
    const struct {
        const char* name;
        std::function<void(const std::filesystem::path&)> spoil;
        bool keptAside;
    } cases[] = {
        {"damaged", [](const auto& f) { std::ofstream(f, std::ios::trunc) << R"({"com.morvanta.halvorn.qu)"; }, true},
        {"replaced by another document",
         [](const auto& f) { std::ofstream(f, std::ios::trunc) << R"({"com.morvanta.halvorn.quotaAlerts": true})"; },
         false},
        {"removed", [](const auto& f) { std::filesystem::remove(f); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(file.parent_path());
        SettingsStore& settings = build(false);
        settings.updateSettings([](QuotaSettings& s) { s.preset = QuotaPreset::ultra5x; });
        settings.setQuotaAlertsEnabled(false);
        settings.setPreferenceDouble(anchorX, 12);
        settings.setPanelTextColor(PanelTextColor::light);

        c.spoil(file);
        EXPECT_FALSE(settings.quotaAlertsEnabled());
        EXPECT_EQ(settings.preferenceDouble(anchorX), 12);

        // The next change of any key writes every key again.
        settings.setPanelTextColor(PanelTextColor::dark);
        const nlohmann::json stored = onDisk();
        EXPECT_EQ(stored[SettingsStore::quotaAlertsKey], nlohmann::json(false));
        EXPECT_EQ(stored[anchorX], nlohmann::json(12.0));
        EXPECT_EQ(stored[SettingsStore::panelTextColorKey], nlohmann::json("dark"));
        EXPECT_EQ(settingsOrDefaults(stored[std::string(SettingsStore::settingsKey)].get<std::string>()).preset,
                  QuotaPreset::ultra5x);
        auto aside = file;
        aside += ".damaged";
        // A valid replacement document and a removed file leave nothing aside.
        EXPECT_EQ(std::filesystem::exists(aside), c.keptAside);
    }
}

TEST_F(DefaultsFileTest, TheOwnerRemovesWhatAKilledSaveLeftAndReadersDoNot) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "{}";
    // Named like the temporary file of an interrupted save, holding half a document.
    const auto leftover = file.parent_path() / ".defaults.json.k3Xq9Z";
    std::ofstream(leftover) << R"({"half":)";
    // Another process that only reads (the status command) must not take a save from under the
    // running program's writer.
    EXPECT_EQ(onDisk(), nlohmann::json::object());
    EXPECT_TRUE(std::filesystem::exists(leftover));
    // Building the store, which owns the file, removes the leftover that the plain read through
    // onDisk left in place.
    build(true);
    EXPECT_FALSE(std::filesystem::exists(leftover));
}

}  // namespace
}  // namespace halvorn
