// Writes the input as the defaults file and goes through what the program does with it: read the
// settings document, decode it, save a key. Checks that a sound store keeps every value on save,
// that a damaged one is kept aside byte for byte, that the depth- and size-bounded reader agrees
// with the unbounded parser within its limits, and that a decoded settings document survives
// encoding and decoding again unchanged.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "json/BoundedJson.h"
#include "json/SettingsDocument.h"
#include "xdg/JsonFileUserDefaults.h"

namespace {

using Json = nlohmann::json;

// One folder per process, on tmpfs when there is one (every save flushes to disk), removed at exit.
class Scratch {
public:
    Scratch() {
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::string pattern = (base / "halvorn-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        root_ = pattern;
    }
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    std::filesystem::path file() const { return root_ / "defaults.json"; }
    std::filesystem::path aside() const { return root_ / "defaults.json.damaged"; }
    void clear() const {
        std::error_code ignored;
        std::filesystem::remove(file(), ignored);
        std::filesystem::remove(aside(), ignored);
    }

private:
    std::filesystem::path root_;
};

std::string contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void check(bool condition) {
    if (!condition) std::abort();
}

size_t depthOf(const Json& value) {
    if (!value.is_structured()) return 0;
    size_t deepest = 0;
    for (const auto& element : value) deepest = std::max(deepest, depthOf(element));
    return deepest + 1;
}

size_t valuesIn(const Json& value) {
    size_t count = 1;
    if (value.is_structured()) {
        for (const auto& element : value) count += valuesIn(element);
    }
    return count;
}

void checkSettingsDocument(std::string_view text) {
    const auto decoded = halvorn::decodeSettingsDocument(text);
    if (!decoded) return;
    const auto again = halvorn::decodeSettingsDocument(halvorn::encodeSettingsDocument(*decoded));
    check(again.has_value() && *again == *decoded);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Scratch scratch;
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    // Within the limits the bounded reader gives what the parser gives.
    const auto bounded = halvorn::parseBoundedJson(input);
    const Json unbounded = Json::parse(input.begin(), input.end(), nullptr, false);
    if (bounded) check(!unbounded.is_discarded() && *bounded == unbounded);
    const halvorn::JsonLimits limits;
    // The pass before parsing counts at most three marks per value: an opening bracket, a comma, a colon.
    // (The parser reads a NUL byte as the end of the text; the bounded reader refuses the text.)
    if (!unbounded.is_discarded() && input.find('\0') == std::string_view::npos &&
        depthOf(unbounded) <= limits.maxDepth && valuesIn(unbounded) * 3 + 1 <= limits.maxValues) {
        check(bounded.has_value());
    }
    checkSettingsDocument(input);

    scratch.clear();
    {
        std::ofstream out(scratch.file(), std::ios::binary);
        out.write(input.data(), static_cast<std::streamsize>(input.size()));
        check(static_cast<bool>(out));
    }
    halvorn::JsonFileUserDefaults defaults(scratch.file());
    const auto document = defaults.string(halvorn::settingsDefaultsKey);
    if (document) checkSettingsDocument(*document);
    (void)halvorn::settingsOrDefaults(document);

    Json changed = defaults.document();
    changed["fuzz.key"] = 1;
    check(defaults.replaceDocument(changed));
    const Json saved = Json::parse(contents(scratch.file()));
    const bool blank = input.find_first_not_of(" \t\r\n") == std::string_view::npos;
    if (blank || (bounded && bounded->is_object())) {
        Json expected = blank ? Json::object() : *bounded;
        expected["fuzz.key"] = 1;
        // Invalid UTF-8 in a kept string is written replaced; compare what survives the writing.
        check(saved == Json::parse(expected.dump(-1, ' ', false, Json::error_handler_t::replace)));
        check(!std::filesystem::exists(scratch.aside()));
    } else {
        check(saved == Json{{"fuzz.key", 1}});
        check(contents(scratch.aside()) == input);
    }
    return 0;
}
