#pragma once

#include <cstdint>

#include <QString>

#include "model/ConversationSummary.h"
#include "model/QuotaSnapshot.h"
#include "model/TokenTotals.h"

// The console's texts and slider figures, worked out from the store's values.
namespace halvorn::ConsoleTexts {

// Cache reads over new input plus cache reads, as a whole percent (halves away from zero); 0
// when that sum is below one token.
int64_t cacheSharePercent(const TokenTotals& totals);

QString actualTokensLine(const QuotaSnapshot& snapshot);  // "5小时真实消耗：1.2K Token"
QString breakdownLine(const QuotaSnapshot& snapshot);     // "新输入 900 · 输出 300 · 缓存命中 40%"
QString periodsLine(const QuotaSnapshot& snapshot);       // "今日累计：2K · 近7天：9K"

// The figure a recent conversation row shows: its tokens in the window, or its total when it had
// none there.
QString conversationTokens(const ConversationSummary& conversation);

// The budget slider works in whole millions of tokens, 1...250; a stored budget between steps
// (1.5 M) sits between them.
inline constexpr double budgetSliderMinimum = 1;
inline constexpr double budgetSliderMaximum = 250;
double budgetSliderValue(double customBudget5h);
double budgetForSliderValue(double millions);
QString compactTokens(double value);

}  // namespace halvorn::ConsoleTexts
