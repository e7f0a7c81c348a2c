/*
 * Tests that JsonFileUserDefaults keeps its values as one JSON object in one file, which every
 * instance opened on that path reads and writes. A file that does not hold a JSON object reads as
 * empty and is overwritten whole by the next write, and a write that cannot reach the disk returns
 * false and leaves nothing visible. Concurrent readers never see a half-written file, and no
 * temporary file is left beside it. The default file lives under XDG_CONFIG_HOME, or under
 * HOME/.config when that variable is unusable. Each test works in its own temporary directory.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "ScopedEnvironment.h"
#include "TemporaryDirectory.h"
#include "xdg/JsonFileUserDefaults.h"
#include "xdg/XdgDirectories.h"

namespace halvorn {
namespace {

using Json = nlohmann::json;

// Reads the file's raw bytes, so assertions check what is actually on disk rather than what the
// object reports.
std::string contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

using testing::ScopedEnvironment;

TEST(JsonFileUserDefaultsTest, StoresReplacesAndRemovesValues) {
    testing::TemporaryDirectory dir;
    JsonFileUserDefaults defaults(dir.path() / "halvorn" / "defaults.json");
    EXPECT_EQ(defaults.value("a"), std::nullopt) << "a missing file reads as empty";

    // setValue returns whether the write succeeded; string() gives a value only when the stored
    // JSON is a string, so the 1.5 below reads as nullopt.
    ASSERT_TRUE(defaults.setValue("com.morvanta.halvorn.settings.v3", "{\"preset\":\"pro\"}"));
    ASSERT_TRUE(defaults.setValue("x", 1.5));
    EXPECT_EQ(defaults.string("com.morvanta.halvorn.settings.v3"), "{\"preset\":\"pro\"}");
    EXPECT_EQ(defaults.string("x"), std::nullopt) << "not a string";

    // Another instance (another process) sees the same file.
    JsonFileUserDefaults other(defaults.file());
    EXPECT_EQ(other.value("x"), Json(1.5));
    // The first instance sees this removal afterwards, so a read cannot be answered from data
    // taken before another instance's write.
    ASSERT_TRUE(other.removeValue("x"));
    EXPECT_EQ(defaults.value("x"), std::nullopt);
    // Removing a key still leaves a JSON object in the file, not an empty or deleted file.
    EXPECT_TRUE(Json::parse(contents(defaults.file())).is_object());
}

TEST(JsonFileUserDefaultsTest, MalformedFileReadsEmptyAndIsReplacedWhole) {
    testing::TemporaryDirectory dir;
    const auto file = dir.path() / "defaults.json";
    // Four contents that are not a JSON object, the last an empty file; each must read as empty
    // and be dropped entirely by the first write.
    for (const char* junk : {"{\"a\": 1", "[1, 2]", "\xff\xfe", ""}) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << junk;
        JsonFileUserDefaults defaults(file);
        EXPECT_EQ(defaults.value("a"), std::nullopt) << junk;
        ASSERT_TRUE(defaults.setValue("b", true));
        EXPECT_EQ(Json::parse(contents(file)), (Json{{"b", true}})) << junk;
    }
}

TEST(JsonFileUserDefaultsTest, FailedWriteReportsFalseAndKeepsNothingBehind) {
    testing::TemporaryDirectory dir;
    // A regular file named blocker stands where the parent folder would have to be, so the write
    // cannot create its folder and must fail.
    std::ofstream(dir.path() / "blocker") << "a file where a folder should be";
    JsonFileUserDefaults defaults(dir.path() / "blocker" / "defaults.json");
    EXPECT_FALSE(defaults.setValue("a", 1));
    // The failed write must not leave the value readable either.
    EXPECT_EQ(defaults.value("a"), std::nullopt);
}

TEST(JsonFileUserDefaultsTest, ReaderNeverSeesAHalfWrittenFile) {
    testing::TemporaryDirectory dir;
    JsonFileUserDefaults writer(dir.path() / "defaults.json");
    // About 200 KB per write, so a file written in place would stay partly written long enough for
    // the reader thread to catch it.
    ASSERT_TRUE(writer.setValue("big", std::string(200000, 'a')));

    std::atomic<bool> done = false;
    std::atomic<int> reads = 0;
    std::atomic<int> torn = 0;
    std::thread reader([&] {
        while (!done) {
            // With no callback and exceptions off, a parse error yields a discarded value instead
            // of throwing, and that is counted as torn.
            const Json json = Json::parse(contents(writer.file()), nullptr, false);
            if (json.is_discarded() || !json.contains("big")) ++torn;
            ++reads;
        }
    });
    // Each write grows by 100 bytes and cycles the letter, so i = 199 writes 219900 copies of 'r'.
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(writer.setValue("big", std::string(200000 + i * 100, static_cast<char>('a' + i % 26))));
    }
    done = true;
    reader.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(torn.load(), 0);
    // The directory must hold only the target file afterwards, so any temporary used for writing
    // has been renamed or removed.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        EXPECT_EQ(entry.path().filename(), "defaults.json") << "no temporary file is left behind";
    }
}

TEST(JsonFileUserDefaultsTest, DefaultFileFollowsXdgConfigHome) {
    {
        ScopedEnvironment config("XDG_CONFIG_HOME", "/tmp/cfg");
        EXPECT_EQ(JsonFileUserDefaults::defaultFile(), "/tmp/cfg/halvorn/defaults.json");
    }
    ScopedEnvironment home("HOME", "/tmp/home");
    // An unset, an empty and a relative XDG_CONFIG_HOME are all ignored in favour of HOME/.config.
    for (const std::optional<std::string>& ignored :
         {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("relative/path")}) {
        ScopedEnvironment config("XDG_CONFIG_HOME", ignored);
        EXPECT_EQ(JsonFileUserDefaults::defaultFile(), "/tmp/home/.config/halvorn/defaults.json");
    }
    // With XDG_DATA_HOME unset, the data home falls back to HOME/.local/share.
    ScopedEnvironment data("XDG_DATA_HOME", std::nullopt);
    EXPECT_EQ(xdg::dataHome(), "/tmp/home/.local/share");
}

}  // namespace
}  // namespace halvorn
