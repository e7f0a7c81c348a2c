#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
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
    std::optional<nlohmann::json> value(std::string_view key) const override {
        const std::lock_guard lock(mutex);
        return inner.value(key);
    }
    bool setValue(std::string_view key, const nlohmann::json& value) override {
        std::unique_lock lock(mutex);
        ++started;
        changed.notify_all();
        changed.wait(lock, [this] { return open; });
        written.push_back(value);
        return inner.setValue(key, value);
    }
    bool removeValue(std::string_view key) override { return inner.removeValue(key); }

    void waitForWritesStarted(int count) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return started >= count; });
    }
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

TEST(SettingsWriterTest, NewestValueWinsWhileAWriteIsUnderWayAndFlushWaitsForIt) {
    GatedUserDefaults defaults;
    SettingsWriter writer(defaults);
    writer.write("k", "first");
    defaults.waitForWritesStarted(1);  // "first" is being written and holds the writer up
    for (int i = 0; i < 50; ++i) writer.write("k", "drag " + std::to_string(i));
    writer.write("other", 7);
    defaults.openGate();
    writer.flush();
    EXPECT_EQ(defaults.inner.value("k"), nlohmann::json("drag 49"));
    EXPECT_EQ(defaults.inner.value("other"), nlohmann::json(7));
    // The values in between were never written.
    EXPECT_EQ(defaults.written.size(), 3u);
}

TEST(SettingsWriterTest, EverythingGivenIsWrittenBeforeTheWriterGoes) {
    GatedUserDefaults defaults;
    {
        SettingsWriter writer(defaults);
        writer.write("k", "first");
        defaults.waitForWritesStarted(1);
        writer.write("k", "last");
        defaults.openGate();
    }
    EXPECT_EQ(defaults.inner.value("k"), nlohmann::json("last"));
}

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
        SettingsWriter writer(defaults);
        // Documents of changing length, as the settings are while a slider moves.
        for (int i = 0; i < 300; ++i) {
            writer.write("k", std::string(static_cast<size_t>(100 + (i * 37) % 900), 'x') + std::to_string(i));
            if (i % 10 == 0) writer.flush();
        }
    }
    done = true;
    reader.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(defaults.string("k"), std::string(static_cast<size_t>(100 + (299 * 37) % 900), 'x') + "299");
}

// --- the store's save path ----------------------------------------------------------------------

class StoreSaveTest : public ::testing::Test {
protected:
    AppStateStore& build(bool background) {
        harness.resetParts();
        harness.parts.saveSettingsInBackground = background;
        AppStateStore& built = harness.build();
        defaults = harness.userDefaults;
        return built;
    }
    std::optional<std::string> stored() const { return defaults->string(AppStateStore::settingsKey); }

    testing::StoreHarness harness;
    std::unique_ptr<AppStateStore>& store = harness.store;
    InMemoryUserDefaults* defaults = nullptr;
};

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
        build(false);
        QuotaSettings good = store->settings();
        good.preset = QuotaPreset::ultra5x;
        store->setSettings(good);
        const auto before = stored();
        ASSERT_TRUE(before);
        QuotaSettings bad = good;
        c.spoil(bad);
        store->setSettings(bad);
        // The last good document stays; the next start reads it, not the defaults.
        EXPECT_EQ(stored(), before);
        EXPECT_EQ(settingsOrDefaults(stored()).preset, QuotaPreset::ultra5x);
        // A finite value after it is stored as usual.
        good.showMainIcon = false;
        store->setSettings(good);
        EXPECT_EQ(decodeSettingsDocument(*stored()), good);
    }
}

TEST_F(StoreSaveTest, BackgroundSavingStoresTheNewestSettingsByTheFlush) {
    build(true);
    QuotaSettings next = store->settings();
    for (int millions = 1; millions <= 250; ++millions) {
        next.customBudget5h = millions * 1000000.0;
        store->setSettings(next);
    }
    store->flushSettings();
    ASSERT_TRUE(stored());
    EXPECT_EQ(decodeSettingsDocument(*stored())->customBudget5h, 250000000.0);
}

}  // namespace
}  // namespace halvorn
