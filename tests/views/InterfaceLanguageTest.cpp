/*
 * Checks that installInterfaceTranslation chooses the built translation from the locale
 * environment and that the console and popover then show the expected texts. screenTexts() builds
 * a fresh fixture store, opens a console and a popover on it and reads labels by object name.
 * Translators stay on the application after a case, so removeTranslations() runs after each one.
 * The source texts are Chinese: the cases expect English after installing for en_US and de_DE, and
 * the Chinese texts for zh_CN, C and an empty environment.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QTranslator>

#include "InterfaceTranslation.h"
#include "components/GlidingSegmentedControl.h"
#include "components/TextLine.h"
#include "console/ManagerWindowView.h"
#include "popover/CalibrationBadge.h"
#include "popover/StatusPopoverView.h"
#include "views/popover/PopoverFixture.h"

namespace halvorn {
namespace {

// Folders searched for translation files, taken from the build definition.
const std::vector<std::filesystem::path> builtTranslations{HALVORN_TRANSLATIONS_BUILD_FOLDER};

// What the console and the popover show, in the language the translator installed gives.
struct ScreenTexts {
    QStringList tabTitles;
    QString appsTitle;
    QString tokensCaption;
    QString calibrationBadge;
    QStringList scopes;
    // The defaulted comparison checks every field, so a case fails on any single text; PrintTo
    // gives gtest a readable dump of all of them.
    bool operator==(const ScreenTexts&) const = default;
};

void PrintTo(const ScreenTexts& texts, std::ostream* out) {
    *out << texts.tabTitles.join(QStringLiteral(", ")).toStdString() << " | " << texts.appsTitle.toStdString() << " | "
         << texts.tokensCaption.toStdString() << " | " << texts.calibrationBadge.toStdString() << " | "
         << texts.scopes.join(QStringLiteral(", ")).toStdString();
}

ScreenTexts screenTexts() {
    testing::PopoverFixture fixture;
    fixture.build();
    fixture.refresh();
    ScreenTexts texts;
    ManagerWindowView console(*fixture.store, [] {});
    // A button missing under its object name reads as "<missing>", so a renamed object shows up as
    // a mismatch rather than a crash.
    for (const char* tab : {"tab-overview", "tab-appearance", "tab-appsAndResources", "tab-quota"}) {
        const auto* button = console.findChild<QAbstractButton*>(QString::fromLatin1(tab));
        texts.tabTitles << (button ? button->text() : QStringLiteral("<missing>"));
    }
    StatusPopoverView popover(*fixture.store, [] {});
    const auto line = [&popover](const char* name) {
        const auto* found = popover.findChild<TextLine*>(QString::fromLatin1(name));
        return found ? found->text() : QStringLiteral("<missing>");
    };
    texts.appsTitle = line("appsTitle");
    texts.tokensCaption = line("tokensCaption");
    // Takes the first CalibrationBadge found in the popover, whatever its object name.
    texts.calibrationBadge = popover.findChild<CalibrationBadge*>()->text();
    texts.scopes = popover.findChild<GlidingSegmentedControl*>(QStringLiteral("scopeControl"))->items();
    return texts;
}

// Removes the translators a case installed, so that the next starts from the source texts.
void removeTranslations() {
    // findChildren finds only translators parented to the application object; each is uninstalled
    // before it is deleted.
    for (QTranslator* translator : QCoreApplication::instance()->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

TEST(InterfaceLanguageTest, ScreensFollowTheLocale) {
    const ScreenTexts english{{QStringLiteral("Overview"), QStringLiteral("Icon & Look"),
                               QStringLiteral("Apps & System"), QStringLiteral("Quota & Sync")},
                              QStringLiteral("Running apps"),
                              QStringLiteral("Actual tokens (5h)"),
                              QStringLiteral("Pro estimate"),
                              {QStringLiteral("5h"), QStringLiteral("Today"), QStringLiteral("7d")}};
    const ScreenTexts chinese{{QStringLiteral("总控与预览"), QStringLiteral("图标与外观"),
                               QStringLiteral("应用栏与资源"), QStringLiteral("额度与校准")},
                              QStringLiteral("正在运行的应用"),
                              QStringLiteral("真实 Token (5h)"),
                              QStringLiteral("Pro 估算"),
                              {QStringLiteral("5小时"), QStringLiteral("今日"), QStringLiteral("7天")}};
    // `expected` refers to one of the two tables above, so one table serves several locales.
    const struct {
        const char* name;
        LocaleEnvironment environment;
        bool translated;
        const ScreenTexts& expected;
    } cases[] = {
        {"en_US", {.lang = "en_US.UTF-8"}, true, english},
        {"de_DE", {.lcAll = "de_DE.UTF-8"}, true, english},
        {"zh_CN", {.lang = "zh_CN.UTF-8"}, false, chinese},
        {"C", {.lang = "C"}, false, chinese},
        {"unset", {}, false, chinese},
    };
    for (const auto& c : cases) {
        // `c.name` labels each failure, since all cases run in one test.
        EXPECT_EQ(installInterfaceTranslation(c.environment, builtTranslations), c.translated) << c.name;
        EXPECT_EQ(screenTexts(), c.expected) << c.name;
        removeTranslations();
    }
}

// Without the file the program still runs, in the source language.
TEST(InterfaceLanguageTest, MissingTranslationKeepsTheSourceTexts) {
    // Neither folder, one nonexistent and one empty path, yields a file, so the call returns false
    // and the first tab keeps its Chinese source title.
    EXPECT_FALSE(installInterfaceTranslation({.lang = "en_US.UTF-8"}, {"/nonexistent", ""}));
    EXPECT_EQ(screenTexts().tabTitles.first(), QStringLiteral("总控与预览"));
    removeTranslations();
}

}  // namespace
}  // namespace halvorn
