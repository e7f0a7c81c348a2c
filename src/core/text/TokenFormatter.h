#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/Instant.h"

// The text forms in which surfaces show numbers, durations, ages and model names. Pure functions,
// safe from any thread, independent of the process locale.
namespace halvorn::TokenFormatter {

std::string compact(double value);                    // 999, 1.2K, 123K, 12.3M, 2.50B
std::string compactInt(int64_t value);                // compact of the value as a double
std::string memoryGB(uint64_t bytes);                 // 16.0G
std::string duration(std::optional<double> seconds);  // —, < 1m, 45m, 2h 5m
std::string relativeTime(Instant then, Instant now);  // 刚刚, 5分钟前, 3小时前, 昨天, 3天前
std::string humanizeModelName(std::string_view raw);  // Gemini 3 Pro (High) -> Gemini 3

}  // namespace halvorn::TokenFormatter
