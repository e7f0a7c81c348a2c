#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "UsageReport.h"
#include "text/TranslatableText.h"

namespace halvorn {

enum class ReportFormat { table, json, csv };

std::optional<ReportKind> reportKindNamed(std::string_view name);
std::optional<ReportFormat> reportFormatNamed(std::string_view name);

// What the report prints, ending in a line break:
// - table: aligned columns for a person (wide characters take two columns), numbers grouped in
//   thousands, the total last, times in the local zone;
// - json: one document with sorted keys, instants in UTC as the JSON report writes them;
// - csv: RFC 4180 (a header row, CRLF line ends, quoted where a field needs it), the total last
//   with "total" for its period.
// `budget` is the five-hour budget the shares are of. `localized` turns the table's headers and
// its total's label into the reader's language; the machine formats keep their fixed keys.
std::string formatPeriodReport(const PeriodReport& report, ReportKind kind, ReportFormat format,
                               const ReportRange& range, double budget, Translate localized = untranslated);
std::string formatConversationReport(const std::vector<ConversationRow>& rows, ReportFormat format,
                                     const ReportRange& range, Translate localized = untranslated);

}  // namespace halvorn
