#include "ConsoleTexts.h"

#include <algorithm>
#include <cmath>

#include "model/StatusFigures.h"
#include "text/TokenFormatter.h"

namespace halvorn::ConsoleTexts {

namespace {

double sum(int64_t a, int64_t b) { return static_cast<double>(a) + static_cast<double>(b); }

}  // namespace

int64_t cacheSharePercent(const TokenTotals& totals) { return StatusFigures::cacheHitPercent(totals); }

QString compactTokens(double value) { return QString::fromStdString(TokenFormatter::compact(value)); }

QString actualTokensLine(const QuotaSnapshot& snapshot) {
    const TokenTotals& t = snapshot.totals5h;
    return QStringLiteral("5小时真实消耗：") + compactTokens(sum(t.inputTokens, t.outputTokens)) +
           QStringLiteral(" Token");
}

QString breakdownLine(const QuotaSnapshot& snapshot) {
    const TokenTotals& t = snapshot.totals5h;
    return QStringLiteral("新输入 ") + compactTokens(static_cast<double>(t.inputTokens)) + QStringLiteral(" · 输出 ") +
           compactTokens(static_cast<double>(t.outputTokens)) + QStringLiteral(" · 缓存命中 ") +
           QString::number(cacheSharePercent(t)) + QStringLiteral("%");
}

QString periodsLine(const QuotaSnapshot& snapshot) {
    return QStringLiteral("今日累计：") +
           compactTokens(sum(snapshot.totalsToday.inputTokens, snapshot.totalsToday.outputTokens)) +
           QStringLiteral(" · 近7天：") +
           compactTokens(sum(snapshot.totals7d.inputTokens, snapshot.totals7d.outputTokens));
}

QString conversationTokens(const ConversationSummary& conversation) {
    const int64_t shown =
        conversation.actualTokens5h >= 1 ? conversation.actualTokens5h : conversation.totalActualTokens;
    return compactTokens(static_cast<double>(shown));
}

double budgetSliderValue(double customBudget5h) { return customBudget5h / 1000000; }

double budgetForSliderValue(double millions) { return std::round(millions * 1000000); }

}  // namespace halvorn::ConsoleTexts
