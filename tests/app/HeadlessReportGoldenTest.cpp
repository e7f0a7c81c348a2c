#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "HeadlessDump.h"
#include "ScopedTimeZone.h"
#include "TemporaryDirectory.h"
#include "fake/InMemoryUserDefaults.h"
#include "json/SettingsDocument.h"
#include "model/QuotaSettings.h"
#include "resources/ProcHostStatistics.h"

// The whole headless report over a fixed corpus, at a fixed instant, in a fixed zone, with fixed
// machine counters, compared byte for byte with the report the program printed when the expected
// files were made. Any change of what is scanned, counted, rounded or written shows here.
// HALVORN_WRITE_EXPECTED_REPORTS=1 writes the expected files anew (only after a deliberate change).
namespace halvorn {
namespace {

const std::filesystem::path corpus = std::filesystem::path(HALVORN_TEST_DATA) / "report-corpus";
constexpr double reportUnixSeconds = 1773144000;  // 2026-03-10T12:00:00Z

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A copy of the corpus whose files all carry one modification time, as a checkout does not keep them.
void copyCorpus(const std::filesystem::path& to) {
    std::filesystem::copy(corpus / "brain", to, std::filesystem::copy_options::recursive);
    const timespec times[2] = {{static_cast<time_t>(reportUnixSeconds) - 3600, 0},
                               {static_cast<time_t>(reportUnixSeconds) - 3600, 0}};
    for (const auto& entry : std::filesystem::recursive_directory_iterator(to)) {
        ASSERT_EQ(::utimensat(AT_FDCWD, entry.path().c_str(), times, 0), 0) << entry.path();
    }
}

std::string report(const std::optional<QuotaSettings>& settings) {
    testing::TemporaryDirectory home;
    copyCorpus(home.path() / "brain");
    InMemoryUserDefaults defaults;
    if (settings) defaults.values[std::string(settingsDefaultsKey)] = encodeSettingsDocument(*settings);

    std::FILE* out = std::tmpfile();
    HeadlessDumpEnvironment environment;
    environment.brainDirectory = home.path() / "brain";
    environment.userDefaults = &defaults;
    environment.makeHostStatistics = [] {
        return makeProcHostStatistics(std::filesystem::path(HALVORN_TEST_DATA) / "resources" / "proc");
    };
    environment.clock = [] { return Instant::fromUnixSeconds(reportUnixSeconds); };
    environment.settleDelay = std::chrono::milliseconds(0);
    environment.out = out;
    EXPECT_EQ(runHeadlessDump(environment), 0);

    std::rewind(out);
    std::string text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) text.append(buffer, n);
    std::fclose(out);
    return text;
}

void expectReport(const std::string& name, const std::optional<QuotaSettings>& settings) {
    const std::string actual = report(settings);
    const auto expectedPath = corpus / (name + ".json");
    if (const char* write = std::getenv("HALVORN_WRITE_EXPECTED_REPORTS"); write && std::string(write) == "1") {
        std::ofstream(expectedPath, std::ios::binary) << actual;
    }
    EXPECT_EQ(actual, readFile(expectedPath)) << name;
}

TEST(HeadlessReportGoldenTest, FixedCorpusGivesTheSameReportByteForByte) {
    testing::ScopedTimeZone zone("Asia/Shanghai");
    expectReport("report-default-settings", std::nullopt);

    // A small custom budget with a recent sync: over the budget, calibrated, and a used-up window.
    QuotaSettings calibrated;
    calibrated.preset = QuotaPreset::custom;
    calibrated.customBudget5h = 500000;
    calibrated.syncedRemainingPercent = 1;
    calibrated.syncTimestamp = Instant::fromUnixSeconds(reportUnixSeconds - 2 * 3600);
    calibrated.quotaBarFormat = QuotaBarFormat::both;
    expectReport("report-calibrated-custom-budget", calibrated);
}

TEST(HeadlessReportGoldenTest, ZoneWithDaylightSavingGivesTheSameReportByteForByte) {
    // 2026-03-08 is the first day of summer time in New York: "today" and the week cross it.
    testing::ScopedTimeZone zone("America/New_York");
    QuotaSettings ultra;
    ultra.preset = QuotaPreset::ultra20x;
    expectReport("report-new-york", ultra);
}

}  // namespace
}  // namespace halvorn
