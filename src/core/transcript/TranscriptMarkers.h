#pragma once

#include <string_view>

namespace halvorn {

// A transcript line is worth decoding only when it holds one of these byte sequences (a key or a
// value written with its quotes). Fixed for the life of the program.
inline constexpr std::string_view inputTokensMarker = "\"input_tokens\"";
inline constexpr std::string_view outputTokensMarker = "\"output_tokens\"";
inline constexpr std::string_view userInputMarker = "\"USER_INPUT\"";

// What a forward search found: the first line feed or the first start of a whole marker.
struct MarkerHit {
    const char* position;  // `end` when neither occurs
    bool isMarker;
};

// One pass over [begin, end) looking for a line feed and the three markers at once, so that the
// large lines that carry none are skipped at close to memory speed. Reads nothing outside the
// range; a marker must lie wholly inside it.
MarkerHit findLineFeedOrMarker(const char* begin, const char* end);

// The implementations of that search, for tests and measurements; the one above uses the fastest
// the processor runs, unless a measurement picked another with useMarkerSearch (false when the
// processor cannot run it).
enum class MarkerSearch { scalar, sse2, avx2, avx512 };
bool markerSearchSupported(MarkerSearch search);
MarkerSearch bestMarkerSearch();
bool useMarkerSearch(MarkerSearch search);
MarkerHit findLineFeedOrMarker(MarkerSearch search, const char* begin, const char* end);

// True when `bytes` holds any of the three markers (line feeds inside are passed over).
bool containsMarker(std::string_view bytes);

}  // namespace halvorn
