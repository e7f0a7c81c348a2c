#pragma once

#include <span>
#include <string>
#include <variant>

#include "HeadlessDump.h"
#include "report/ReportFormat.h"
#include "report/UsageReport.h"

namespace halvorn {

struct ReportOptions {
    ReportKind kind = ReportKind::daily;
    ReportRange range;
    ReportFormat format = ReportFormat::table;

    bool operator==(const ReportOptions&) const = default;
};

// `--report daily|monthly|conversations [--since YYYY-MM-DD] [--until YYYY-MM-DD]
// [--format table|json|csv]`, each option also as "--name=value"; other arguments are left to the
// command line's own check. A bad kind, date or format, a missing value or a range that ends
// before it starts gives the one line to print on standard error.
std::variant<ReportOptions, std::string> parseReportOptions(std::span<char* const> arguments);

// Reads every transcript once, keeping only sums per five minutes of each (so all history costs
// little memory), and prints the report. Returns 0 once it is printed, 1 when standard output
// could not take it.
int runReport(const ReportOptions& options, const HeadlessDumpEnvironment& environment);

}  // namespace halvorn
