#pragma once

#include <string>
#include <vector>

#include <QFont>
#include <QString>

#include "TabularDigits.h"

// The status image's four text styles, and measuring text the way it is drawn: one image point
// is one logical pixel, so sizes are taken at 72 dpi.
namespace halvorn::StatusTypography {

QFont quotaTextFont();       // 11.5, medium
QFont inlineResourceFont();  // 11, medium
QFont stackedCpuFont();      // 8.5, semibold
QFont stackedMemoryFont();   // 8.5, medium

constexpr double quotaTextAlpha = 1.0;
constexpr double inlineResourceAlpha = 0.88;
constexpr double stackedCpuAlpha = 0.9;
constexpr double stackedMemoryAlpha = 0.68;

// A line as it is set, with tabular digits (TabularDigits.h) measured at the image's resolution.
using TextRun = TabularDigits::Run;
std::vector<TextRun> setLine(const std::string& text, const QFont& font);

// The width of the line as set.
double textWidth(const std::string& text, const QFont& font);
// The height of the text's layout box: one line of the font.
double textHeight(const QFont& font);

}  // namespace halvorn::StatusTypography
