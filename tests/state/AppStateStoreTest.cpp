/*
 * Tests the app state store through StoreHarness, which supplies the clock, the scan and sample
 * queues, the directory watch, the user defaults and the login item the store is built from. Tests
 * change the harness's records and now, drive the store, and let queued work answer with
 * finishWork or advance. The cases cover when snapshots are published, dropped refreshes,
 * debouncing and held-watch bursts, the timed loop's passes and its interval setting, the order of
 * a settings change, calibration, the login item and icon import. FollowingStoreTest adds a watch
 * covering every transcript, so changed transcripts are rescanned and full scans shrink to a
 * periodic safety net.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include <QSignalSpy>

#include "AppStateStore.h"
#include "SnapshotCommitRule.h"
#include "StoreHarness.h"
#include "TemporaryDirectory.h"
#include "fake/InMemoryUserDefaults.h"
#include "json/SettingsDocument.h"

namespace halvorn {
namespace {

using namespace std::chrono_literals;

// makeStore rebuilds the whole store, so a test can set storedSettings and then start over.
class StoreTest : public ::testing::Test, protected testing::StoreHarness {
protected:
    void SetUp() override { makeStore(); }

    void makeStore() {
        resetParts();
        // The encoded settings are placed in the defaults before build, so the store finds them at
        // construction.
        if (storedSettings) userDefaults->values[std::string(SettingsStore::settingsKey)] = *storedSettings;
        build();
        // The render callback is set after build, so each render is logged as one event.
        store->onRenderStateChanged = [this] { events.push_back("render"); };
    }

    // Moves time a millisecond at a time, letting the scanner and the monitor answer at once,
    // as they would between two timer events.
    void advance(std::chrono::milliseconds by) {
        // Time moves one millisecond per step and the queues drain after each step, so a scan a
        // timer submits answers in the same millisecond and any timer it sets starts from there.
        for (auto step = 0ms; step < by; step += 1ms) {
            time->advance(1ms);
            finishWork();
        }
    }

    // Builds one conversation with the given number of steps, all at the same instant and numbered
    // from 0.
    static ConversationRecord recordWithSteps(Instant at, int steps) {
        ConversationRecord record{"c1", "title", "Auto", at, {}};
        for (int i = 0; i < steps; ++i) record.steps.push_back({i, at, 100, 0, 50, "Auto"});
        return record;
    }

    std::optional<std::string> storedSettings;
    std::vector<std::string> events;
};

// A figure as shown (the remaining ratio in whole percent), the 5-hour and 7-day totals, the
// active count, calibration, budget and running state decide whether a candidate is published. So
// do 60 s since the last commit. Today's totals and the burn rate alone do not.
TEST(SnapshotCommitRuleTest, PublishesOnAShownFigureOrOnceAMinute) {
    QuotaSnapshot published;
    published.remainingRatio = 0.504;
    // Ten seconds after this commit the minute has not passed, so the candidate's content alone
    // decides.
    const Instant commit{1000};
    const auto changed = [&](auto edit) {
        QuotaSnapshot candidate = published;
        edit(candidate);
        return shouldCommitSnapshot(candidate, published, commit + 10, commit);
    };
    EXPECT_FALSE(changed([](QuotaSnapshot&) {}));
    EXPECT_FALSE(changed([](QuotaSnapshot& s) { s.remainingRatio = 0.496; })) << "both show 50 %";
    EXPECT_FALSE(changed([](QuotaSnapshot& s) { s.totalsToday.inputTokens = 5; })) << "today is not compared";
    EXPECT_FALSE(changed([](QuotaSnapshot& s) { s.burnRateTokensPerMinute = 99; }));
    EXPECT_TRUE(changed([](QuotaSnapshot& s) { s.totals5h.stepCount = 1; }));
    EXPECT_TRUE(changed([](QuotaSnapshot& s) { s.totals5h.outputTokens = 1; }));
    EXPECT_TRUE(changed([](QuotaSnapshot& s) { s.totals7d.inputTokens = 1; }));
    EXPECT_TRUE(changed([](QuotaSnapshot& s) { s.activeConversationCount5h = 1; }));
    EXPECT_TRUE(changed([](QuotaSnapshot& s) { s.isCalibrated = true; }));
    EXPECT_TRUE(changed([](QuotaSnapshot& s) { s.budget5h = 1; }));
    EXPECT_TRUE(changed([](QuotaSnapshot& s) { s.isActivelyRunning = true; }));

    published.remainingRatio = 0.505;
    EXPECT_TRUE(changed([](QuotaSnapshot& s) { s.remainingRatio = 0.494; })) << "51 % against 49 %";

    published.remainingRatio = std::nan("");
    EXPECT_FALSE(changed([](QuotaSnapshot&) {})) << "a ratio that is not a number shows as 0 both times";

    // 59.9 s after the commit is still too soon, while exactly 60 s publishes even an unchanged
    // snapshot.
    EXPECT_FALSE(shouldCommitSnapshot(published, published, commit + 59.9, commit));
    EXPECT_TRUE(shouldCommitSnapshot(published, published, commit + 60, commit));
}

TEST_F(StoreTest, ConstructionLoadsSettingsWithoutScanningOrMonitoring) {
    storedSettings = encodeSettingsDocument(QuotaSettings{.preset = QuotaPreset::free});
    makeStore();
    EXPECT_EQ(store->settings().preset, QuotaPreset::free);
    EXPECT_FALSE(store->isMonitoringActive());
    // Neither queue got work, so building the store only read the settings.
    EXPECT_EQ(scanQueue->submitted + sampleQueue->submitted, 0);
    EXPECT_EQ(userDefaults->values.size(), 1u) << "loading writes nothing back";
    EXPECT_EQ(store->snapshot(), QuotaSnapshot::empty());
}

TEST_F(StoreTest, NewStepPublishesAtOnceAndNothingNewOnlyAfterAMinute) {
    QSignalSpy published(store.get(), &AppStateStore::snapshotChanged);
    store->refreshQuota();
    finishWork();
    EXPECT_EQ(published.count(), 1) << "the first computation always publishes";
    EXPECT_EQ(store->snapshot().generatedAt, now);

    // Ten seconds later, with nothing new, the snapshot is not replaced, so generatedAt still
    // holds the first computation's time.
    now = now + 10;
    store->refreshQuota();
    finishWork();
    EXPECT_EQ(published.count(), 1);
    EXPECT_EQ(store->snapshot().generatedAt, now - 10);

    // A step 5 s old lies inside the five-hour window and changes totals5h, which publishes at
    // once.
    records = {recordWithSteps(now - 5, 1)};
    now = now + 1;
    store->refreshQuota();
    finishWork();
    EXPECT_EQ(published.count(), 2) << "a new step in the window";
    EXPECT_EQ(store->snapshot().totals5h.stepCount, 1);

    // 59 s after that publication nothing is committed; the 60th second publishes the unchanged
    // snapshot.
    now = now + 59;
    store->refreshQuota();
    finishWork();
    EXPECT_EQ(published.count(), 2);
    now = now + 1;
    store->refreshQuota();
    finishWork();
    EXPECT_EQ(published.count(), 3) << "60 s after the last publication";
}

TEST_F(StoreTest, TimeToTheLimitIsReadyWhenTheSnapshotIsPublished) {
    std::vector<std::optional<double>> heard;
    // The lambda reads secondsUntilLimit inside the signal, so the value must already be set when
    // snapshotChanged is emitted.
    QObject::connect(store.get(), &AppStateStore::snapshotChanged,
                     [&] { heard.push_back(store->snapshot().secondsUntilLimit); });
    store->refreshQuota();
    finishWork();
    // 9.7M of the Pro tier's 10M used, the last 5 minutes at 1,000 tokens a second.
    records = {ConversationRecord{
        "c1", "title", "Auto", now, {{1, now - 600, 9'400'000, 0, 0, "Auto"}, {2, now - 60, 300'000, 0, 0, "Auto"}}}};
    now = now + 1;
    store->refreshQuota();
    finishWork();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0], std::nullopt) << "idle";
    ASSERT_TRUE(heard[1].has_value());
    // Used is 9,400,000 + 300,000 = 9,700,000 of 10,000,000, leaving 300,000. In the last five
    // minutes only the step 60 s ago counts: 300,000 tokens over 300 s is 1,000 a second, so the
    // limit is 300 s away.
    EXPECT_NEAR(*heard[1], 300, 1e-6);
}

TEST_F(StoreTest, RefreshRequestedWhileOneRunsIsDropped) {
    QSignalSpy refreshing(store.get(), &AppStateStore::isRefreshingChanged);
    store->refreshQuota();
    EXPECT_TRUE(store->isRefreshing());
    bool secondDone = false;
    store->refreshQuota([&] { secondDone = true; });
    EXPECT_TRUE(secondDone) << "dropped at once, not queued";
    // Only the first refresh's scan is in the queue.
    EXPECT_EQ(scanQueue->pending(), 1u);
    finishWork();
    EXPECT_EQ(scans, 1);
    EXPECT_FALSE(store->isRefreshing());
    // The flag changes twice, on start and on end; the dropped request adds no change.
    EXPECT_EQ(refreshing.count(), 2);
    EXPECT_TRUE(store->lastUpdatedAt().has_value());
}

TEST_F(StoreTest, DirectoryEventsAreDebounced) {
    store->startMonitoring();
    ASSERT_EQ(directory->liveWatches(), 1u);
    // The second event restarts the 450 ms wait. At 200 + 449 ms, 449 ms have passed since it, so
    // nothing has run yet, and one more millisecond brings the single scan.
    directory->fire();
    advance(200ms);
    directory->fire();
    advance(449ms);
    EXPECT_EQ(scans, 0);
    advance(1ms);
    EXPECT_EQ(scans, 1) << "one refresh, 0.45 s after the second event";
    // The debounce fires once per burst and does not repeat.
    advance(2000ms);
    EXPECT_EQ(scans, 1);
}

// A watch that can hold is held from a burst's first change to its refresh: the writes in between
// wait in it, and the refresh comes at the debounce when none came, at the limit when some did
// (and the next round then looks again).
TEST_F(StoreTest, AHeldWatchKeepsABurstsWritesForItsRefresh) {
    directory->canHold = true;
    store->startMonitoring();
    directory->fire();
    EXPECT_TRUE(directory->anyHeld());
    advance(450ms);
    EXPECT_EQ(scans, 1) << "a lone change: refreshed at the debounce";
    EXPECT_FALSE(directory->anyHeld());

    // The burst starts at 0 ms with another change at 200 ms. The 450 ms debounce is reached, but
    // a write came, so the refresh waits for the 700 ms limit. At 450 + 249 = 699 ms there is
    // still no scan, and the 700th millisecond brings it.
    directory->fire();
    advance(200ms);
    directory->fire();  // waits in the held watch
    advance(250ms);
    EXPECT_EQ(scans, 1);
    EXPECT_TRUE(directory->anyHeld()) << "the burst goes on: held again until the limit";
    directory->fire();
    advance(249ms);
    EXPECT_EQ(scans, 1);
    advance(1ms);
    EXPECT_EQ(scans, 2) << "at the limit, 0.7 s after the burst's first change";
    EXPECT_TRUE(directory->anyHeld()) << "held for one more round, as writes may go on";
    advance(700ms);
    EXPECT_FALSE(directory->anyHeld()) << "nothing came: released";
    advance(2000ms);
    EXPECT_EQ(scans, 2) << "what waited was taken by that refresh";
}

// Writes without pause are taken at the limit's pace, the watch held in between, until a round
// finds none.
TEST_F(StoreTest, WritesWithoutPauseAreTakenRoundByRoundWhileTheyGoOn) {
    directory->canHold = true;
    store->startMonitoring();
    std::vector<int> scansAt;  // ms after the first write
    // A change every 200 ms for 3 s, stepping 100 ms at a time; a scan seen after a step is
    // recorded at that step's end.
    for (int at = 0; at < 3000; at += 100) {
        if (at % 200 == 0) directory->fire();
        advance(100ms);
        if (scans > static_cast<int>(scansAt.size())) scansAt.push_back(at + 100);
        // After the first round the watch stays held throughout.
        if (at > 700) {
            EXPECT_TRUE(directory->anyHeld()) << at;
        }
    }
    // The change at 2800 ms comes just after that round's scan, so it waits for a fifth round 700
    // ms later.
    EXPECT_EQ(scansAt, (std::vector<int>{700, 1400, 2100, 2800})) << "a round every 0.7 s";
    advance(700ms);
    EXPECT_EQ(scans, 5) << "the last writes' round";
    EXPECT_TRUE(directory->anyHeld());
    EXPECT_EQ(directory->releases(), 0) << "taken from the held watch, never let go in between";
    advance(700ms);
    EXPECT_EQ(scans, 5) << "a round with nothing ends it";
    EXPECT_FALSE(directory->anyHeld());
    directory->fire();
    advance(450ms);
    EXPECT_EQ(scans, 6) << "a lone change afterwards: at the debounce again";
}

TEST_F(StoreTest, StoppingCancelsAPendingDebouncedRefresh) {
    store->startMonitoring();
    directory->fire();
    store->stopMonitoring();
    EXPECT_EQ(directory->liveWatches(), 0u);
    advance(10s);
    EXPECT_EQ(scans, 0);
    EXPECT_EQ(samples, 0);
    // No timer is left pending, so nothing can run later.
    EXPECT_EQ(time->livePending(), 0u);
}

TEST_F(StoreTest, NoWatchWhileTheDirectoryIsMissing) {
    // With the folder missing no watch is made, yet monitoring counts as active and the timed loop
    // still scans: 6 s is two 3 s passes, and the second scans.
    directory->directoryExists = false;
    store->startMonitoring();
    EXPECT_TRUE(store->isMonitoringActive());
    EXPECT_EQ(directory->liveWatches(), 0u);
    advance(6s);
    EXPECT_EQ(scans, 1) << "the loop still scans";
}

// Passes come every 3 s by default, the first only after a full interval. Each pass samples and
// every second pass scans, as counted by tickCounter. At 12 s there have been four passes, four
// samples and two scans.
TEST_F(StoreTest, LoopSleepsFirstSamplesEveryPassAndScansEverySecond) {
    store->startMonitoring();
    advance(2999ms);
    EXPECT_EQ(samples, 0);
    advance(1ms);
    EXPECT_EQ(samples, 1);
    EXPECT_EQ(scans, 0);
    advance(3s);
    EXPECT_EQ(samples, 2);
    EXPECT_EQ(scans, 1);
    advance(6s);
    EXPECT_EQ(samples, 4);
    EXPECT_EQ(scans, 2);
    EXPECT_EQ(store->tickCounter(), 4);

    // tickCounter keeps counting across a stop and a start, so the restart's first pass is the
    // fifth, an odd one, which samples without scanning.
    store->stopMonitoring();
    store->startMonitoring();
    advance(3s);
    EXPECT_EQ(store->tickCounter(), 5) << "never reset";
    EXPECT_EQ(scans, 2) << "an odd pass only samples";
}

TEST_F(StoreTest, IntervalIsClampedAndReadAfreshEachPass) {
    const struct {
        int64_t setting;
        std::chrono::milliseconds interval;
    } cases[] = {{0, 1s}, {-5, 1s}, {1, 1s}, {7, 7s}, {15, 15s}, {60, 15s}};
    for (const auto& c : cases) {
        makeStore();
        QuotaSettings s = store->settings();
        s.resourceRefreshSeconds = c.setting;
        store->settingsStore().setSettings(s);  // starts monitoring: the status item is on
        const int before = samples;
        // Just under the interval no new sample comes, and at the interval exactly one, timed with
        // the new value.
        advance(c.interval - 1ms);
        EXPECT_EQ(samples, before) << c.setting;
        advance(1ms);
        EXPECT_EQ(samples, before + 1) << c.setting;
    }
}

TEST_F(StoreTest, BothSurfacesOffStopsMonitoringAndEnablingOneRestartsItWithoutAScan) {
    store->startIfNeeded();
    QCoreApplication::processEvents();  // the launch refresh is a task of its own
    finishWork();
    EXPECT_TRUE(store->isMonitoringActive());
    EXPECT_EQ(scans, 1);
    EXPECT_EQ(samples, 1);

    // Turning both surfaces off stops the loop, and 30 s later no pass has run.
    store->settingsStore().disableAllAndRestoreSystemState();
    EXPECT_FALSE(store->isMonitoringActive());
    advance(30s);
    EXPECT_EQ(samples, 1);
    EXPECT_EQ(scans, 1);

    QuotaSettings s = store->settings();
    s.showFloatingHUD = true;
    // Turning the HUD on restarts monitoring, but the first scan comes only on the second 3 s
    // pass.
    store->settingsStore().setSettings(s);
    EXPECT_TRUE(store->isMonitoringActive());
    finishWork();
    EXPECT_EQ(scans, 1) << "the loop sleeps first";
    advance(6s);
    EXPECT_EQ(scans, 2);
}

TEST_F(StoreTest, SettingsAssignmentSavesRecomputesSyncsAndRendersInOrder) {
    QSignalSpy settingsSpy(&store->settingsStore(), &SettingsStore::settingsChanged);
    QSignalSpy snapshotSpy(store.get(), &AppStateStore::snapshotChanged);
    // Render callbacks see the new settings already saved.
    store->onRenderStateChanged = [this] {
        const bool saved = userDefaults->values.count(std::string(SettingsStore::settingsKey)) == 1;
        events.push_back(std::string("render saved=") + (saved ? "1" : "0") +
                         " monitoring=" + (store->isMonitoringActive() ? "1" : "0"));
    };
    QuotaSettings s = store->settings();
    s.preset = QuotaPreset::ultra5x;
    store->settingsStore().setSettings(s);
    EXPECT_EQ(events, (std::vector<std::string>{"render saved=1 monitoring=0", "render saved=1 monitoring=1"}))
        << "recompute publishes (first render), monitoring is synced, then rendered again";
    // The ultra5x preset gives a 5-hour budget of 50,000,000.
    EXPECT_EQ(store->snapshot().budget5h, 50000000);
    EXPECT_EQ(settingsSpy.count(), 1);
    EXPECT_EQ(decodeSettingsDocument(userDefaults->values[std::string(SettingsStore::settingsKey)].get<std::string>()),
              s);

    // An equal value notifies nobody, but is still saved, recomputed and rendered.
    events.clear();
    // The defaults are cleared, so a count of 1 proves the equal value was saved again. now moves
    // on, so a fresh generatedAt proves the recomputation published.
    userDefaults->values.clear();
    now = now + 1;
    store->settingsStore().setSettings(s);
    EXPECT_EQ(settingsSpy.count(), 1);
    EXPECT_EQ(userDefaults->values.count(std::string(SettingsStore::settingsKey)), 1u);
    EXPECT_EQ(events.size(), 2u);
    EXPECT_EQ(store->snapshot().generatedAt, now) << "forced recomputation publishes";
    EXPECT_EQ(snapshotSpy.count(), 2);
}

TEST_F(StoreTest, EqualAssignmentsNotifyNobody) {
    QSignalSpy scope(store.get(), &AppStateStore::selectedScopeChanged);
    QSignalSpy tab(store.get(), &AppStateStore::selectedManagerTabChanged);
    // These values equal the current ones, so no signal fires.
    store->setSelectedScope(ChartScope::fiveHours);
    store->setSelectedManagerTab(ManagerTab::overview);
    EXPECT_EQ(scope.count() + tab.count(), 0);
    store->setSelectedScope(ChartScope::today);
    store->setSelectedManagerTab(ManagerTab::quota);
    EXPECT_EQ(scope.count(), 1);
    EXPECT_EQ(tab.count(), 1);
    // For the today scope, the current totals and buckets are references into the snapshot's today
    // fields, checked by address.
    EXPECT_EQ(&store->currentScopeTotals(), &store->snapshot().totalsToday);
    EXPECT_EQ(&store->currentScopeBuckets(), &store->snapshot().bucketsToday);

    QSignalSpy apps(&store->applications(), &RunningAppsTracker::runningAppsChanged);
    store->applications().refreshRunningApps();
    store->applications().refreshRunningApps();
    EXPECT_EQ(apps.count(), 2) << "the application list notifies on every assignment";
}

TEST_F(StoreTest, Calibration) {
    const struct {
        double entered;
        double stored;
    } cases[] = {{120, 100}, {-3, 0}, {63.4, 63.4}, {std::nan(""), 100}};
    // Entries are clamped to 0 to 100, a NaN stores 100, and every sync stamps the current time.
    for (const auto& c : cases) {
        store->settingsStore().syncRemainingPercentage(c.entered);
        EXPECT_EQ(store->settings().syncedRemainingPercent, c.stored) << c.entered;
        EXPECT_EQ(store->settings().syncTimestamp, now);
    }
    store->settingsStore().syncRemainingPercentage(40);
    EXPECT_TRUE(store->snapshot().isCalibrated);
    // 40 % entered gives a remaining ratio of 0.4.
    EXPECT_DOUBLE_EQ(store->snapshot().remainingRatio, 0.4);
    store->settingsStore().clearSyncCalibration();
    EXPECT_FALSE(store->settings().syncedRemainingPercent || store->settings().syncTimestamp);
    EXPECT_FALSE(store->snapshot().isCalibrated);
}

TEST_F(StoreTest, LaunchAtLoginNote) {
    // A refused registration leaves the failure note and reports disabled; a later success clears
    // the note.
    login->refuse = true;
    store->settingsStore().setLaunchAtLogin(true);
    EXPECT_EQ(store->settingsStore().launchAtLoginStatusNote(), SettingsStore::launchAtLoginFailureNote);
    EXPECT_FALSE(store->settingsStore().launchAtLoginEnabled());
    login->refuse = false;
    store->settingsStore().setLaunchAtLogin(true);
    EXPECT_EQ(store->settingsStore().launchAtLoginStatusNote(), std::nullopt);
    EXPECT_TRUE(store->settingsStore().launchAtLoginEnabled());
    store->settingsStore().setLaunchAtLogin(false);
    EXPECT_FALSE(store->settingsStore().launchAtLoginEnabled());
}

TEST_F(StoreTest, IconImportSwitchesToTheCustomImageOnlyWhenTheFileIsWritten) {
    const auto source = applicationSupport.path() / "picked.png";
    // A 512 by 256 picture; the imported copy must come out 64 by 64.
    QImage picture(512, 256, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString(source.string())));

    // With no answer set the picker reports a cancel, so nothing changes and no error text comes
    // back.
    EXPECT_EQ(store->settingsStore().pickAndImportCustomIcon(), std::nullopt) << "a cancel is no failure";
    EXPECT_EQ(imagePicker->lastTitle, "选择自定义状态栏图标");
    EXPECT_EQ(imagePicker->lastMessage, "支持 PNG、JPG、SVG 或 ICNS 图片");
    EXPECT_EQ(store->settings().mainIconStyle, MainIconStyle::quotaRing) << "cancelled";

    imagePicker->answer = source.string();
    // showMainIcon off and customIconTemplate on beforehand show what the import changes: it turns
    // the main icon on and leaves the template flag as it was.
    QuotaSettings before = store->settings();
    before.showMainIcon = false;
    before.customIconTemplate = true;
    store->settingsStore().setSettings(before);
    EXPECT_EQ(store->settingsStore().pickAndImportCustomIcon(), std::nullopt);
    const auto icon = applicationSupport.path() / "Halvorn" / "custom-icon.png";
    EXPECT_EQ(store->settings().customIconPath, icon.string());
    EXPECT_EQ(store->settings().mainIconStyle, MainIconStyle::customImage);
    EXPECT_TRUE(store->settings().showMainIcon);
    EXPECT_TRUE(store->settings().customIconTemplate) << "kept";
    EXPECT_EQ(QImage(QString::fromStdString(icon.string())).size(), QSize(64, 64));

    store->settingsStore().resetCustomIcon();
    EXPECT_EQ(store->settings().mainIconStyle, MainIconStyle::quotaRing);
    EXPECT_FALSE(store->settings().customIconPath);
    EXPECT_TRUE(std::filesystem::exists(icon)) << "the file stays";

    // A file that cannot be written leaves the settings as they were.
    std::filesystem::remove(icon);
    // A folder now sits at the icon's path, so writing the file fails, and the error names the
    // Halvorn folder.
    std::filesystem::create_directories(icon / "blocker");
    const QuotaSettings unchanged = store->settings();
    EXPECT_EQ(store->settingsStore().pickAndImportCustomIcon(),
              "导入失败：无法把图标保存到 " + (applicationSupport.path() / "Halvorn").string());
    EXPECT_EQ(store->settings(), unchanged);

    // A file with a .png name but junk content fails as an unsupported format.
    imagePicker->answer = (applicationSupport.path() / "not-an-image.png").string();
    std::ofstream(*imagePicker->answer) << "junk";
    EXPECT_EQ(store->settingsStore().pickAndImportCustomIcon(),
              "导入失败：不支持该图片格式，请选择 PNG、JPG、SVG 或 ICNS");
    EXPECT_EQ(store->settings(), unchanged);
}

// The store following a watch that covers every transcript (or says it cannot).
class FollowingStoreTest : public StoreTest {
protected:
    // Each rescan is recorded and answered with the current records. The full scan wraps the
    // harness's own scan and first moves now on by fullScanSeconds, so a test can make full scans
    // look slow on the store's clock.
    void SetUp() override {
        resetParts();
        parts.scanChanged = [this](const TranscriptChanges& changes) {
            rescans.push_back(changes);
            return RecordChanges{true, records, {}};
        };
        parts.log = [this](const std::string& text) { logged.push_back(text); };
        // The original scanAll is captured by value before parts.scanAll is replaced, so the
        // wrapper calls it rather than itself.
        parts.scanAll = [this, scanAll = parts.scanAll] {
            now = now + fullScanSeconds;
            return scanAll();
        };
        *directory->coverage = DirectoryWatch::Coverage::everyTranscript;
        build();
        store->startIfNeeded();
        QCoreApplication::processEvents();  // the launch refresh: the full scan the watch starts from
        finishWork();
        ASSERT_EQ(scans, 1);
    }

    std::vector<TranscriptChanges> rescans;
    std::vector<std::string> logged;
    double fullScanSeconds = 0;  // what a full scan takes on the store's clock
};

TEST_F(FollowingStoreTest, RescansWhatChangedAndLeavesTheFullScanToOnceAMinute) {
    // c1 at 0 and 200 ms and c2 at 200 ms fall into one debounce. The rescan names each
    // conversation once, and it is sorted here because its order is not fixed.
    directory->fireTranscript("c1");
    advance(200ms);
    directory->fireTranscript("c2");
    directory->fireTranscript("c1");
    advance(450ms);
    ASSERT_EQ(rescans.size(), 1u) << "one pass for the burst";
    std::sort(rescans[0].conversations.begin(), rescans[0].conversations.end());
    EXPECT_EQ(rescans[0], (TranscriptChanges{{"c1", "c2"}, false}));
    // A change tied to no transcript asks for a rescan with no names and the flag set.
    directory->fire();
    advance(450ms);
    ASSERT_EQ(rescans.size(), 2u);
    EXPECT_EQ(rescans[1], (TranscriptChanges{{}, true}));

    // 200 + 450 + 450 ms have already passed, so this brings the clock to 59 s after the launch
    // scan, and the next second reaches the minute.
    advance(59s - 1100ms);
    EXPECT_EQ(scans, 1) << "no full scan while the watch follows everything";
    // One sample at launch plus one every 3 s: 59 s hold 19 passes.
    EXPECT_EQ(samples, 1 + 19) << "the samples keep their interval";
    advance(1s);
    EXPECT_EQ(scans, 2) << "the safety net, a minute after the last full scan";
    advance(59s);
    EXPECT_EQ(scans, 2);
    advance(1s);
    EXPECT_EQ(scans, 3);
    EXPECT_TRUE(logged.empty());
}

TEST_F(FollowingStoreTest, ASlowFullScanSpacesTheSafetyNetOut) {
    // The full scan takes 0.15 s on the store's clock, so the next one is due 1000 × 0.15 = 150 s
    // later. None has come at 140 s, and it has by 160 s. That scan is quick, so the one after it
    // is due 60 s later, by 220 s.
    fullScanSeconds = 0.15;
    store->refreshQuota();
    finishWork();
    ASSERT_EQ(scans, 2);
    advance(140s);
    EXPECT_EQ(scans, 2) << "a thousand times what the scan took: 150 s";
    fullScanSeconds = 0;
    advance(20s);
    EXPECT_EQ(scans, 3);
    advance(60s);
    EXPECT_EQ(scans, 4) << "a minute again after a quick one";
}

TEST_F(FollowingStoreTest, TheWindowMovesOnWithoutScanning) {
    // The steps are 4 s short of five hours old. Moving now on by 6 s and letting two 3 s passes
    // run recomputes the totals from the held records, with neither a scan nor a rescan.
    records = {recordWithSteps(now - (5 * 3600 - 4), 2)};
    store->refreshQuota();
    finishWork();
    ASSERT_EQ(store->snapshot().totals5h.stepCount, 2);
    const int scansBefore = scans;
    now = now + 6;
    advance(6s);
    EXPECT_EQ(store->snapshot().totals5h.stepCount, 0) << "the steps left the five hours";
    EXPECT_EQ(scans, scansBefore);
    EXPECT_TRUE(rescans.empty());
}

TEST_F(FollowingStoreTest, AWatchThatMayHaveMissedSomethingBringsAFullScan) {
    directory->fireTranscript("c1");
    // A missed change asks for a full scan, which also covers c1's pending rescan. The coverage is
    // unchanged, so the store goes on following.
    directory->fire(DirectoryChange{DirectoryChange::Kind::missed, {}});
    advance(450ms);
    EXPECT_EQ(scans, 2);
    EXPECT_TRUE(rescans.empty()) << "the full scan answers for the transcript too";
    advance(6s);
    EXPECT_EQ(scans, 2) << "still following";
    EXPECT_TRUE(logged.empty());
}

TEST_F(FollowingStoreTest, AtTheWatchLimitItScansEverySixSecondsForGoodAndSaysSoOnce) {
    *directory->coverage = DirectoryWatch::Coverage::watchLimitReached;
    directory->fire(DirectoryChange{DirectoryChange::Kind::missed, {}});
    advance(450ms);
    EXPECT_EQ(scans, 2);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("fs.inotify.max_user_watches"), std::string::npos) << logged[0];
    // 450 ms of the 6 s have already passed since the previous scan.
    advance(6s - 450ms);
    EXPECT_EQ(scans, 3);
    advance(6s);
    EXPECT_EQ(scans, 4);
    directory->fire(DirectoryChange{DirectoryChange::Kind::missed, {}});
    directory->fireTranscript("c1");
    advance(450ms);
    EXPECT_EQ(scans, 5);
    EXPECT_TRUE(rescans.empty()) << "a watch of the directory alone brings full scans";

    store->stopMonitoring();
    store->startMonitoring();
    EXPECT_EQ(logged.size(), 1u) << "said once, also when a new watch meets the limit at once";
}

TEST_F(FollowingStoreTest, ATranscriptWrittenWithoutPauseIsRescannedWithinTheLimit) {
    // Changes every 200 ms for 800 ms; the rescan comes at 700 ms even though the writes go on.
    for (int i = 0; i < 4; ++i) {
        directory->fireTranscript("c1");
        advance(200ms);
    }
    ASSERT_EQ(rescans.size(), 1u) << "700 ms after the first write, though writes go on";
    directory->fireTranscript("c1");
    advance(450ms);
    EXPECT_EQ(rescans.size(), 2u);
}

TEST_F(FollowingStoreTest, AChangeHeardDuringAScanGetsARescanOfItsOwn) {
    directory->fireTranscript("c1");
    time->advance(450ms);  // submitted; the scanner has not answered yet
    // The refresh and c2's debounce both come while c1's rescan waits unanswered, and neither adds
    // a second scan. Once that rescan answers, c2 still gets a rescan of its own, second in line.
    store->refreshQuota();
    ASSERT_EQ(scanQueue->pending(), 1u);
    directory->fireTranscript("c2");
    time->advance(450ms);
    EXPECT_EQ(scanQueue->pending(), 1u) << "one scan at a time";
    finishWork();
    ASSERT_EQ(rescans.size(), 2u);
    EXPECT_EQ(rescans[1], (TranscriptChanges{{"c2"}, false}));
}

}  // namespace
}  // namespace halvorn
