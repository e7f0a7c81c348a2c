/*
 * Tests the JSON-file user defaults store on real files. Values are read through value and string,
 * and changed only by reading the whole document and handing a new one to replaceDocument, as
 * setValue and removeValue do. A missing, malformed, oversized, deeply nested or non-regular file
 * reads as an empty object without blocking, and the first save moves it aside under a .damaged
 * name before writing a fresh file. Saves replace the file whole, so a concurrent reader never
 * sees half of it, write through a symlink to its target, and leave no temporary file.
 * removeLeftovers deletes only the temporaries a killed save could leave.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "ScopedEnvironment.h"
#include "TemporaryDirectory.h"
#include "xdg/JsonFileUserDefaults.h"
#include "xdg/XdgDirectories.h"

namespace halvorn {
namespace {

using Json = nlohmann::json;

// Opened in binary mode so kept files can be compared byte for byte.
std::string contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

using testing::ScopedEnvironment;

// One key changed as the program's one writer changes it: the whole document read and replaced.
bool setValue(UserDefaults& defaults, const std::string& key, const Json& value) {
    // Starting from the whole current document keeps every other key. A damaged file reads as an
    // empty object here, so the saved document then holds only this key.
    Json document = defaults.document();
    document[key] = value;
    return defaults.replaceDocument(document);
}

bool removeValue(UserDefaults& defaults, const std::string& key) {
    Json document = defaults.document();
    // erase returns how many entries it removed; an absent key leaves nothing to save, so true
    // comes back without touching the file.
    if (document.erase(key) == 0) return true;
    return defaults.replaceDocument(document);
}

TEST(JsonFileUserDefaultsTest, StoresReplacesAndRemovesValues) {
    testing::TemporaryDirectory dir;
    JsonFileUserDefaults defaults(dir.path() / "halvorn" / "defaults.json");
    EXPECT_EQ(defaults.value("a"), std::nullopt) << "a missing file reads as empty";

    // The value is a JSON string that itself holds JSON text, and string() must hand it back
    // unparsed.
    ASSERT_TRUE(setValue(defaults, "com.morvanta.halvorn.settings.v3", "{\"preset\":\"pro\"}"));
    ASSERT_TRUE(setValue(defaults, "x", 1.5));
    EXPECT_EQ(defaults.string("com.morvanta.halvorn.settings.v3"), "{\"preset\":\"pro\"}");
    // string() gives nullopt for a number rather than converting it.
    EXPECT_EQ(defaults.string("x"), std::nullopt) << "not a string";

    // Another instance (another process) sees the same file.
    JsonFileUserDefaults other(defaults.file());
    EXPECT_EQ(other.value("x"), Json(1.5));
    ASSERT_TRUE(removeValue(other, "x"));
    EXPECT_EQ(defaults.value("x"), std::nullopt);
    EXPECT_TRUE(Json::parse(contents(defaults.file())).is_object());
}

TEST(JsonFileUserDefaultsTest, MalformedFileReadsEmptyAndIsReplacedWhole) {
    testing::TemporaryDirectory dir;
    const auto file = dir.path() / "defaults.json";
    // Each junk text is a case of its own: an unterminated object, an array at the top level,
    // stray bytes, and an empty file. All of them read as empty, and the save then writes only the
    // new key.
    for (const char* junk : {"{\"a\": 1", "[1, 2]", "\xff\xfe", ""}) {
        // Binary mode and truncation make the file hold exactly these bytes, with nothing left
        // from the previous case.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << junk;
        JsonFileUserDefaults defaults(file);
        EXPECT_EQ(defaults.value("a"), std::nullopt) << junk;
        ASSERT_TRUE(setValue(defaults, "b", true));
        EXPECT_EQ(Json::parse(contents(file)), (Json{{"b", true}})) << junk;
    }
}

// Whatever is found in place of the store reads as empty without blocking or eating the memory,
// and the first save keeps it beside the new file instead of destroying it.
TEST(JsonFileUserDefaultsTest, DamagedOrHostileFileReadsEmptyAndIsKeptAsideOnSave) {
    // This text is 41 bytes long. The oversized case appends maxFileBytes spaces to it, which is
    // why its kept copy must measure maxFileBytes + 41.
    const std::string anchor = R"({"hud.anchor": [12, 34], "other": "kept"})";
    const struct {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
        std::function<void(const std::filesystem::path&)> checkKept;
    } cases[] = {
        {"truncated JSON", [&](const auto& f) { std::ofstream(f) << anchor.substr(0, 20); },
         [&](const auto& aside) { EXPECT_EQ(contents(aside), anchor.substr(0, 20)); }},
        {"not an object", [](const auto& f) { std::ofstream(f) << "[1, 2]"; },
         [](const auto& aside) { EXPECT_EQ(contents(aside), "[1, 2]"); }},
        {"larger than a store",
         [&](const auto& f) { std::ofstream(f) << anchor << std::string(JsonFileUserDefaults::maxFileBytes, ' '); },
         [](const auto& aside) {
             // The copy kept aside keeps its full size; moving it aside does not cut it to the
             // limit.
             EXPECT_EQ(std::filesystem::file_size(aside), JsonFileUserDefaults::maxFileBytes + 41);
         }},
        {"deep nesting within the size", [](const auto& f) { std::ofstream(f) << std::string(3 << 20, '['); },
         [](const auto& aside) { EXPECT_EQ(std::filesystem::file_size(aside), 3U << 20); }},
        {"many tiny values",
         [](const auto& f) {
             // Each "[]," is three bytes, so 200,000 of them exceed 600,000 bytes. The text is
             // well-formed JSON, yet the test expects it to read as empty and be kept aside like
             // the damaged files.
             std::ofstream out(f);
             out << R"({"a":[)";
             for (int i = 0; i < 200000; ++i) out << "[],";
             out << "[]]}";
         },
         [](const auto& aside) { EXPECT_GT(std::filesystem::file_size(aside), 600000U); }},
        {"FIFO", [](const auto& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); },
         [](const auto& aside) { EXPECT_TRUE(std::filesystem::is_fifo(aside)); }},
        {"link to /dev/zero", [](const auto& f) { std::filesystem::create_symlink("/dev/zero", f); },
         [](const auto& aside) { EXPECT_EQ(std::filesystem::read_symlink(aside), "/dev/zero"); }},
        {"link to itself", [](const auto& f) { std::filesystem::create_symlink(f.filename(), f); },
         [](const auto& aside) { EXPECT_TRUE(std::filesystem::is_symlink(aside)); }},
        {"folder", [](const auto& f) { std::filesystem::create_directories(f / "x"); },
         [](const auto& aside) { EXPECT_TRUE(std::filesystem::exists(aside / "x")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh directory, so one case's .damaged copy cannot take the name the
        // next case expects.
        testing::TemporaryDirectory dir;
        const auto file = dir.path() / "defaults.json";
        c.make(file);
        JsonFileUserDefaults defaults(file);

        // Before the store opened without blocking, reading a FIFO waited for a writer forever:
        // the watchdog plays that writer, so such a fault fails here instead of hanging.
        std::atomic<bool> returned = false;
        std::atomic<bool> released = false;
        // Polls for up to 10 s, 500 times 20 ms. If the read has not returned by then, the
        // watchdog opens the file for writing to release a reader blocked on a FIFO, and records
        // that it had to.
        std::thread watchdog([&] {
            for (int i = 0; i < 500 && !returned; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (returned) return;
            released = true;
            // O_NONBLOCK makes this open fail at once when no reader holds a FIFO open, so the
            // watchdog cannot block as well; on other kinds of file it simply opens or fails.
            const int writer = ::open(file.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) ::close(writer);
        });
        EXPECT_EQ(defaults.value("hud.anchor"), std::nullopt);
        // Set before join, so the watchdog stops at its next check.
        returned = true;
        watchdog.join();
        EXPECT_FALSE(released) << "reading blocked";

        // The save must succeed even with a FIFO, a link or a folder in the way, moving that thing
        // aside rather than writing into it.
        ASSERT_TRUE(setValue(defaults, "b", true));
        EXPECT_EQ(Json::parse(contents(file)), (Json{{"b", true}}));
        // The kept copy sits beside the store, with .damaged appended to the full file name.
        auto aside = file;
        aside += ".damaged";
        c.checkKept(aside);
        EXPECT_EQ(defaults.value("b"), Json(true)) << "the new store reads back";
    }
}

TEST(JsonFileUserDefaultsTest, EveryDamagedFileIsKeptAndSoundFilesAreNot) {
    testing::TemporaryDirectory dir;
    const auto file = dir.path() / "defaults.json";
    JsonFileUserDefaults defaults(file);
    // One instance saves over two different damaged texts in turn. The second copy gets .damaged.2
    // because .damaged is taken, so no damaged file is overwritten.
    for (const char* junk : {"{\"first\"", "{\"second\""}) {
        std::ofstream(file, std::ios::trunc) << junk;
        ASSERT_TRUE(setValue(defaults, "b", true));
    }
    EXPECT_EQ(contents(dir.path() / "defaults.json.damaged"), "{\"first\"");
    EXPECT_EQ(contents(dir.path() / "defaults.json.damaged.2"), "{\"second\"");

    // A sound store, an empty file and a missing one are simply written.
    testing::TemporaryDirectory clean;
    const auto cleanFile = clean.path() / "defaults.json";
    JsonFileUserDefaults sound(cleanFile);
    ASSERT_TRUE(setValue(sound, "a", 1));
    ASSERT_TRUE(setValue(sound, "b", 2));
    // The store is truncated to an empty file. The next save writes over it instead of keeping it
    // aside, as the single entry left in the folder shows.
    std::ofstream(cleanFile, std::ios::trunc).close();
    ASSERT_TRUE(setValue(sound, "c", 3));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(clean.path()), {}), 1);
}

TEST(JsonFileUserDefaultsTest, FailedWriteReportsFalseAndKeepsNothingBehind) {
    testing::TemporaryDirectory dir;
    std::ofstream(dir.path() / "blocker") << "a file where a folder should be";
    // The parent path is a regular file, so the folder cannot be made and the save fails; the read
    // afterwards shows that nothing half-saved comes back.
    JsonFileUserDefaults defaults(dir.path() / "blocker" / "defaults.json");
    EXPECT_FALSE(setValue(defaults, "a", 1));
    EXPECT_EQ(defaults.value("a"), std::nullopt);
}

TEST(JsonFileUserDefaultsTest, ReaderNeverSeesAHalfWrittenFile) {
    testing::TemporaryDirectory dir;
    JsonFileUserDefaults writer(dir.path() / "defaults.json");
    // A value of 200,000 bytes makes each write long enough that a reader racing it would land
    // mid-write if the file were rewritten in place.
    ASSERT_TRUE(setValue(writer, "big", std::string(200000, 'a')));

    std::atomic<bool> done = false;
    std::atomic<int> reads = 0;
    std::atomic<int> torn = 0;
    std::thread reader([&] {
        while (!done) {
            // Parsing without exceptions lets a torn file show up as discarded or as lacking the
            // key.
            const Json json = Json::parse(contents(writer.file()), nullptr, false);
            if (json.is_discarded() || !json.contains("big")) ++torn;
            ++reads;
        }
    });
    for (int i = 0; i < 200; ++i) {
        // Each save changes both the length and the letter, so every save rewrites the whole
        // content.
        ASSERT_TRUE(setValue(writer, "big", std::string(200000 + i * 100, static_cast<char>('a' + i % 26))));
    }
    done = true;
    reader.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(torn.load(), 0);
    // Only the store itself remains, so no temporary written during the saves stayed behind.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        EXPECT_EQ(entry.path().filename(), "defaults.json") << "no temporary file is left behind";
    }
}

// A defaults file kept with the user's dotfiles is a link into them: the save replaces the file the
// link names, beside it, and leaves the link alone.
TEST(JsonFileUserDefaultsTest, ALinkToAFileIsWrittenThroughAndStays) {
    testing::TemporaryDirectory dir;
    const auto config = dir.path() / "config" / "halvorn";
    const auto dotfiles = dir.path() / "dotfiles";
    std::filesystem::create_directories(config);
    std::filesystem::create_directories(dotfiles);
    const auto target = dotfiles / "halvorn.json";
    std::ofstream(target) << R"({"kept": 1})";
    const auto link = config / "defaults.json";
    // The relative target resolves from the link's folder, config/halvorn, two levels up to dir,
    // then into dotfiles.
    std::filesystem::create_symlink("../../dotfiles/halvorn.json", link);

    JsonFileUserDefaults defaults(link);
    EXPECT_EQ(defaults.value("kept"), Json(1));
    ASSERT_TRUE(setValue(defaults, "b", true));
    // The link itself is unchanged, and its target holds the old key plus the new one.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::read_symlink(link), "../../dotfiles/halvorn.json");
    EXPECT_EQ(Json::parse(contents(target)), (Json{{"kept", 1}, {"b", true}}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(config), {}), 1) << "nothing left beside the link";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dotfiles), {}), 1) << "nor beside the target";

    // A link whose file is not there yet (a fresh checkout of the dotfiles) gets it made.
    std::filesystem::remove(target);
    ASSERT_TRUE(setValue(defaults, "c", 2));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(Json::parse(contents(target)), (Json{{"c", 2}}));
}

TEST(JsonFileUserDefaultsTest, RemovesLeftoversOfAKilledSaveOnlyWhenAskedAndOnlyThose) {
    testing::TemporaryDirectory dir;
    const auto config = dir.path() / "config";
    const auto dotfiles = dir.path() / "dotfiles";
    std::filesystem::create_directories(config);
    // A folder with a leftover-like name must survive removeLeftovers.
    std::filesystem::create_directories(dotfiles / ".halvorn.json.Dir123");
    std::ofstream(dotfiles / "halvorn.json") << "{}";
    // The link is absolute here, and leftovers are looked for both beside the link and beside its
    // target, each under its own file name.
    std::filesystem::create_symlink(dotfiles / "halvorn.json", config / "defaults.json");
    // A leftover is a dot, the file's own name, a dot and exactly six letters or digits, as
    // a1B2c3, ZZZZZZ and Qw34Er show.
    const std::vector<std::filesystem::path> leftovers = {
        config / ".defaults.json.a1B2c3", config / ".defaults.json.ZZZZZZ", dotfiles / ".halvorn.json.Qw34Er"};
    // Each of these differs from that pattern. They are a three-character suffix, an extra suffix,
    // a dash among the six, another base name, and the .damaged copy. Last comes the link's name
    // in the target's folder, which is not the target's name.
    const std::vector<std::filesystem::path> others = {
        config / ".defaults.json.abc",     config / ".defaults.json.a1B2c3.x", config / ".defaults.json.a1-2c3",
        config / ".other.json.a1B2c3",     config / "defaults.json.damaged",   dotfiles / ".defaults.json.q1W2e3",
        dotfiles / ".halvorn.json.Dir123",  // a folder, not a temporary file
    };
    for (const auto& path : leftovers) std::ofstream(path) << R"({"half":)";
    for (const auto& path : others) {
        // The existence check skips the folder, which was already made above.
        if (!std::filesystem::exists(path)) std::ofstream(path) << "x";
    }

    JsonFileUserDefaults defaults(config / "defaults.json");
    EXPECT_EQ(defaults.document(), Json::object());
    for (const auto& path : leftovers) EXPECT_TRUE(std::filesystem::exists(path)) << "a read removes nothing";
    // Leftovers go only on this explicit call, never on a read.
    defaults.removeLeftovers();
    for (const auto& path : leftovers) EXPECT_FALSE(std::filesystem::exists(path)) << path;
    for (const auto& path : others) EXPECT_TRUE(std::filesystem::exists(path)) << path;
}

TEST(JsonFileUserDefaultsTest, DefaultFileFollowsXdgConfigHome) {
    {
        ScopedEnvironment config("XDG_CONFIG_HOME", "/tmp/cfg");
        // An absolute XDG_CONFIG_HOME is used as given, with halvorn/defaults.json appended.
        EXPECT_EQ(JsonFileUserDefaults::defaultFile(), "/tmp/cfg/halvorn/defaults.json");
    }
    ScopedEnvironment home("HOME", "/tmp/home");
    // Unset, empty and relative values are all ignored, and the path falls back to HOME/.config.
    for (const std::optional<std::string>& ignored :
         {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("relative/path")}) {
        ScopedEnvironment config("XDG_CONFIG_HOME", ignored);
        EXPECT_EQ(JsonFileUserDefaults::defaultFile(), "/tmp/home/.config/halvorn/defaults.json");
    }
    // dataHome falls back the same way, to HOME/.local/share.
    ScopedEnvironment data("XDG_DATA_HOME", std::nullopt);
    EXPECT_EQ(xdg::dataHome(), "/tmp/home/.local/share");
}

}  // namespace
}  // namespace halvorn
