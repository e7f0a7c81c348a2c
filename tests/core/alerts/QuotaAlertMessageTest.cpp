/*
 * Checks the title and body that quotaAlertMessage builds for each alert kind from a snapshot, and
 * that every text, including the pace phrase it embeds, passes through the translator it is given.
 */
#include <gtest/gtest.h>

#include "alerts/QuotaAlertMessage.h"

namespace halvorn {
namespace {

TEST(QuotaAlertMessageTest, TitlesAndBodiesOfEachAlert) {
    QuotaSnapshot low = QuotaSnapshot::empty();
    // A ratio of 0.186 appears as 19%, rounded. A pace of 4800 s appears as 1h 20m.
    low.remainingRatio = 0.186;
    QuotaSnapshot spent = QuotaSnapshot::empty();
    spent.remainingRatio = 0;
    spent.isOverQuota = true;
    // 7500 s until recovery is written as 2h 5m.
    spent.nextRecoveryInSeconds = 7500;
    QuotaSnapshot fading = spent;
    // Without a recovery time, the used-up body falls back to a fixed text.
    fading.nextRecoveryInSeconds.reset();
    QuotaSnapshot back = QuotaSnapshot::empty();
    back.remainingRatio = 0.55;
    const struct {
        QuotaAlert alert;
        const QuotaSnapshot& snapshot;
        std::optional<double> secondsUntilLimit;
        QuotaAlertMessage message;
    } cases[] = {
        {QuotaAlert::below20, low, 4800, {"额度低于 20%", "剩余 19% · 按当前速度约 1h 20m 后用尽"}},
        {QuotaAlert::below10, low, std::nullopt, {"额度低于 10%", "剩余 19% · 按当前速度 5 小时内不会用尽"}},
        {QuotaAlert::usedUp, spent, 0, {"额度已用尽", "约 2h 5m 后开始恢复"}},
        {QuotaAlert::usedUp, fading, 0, {"额度已用尽", "额度会随时间逐步恢复"}},
        {QuotaAlert::recovered, back, std::nullopt, {"额度已恢复", "剩余 55% · 按当前速度 5 小时内不会用尽"}},
    };
    for (const auto& c : cases) {
        QuotaSnapshot snapshot = c.snapshot;
        // A missing secondsUntilLimit chooses the body's other pace phrase, as in the below10 and
        // recovered cases.
        snapshot.secondsUntilLimit = c.secondsUntilLimit;
        const QuotaAlertMessage message = quotaAlertMessage(c.alert, snapshot);
        EXPECT_EQ(message.title, c.message.title);
        EXPECT_EQ(message.body, c.message.body);
    }
}

// Every text, the ones it takes from the pace included, goes through the translator given, and
// the figures fill the translated templates.
TEST(QuotaAlertMessageTest, TextsGoThroughTheTranslator) {
    const Translate bracketed = [](const char* source) { return "<" + std::string(source) + ">"; };
    QuotaSnapshot low = QuotaSnapshot::empty();
    low.remainingRatio = 0.186;
    low.secondsUntilLimit = 4800;
    const QuotaAlertMessage message = quotaAlertMessage(QuotaAlert::below20, low, bracketed);
    EXPECT_EQ(message.title, "<额度低于 20%>");
    // The nested brackets show that the pace phrase is translated on its own and then filled into
    // the translated body template.
    EXPECT_EQ(message.body, "<剩余 19% · <按当前速度约 1h 20m 后用尽>>");
    QuotaSnapshot spent = QuotaSnapshot::empty();
    spent.isOverQuota = true;
    spent.nextRecoveryInSeconds = 7500;
    EXPECT_EQ(quotaAlertMessage(QuotaAlert::usedUp, spent, bracketed).body, "<约 2h 5m 后开始恢复>");
}

}  // namespace
}  // namespace halvorn
