#include <gtest/gtest.h>

#include <string>

#include "json/BoundedJson.h"
#include "json/SettingsDocument.h"

namespace halvorn {
namespace {

std::string repeat(std::string_view piece, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

TEST(BoundedJsonTest, RefusesTextBeyondTheLimitsBeforeBuildingATree) {
    const JsonLimits limits{.maxDepth = 3, .maxValues = 5};
    const struct {
        std::string text;
        bool parsed;
    } cases[] = {
        {R"({"a":[1,{"b":2}]})", true},
        {"[[[[]]]]", false},                    // four levels
        {"[1,2,3,4,5]", false},                 // six values
        {R"(["[[[[,,,,,,", "]]]:::"])", true},  // brackets and commas inside strings do not count
        {R"(["\"[[[[[[[["])", true},            // nor after an escaped quote
        {"{\"a\":", false},                     // not JSON
        {"", false},
        {std::string("{}\0 x", 5), false},  // the parser alone stops at the NUL and accepts "{}"
    };
    for (const auto& c : cases) EXPECT_EQ(parseBoundedJson(c.text, limits).has_value(), c.parsed) << c.text;
}

// A settings document of brackets once took about 70 bytes of memory per byte of text.
TEST(BoundedJsonTest, SettingsDocumentOfDeepNestingIsRefused) {
    for (const std::string& document :
         {std::string(3 << 20, '['), "{\"a\":" + repeat("[", 100) + repeat("]", 100) + "}",
          "[" + repeat("[],", 300000) + "[]]"}) {
        EXPECT_EQ(decodeSettingsDocument(document), std::nullopt) << document.substr(0, 20);
    }
    EXPECT_TRUE(decodeSettingsDocument(encodeSettingsDocument(QuotaSettings{})).has_value());
}

}  // namespace
}  // namespace halvorn
