/*
 * Turns the store's token totals and budgets into the console's display strings and slider
 * figures. Each string comes from a translatable template in the "Console" context, and each count
 * is shortened by the shared compact token formatter.
 */
#include "ConsoleTexts.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

#include "model/StatusFigures.h"
#include "text/TokenFormatter.h"

namespace halvorn::ConsoleTexts {

namespace {

// Adds in double, so two large int64 counts cannot overflow before they are formatted.
double sum(int64_t a, int64_t b) { return static_cast<double>(a) + static_cast<double>(b); }

}  // namespace

int64_t cacheSharePercent(const TokenTotals& totals) { return StatusFigures::cacheHitPercent(totals); }

QString compactTokens(double value) { return QString::fromStdString(TokenFormatter::compact(value)); }

// The five-hour figure counts new input plus output only.
QString actualTokensLine(const QuotaSnapshot& snapshot) {
    const TokenTotals& t = snapshot.totals5h;
    return QCoreApplication::translate("Console", "5小时真实消耗：%1 Token")
        .arg(compactTokens(sum(t.inputTokens, t.outputTokens)));
}

QString breakdownLine(const QuotaSnapshot& snapshot) {
    const TokenTotals& t = snapshot.totals5h;
    return QCoreApplication::translate("Console", "新输入 %1 · 输出 %2 · 缓存命中 %3%")
        .arg(compactTokens(static_cast<double>(t.inputTokens)), compactTokens(static_cast<double>(t.outputTokens)),
             QString::number(cacheSharePercent(t)));
}

QString periodsLine(const QuotaSnapshot& snapshot) {
    return QCoreApplication::translate("Console", "今日累计：%1 · 近7天：%2")
        .arg(compactTokens(sum(snapshot.totalsToday.inputTokens, snapshot.totalsToday.outputTokens)),
             compactTokens(sum(snapshot.totals7d.inputTokens, snapshot.totals7d.outputTokens)));
}

// A window count below one falls back to the conversation's total. For example, 0 in the window
// and 4,200 overall shows 4,200 in compact form.
QString conversationTokens(const ConversationSummary& conversation) {
    const int64_t shown =
        conversation.actualTokens5h >= 1 ? conversation.actualTokens5h : conversation.totalActualTokens;
    return compactTokens(static_cast<double>(shown));
}

// Stored budgets are in tokens. For example, 1,500,000 gives 1.5, which the slider shows between
// its steps.
double budgetSliderValue(double customBudget5h) { return customBudget5h / 1000000; }

// Rounded to whole tokens. For example, 12 gives 12,000,000.
double budgetForSliderValue(double millions) { return std::round(millions * 1000000); }

}  // namespace halvorn::ConsoleTexts
