/*
 * Feeds percent sequences to one fresh QuotaAlertTracker per case and compares a transcript of the
 * alerts it returns. The table pins down the rules: thresholds are strictly below 20 and 10, the
 * first reading raises only its lowest level, a level re-arms only 5 points above it, and a
 * recovery needs 50% after an alert.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "alerts/QuotaAlertTracker.h"

namespace halvorn {
namespace {

// Feeds the percents in turn and writes what each gave ("-" for nothing). A negative percent
// stands for over quota, shown as 0 %.
std::string fed(const std::vector<int>& percents) {
    QuotaAlertTracker tracker;
    std::string heard;
    for (int percent : percents) {
        // A negative percent is fed as 0 with the over-quota flag set, so it counts as used up.
        const auto alert = tracker.update(percent < 0 ? 0 : percent, percent < 0);
        heard += std::to_string(percent) + ":";
        if (!alert) {
            heard += "- ";
            continue;
        }
        switch (*alert) {
            case QuotaAlert::below20: heard += "20 "; break;
            case QuotaAlert::below10: heard += "10 "; break;
            case QuotaAlert::usedUp: heard += "out "; break;
            case QuotaAlert::recovered: heard += "back "; break;
        }
    }
    // For example, {25, 19} gives "25:- 19:20 ": nothing at 25, then the below-20 alert at 19.
    return heard;
}

TEST(QuotaAlertTrackerTest, EachCrossingSpeaksOnce) {
    const struct {
        const char* what;
        std::vector<int> percents;
        const char* heard;
    } cases[] = {
        {"down and back", {25, 19, 15, 9, 0, 30, 55}, "25:- 19:20 15:- 9:10 0:out 30:- 55:back "},
        {"no repeat without re-arming", {25, 19, 21, 19, 24, 19}, "25:- 19:20 21:- 19:- 24:- 19:- "},
        {"re-armed 5 points above", {25, 19, 25, 19}, "25:- 19:20 25:- 19:20 "},
        {"20 % is not below 20 %", {21, 20, 10, 50}, "21:- 20:- 10:20 50:back "},
        {"start-up low: one alert", {15}, "15:20 "},
        {"start-up at 19 then wobbling", {19, 21, 19}, "19:20 21:- 19:- "},
        {"start-up very low: the lowest level only", {5, 3}, "5:10 3:- "},
        {"start-up used up", {0, 2}, "0:out 2:- "},
        {"start-up over quota", {-1, 0}, "-1:out 0:- "},
        {"start-up high: nothing, not even a recovery", {80, 60}, "80:- 60:- "},
        {"a jump speaks for the lowest threshold", {60, 5, 12, 16, 8}, "60:- 5:10 12:- 16:- 8:10 "},
        {"used up re-armed at 5 %", {9, 0, 4, 0, 5, 0}, "9:10 0:out 4:- 0:- 5:- 0:out "},
        {"over quota counts as used up", {30, -1, 0, 10}, "30:- -1:out 0:- 10:- "},
        {"recovery once, then the cycle again", {19, 55, 60, 19, 50}, "19:20 55:back 60:- 19:20 50:back "},
        {"recovery needs 50 %", {19, 49, 50}, "19:20 49:- 50:back "},
    };
    // Comparing whole transcripts also checks the silent steps. An alert fired at the wrong
    // reading would fail even if the same alerts appeared overall.
    for (const auto& c : cases) EXPECT_EQ(fed(c.percents), c.heard) << c.what;
}

}  // namespace
}  // namespace halvorn
