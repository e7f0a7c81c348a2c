/*
 * Tests the two text helpers: chooseInterfaceLanguage picks the interface language from a
 * LocaleEnvironment, and fillTemplate fills numbered %N placeholders. The locale comes from the
 * first non-empty value of LC_ALL, LC_MESSAGES and LANG. No locale, or a C or POSIX one, keeps the
 * source language, a Chinese language code keeps it too, and any other language gives English. A
 * non-empty LANGUAGE list overrides that choice through its first non-empty entry, but only when a
 * locale other than C is set.
 */
#include <gtest/gtest.h>

#include "text/InterfaceLanguage.h"
#include "text/TranslatableText.h"

namespace halvorn {
namespace {

TEST(InterfaceLanguageTest, LocaleVariablesChooseTheLanguage) {
    constexpr auto source = InterfaceLanguage::source;
    constexpr auto english = InterfaceLanguage::english;
    // Only the language code counts: zha_CN gives English even though it starts with zh, and the
    // region, encoding and modifier parts never change the result.
    const struct {
        const char* name;
        LocaleEnvironment environment;
        InterfaceLanguage expected;
    } cases[] = {
        {"nothing set", {}, source},
        {"C", {.lang = "C"}, source},
        {"C.UTF-8", {.lang = "C.UTF-8"}, source},
        {"POSIX", {.lang = "POSIX"}, source},
        {"empty LANG", {.lang = ""}, source},
        {"American English", {.lang = "en_US.UTF-8"}, english},
        {"German", {.lang = "de_DE.UTF-8"}, english},
        {"bare language", {.lang = "fr"}, english},
        {"modifier", {.lang = "de_DE@euro"}, english},
        {"simplified Chinese", {.lang = "zh_CN.UTF-8"}, source},
        {"traditional Chinese", {.lang = "zh_TW.UTF-8"}, source},
        {"bare Chinese", {.lang = "zh"}, source},
        {"not Chinese, only starting like it", {.lang = "zha_CN"}, english},
        {"LC_ALL before LANG", {.lcAll = "zh_CN.UTF-8", .lang = "en_US.UTF-8"}, source},
        {"LC_ALL=C before LANG", {.lcAll = "C", .lang = "en_US.UTF-8"}, source},
        {"LC_MESSAGES before LANG", {.lcMessages = "en_GB.UTF-8", .lang = "zh_CN.UTF-8"}, english},
        {"LC_ALL before LC_MESSAGES", {.lcAll = "en_US.UTF-8", .lcMessages = "zh_CN.UTF-8"}, english},
        {"empty LC_ALL is unset", {.lcAll = "", .lang = "en_US.UTF-8"}, english},
        {"LANGUAGE refines", {.lang = "en_US.UTF-8", .language = "zh_CN"}, source},
        {"LANGUAGE to English", {.lang = "zh_CN.UTF-8", .language = "en_GB:zh_CN"}, english},
        {"LANGUAGE's first entry decides", {.lang = "en_US.UTF-8", .language = "zh_TW:en"}, source},
        {"LANGUAGE's empty entries skipped", {.lang = "en_US.UTF-8", .language = "::zh"}, source},
        {"empty LANGUAGE ignored", {.lang = "zh_CN.UTF-8", .language = ""}, source},
        {"LANGUAGE ignored under C", {.lang = "C.UTF-8", .language = "en"}, source},
        {"LANGUAGE ignored when nothing set", {.language = "en"}, source},
    };
    for (const auto& c : cases) EXPECT_EQ(chooseInterfaceLanguage(c.environment), c.expected) << c.name;
}

TEST(InterfaceLanguageTest, TemplatesTakeTheirArgumentsInAnyOrder) {
    // %N takes the Nth argument, counting from one. A % that is not followed by the number of a
    // given argument stays as written. Filled-in text is not scanned again, so an argument holding
    // %2 comes out as it is.
    const struct {
        const char* pattern;
        std::initializer_list<std::string_view> arguments;
        const char* expected;
    } cases[] = {
        {"约 %1 后开始恢复", {"2h 5m"}, "约 2h 5m 后开始恢复"},
        {"%2 · %1%", {"19", "left"}, "left · 19%"},
        {"%1%1", {"a"}, "aa"},
        {"100% · %3", {"a"}, "100% · %3"},  // an argument not given stays as written
        {"%", {"a"}, "%"},
        {"%1", {"%2"}, "%2"},  // an argument is not read as a template again
    };
    for (const auto& c : cases) EXPECT_EQ(fillTemplate(c.pattern, c.arguments), c.expected) << c.pattern;
}

}  // namespace
}  // namespace halvorn
