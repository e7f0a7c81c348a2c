#include "TranscriptMarkers.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define HALVORN_MARKERS_X86 1
#endif

namespace halvorn {

namespace {

// `p` points at a double quote inside [p, end).
inline bool markerAt(const char* p, const char* end) {
    const auto available = static_cast<size_t>(end - p);
    if (available < userInputMarker.size()) return false;
    std::string_view marker;
    switch (p[1]) {
        case 'i': marker = inputTokensMarker; break;
        case 'o': marker = outputTokensMarker; break;
        case 'U': marker = userInputMarker; break;
        default: return false;
    }
    return available >= marker.size() && std::memcmp(p, marker.data(), marker.size()) == 0;
}

MarkerHit findScalar(const char* p, const char* end) {
    for (; p < end; ++p) {
        if (*p == '\n') return {p, false};
        if (*p == '"' && markerAt(p, end)) return {p, true};
    }
    return {end, false};
}

#if HALVORN_MARKERS_X86

// A marker starts with a quote followed by i, o or U. The vector loops flag every line feed and
// every such pair in one pass; the few flagged pairs that are not whole markers are rejected by
// markerAt. The letters are recognised with one table lookup on the low four bits: 5 -> U,
// 9 -> i, F -> o; every other entry holds a byte whose low bits differ from its index, so it
// matches nothing, and bytes of 0x80 and above look up zero and match nothing either.
#define HALVORN_LETTER_TABLE 1, 1, 1, 1, 1, 'U', 1, 1, 1, 'i', 1, 1, 1, 1, 1, 'o'

__attribute__((target("avx512bw,avx512f"))) MarkerHit findAvx512(const char* p, const char* end) {
    const __m512i lineFeed = _mm512_set1_epi8('\n');
    const __m512i quote = _mm512_set1_epi8('"');
    const __m512i lowBits = _mm512_set1_epi8(0x0F);
    alignas(64) static constexpr char kLetters[64] = {HALVORN_LETTER_TABLE, HALVORN_LETTER_TABLE, HALVORN_LETTER_TABLE,
                                                      HALVORN_LETTER_TABLE};
    const __m512i letters = _mm512_load_si512(kLetters);
    constexpr std::ptrdiff_t kBlock = 64;
    while (end - p > kBlock) {  // the second load reaches one byte past the block
        const __m512i first = _mm512_loadu_si512(p);
        const __m512i second = _mm512_loadu_si512(p + 1);
        const __mmask64 letter =
            _mm512_cmpeq_epi8_mask(_mm512_shuffle_epi8(letters, _mm512_and_si512(second, lowBits)), second);
        uint64_t mask = (_mm512_cmpeq_epi8_mask(first, quote) & letter) | _mm512_cmpeq_epi8_mask(first, lineFeed);
        while (mask != 0) {
            const char* at = p + __builtin_ctzll(mask);
            if (*at == '\n') return {at, false};
            if (markerAt(at, end)) return {at, true};
            mask &= mask - 1;
        }
        p += kBlock;
    }
    return findScalar(p, end);
}

// Bit i set: byte i of the 32 at `at` is a line feed or starts a quote-letter pair.
__attribute__((target("avx2"))) inline uint64_t avx2Flags(const char* at) {
    const __m256i lineFeed = _mm256_set1_epi8('\n');
    const __m256i quote = _mm256_set1_epi8('"');
    const __m256i lowBits = _mm256_set1_epi8(0x0F);
    const __m256i letters = _mm256_setr_epi8(HALVORN_LETTER_TABLE, HALVORN_LETTER_TABLE);
    const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1));
    const __m256i letter = _mm256_cmpeq_epi8(_mm256_shuffle_epi8(letters, _mm256_and_si256(second, lowBits)), second);
    const __m256i hits =
        _mm256_or_si256(_mm256_and_si256(_mm256_cmpeq_epi8(first, quote), letter), _mm256_cmpeq_epi8(first, lineFeed));
    return static_cast<uint32_t>(_mm256_movemask_epi8(hits));
}

__attribute__((target("avx2"))) MarkerHit findAvx2(const char* p, const char* end) {
    constexpr std::ptrdiff_t kBlock = 64;
    while (end - p > kBlock) {
        uint64_t mask = avx2Flags(p) | avx2Flags(p + 32) << 32;
        while (mask != 0) {
            const char* at = p + __builtin_ctzll(mask);
            if (*at == '\n') return {at, false};
            if (markerAt(at, end)) return {at, true};
            mask &= mask - 1;
        }
        p += kBlock;
    }
    return findScalar(p, end);
}

#undef HALVORN_LETTER_TABLE

MarkerHit findSse2(const char* p, const char* end) {
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i letterI = _mm_set1_epi8('i');
    const __m128i letterO = _mm_set1_epi8('o');
    const __m128i letterU = _mm_set1_epi8('U');
    constexpr std::ptrdiff_t kBlock = 16;
    while (end - p > kBlock) {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
        const __m128i letter =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(second, letterI), _mm_cmpeq_epi8(second, letterO)),
                         _mm_cmpeq_epi8(second, letterU));
        const __m128i hits =
            _mm_or_si128(_mm_and_si128(_mm_cmpeq_epi8(first, quote), letter), _mm_cmpeq_epi8(first, lineFeed));
        auto mask = static_cast<uint32_t>(_mm_movemask_epi8(hits));
        while (mask != 0) {
            const char* at = p + __builtin_ctz(mask);
            if (*at == '\n') return {at, false};
            if (markerAt(at, end)) return {at, true};
            mask &= mask - 1;
        }
        p += kBlock;
    }
    return findScalar(p, end);
}

#endif

}  // namespace

bool markerSearchSupported(MarkerSearch search) {
#if HALVORN_MARKERS_X86
    __builtin_cpu_init();
    switch (search) {
        case MarkerSearch::scalar:
        case MarkerSearch::sse2: return true;
        case MarkerSearch::avx2: return __builtin_cpu_supports("avx2");
        case MarkerSearch::avx512: return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    }
    return false;
#else
    return search == MarkerSearch::scalar;
#endif
}

namespace {

MarkerSearch fastestSupported() {
    for (const MarkerSearch search : {MarkerSearch::avx512, MarkerSearch::avx2, MarkerSearch::sse2}) {
        if (markerSearchSupported(search)) return search;
    }
    return MarkerSearch::scalar;
}

// Decided on first use, so no static initialisation order matters; replaced only by measurements.
std::atomic<MarkerSearch>& chosenSearch() {
    static std::atomic<MarkerSearch> chosen{fastestSupported()};
    return chosen;
}

}  // namespace

MarkerSearch bestMarkerSearch() { return chosenSearch().load(std::memory_order_relaxed); }

bool useMarkerSearch(MarkerSearch search) {
    if (!markerSearchSupported(search)) return false;
    chosenSearch().store(search, std::memory_order_relaxed);
    return true;
}

MarkerHit findLineFeedOrMarker(MarkerSearch search, const char* begin, const char* end) {
    switch (search) {
#if HALVORN_MARKERS_X86
        case MarkerSearch::avx512: return findAvx512(begin, end);
        case MarkerSearch::avx2: return findAvx2(begin, end);
        case MarkerSearch::sse2: return findSse2(begin, end);
#endif
        default: return findScalar(begin, end);
    }
}

MarkerHit findLineFeedOrMarker(const char* begin, const char* end) {
    return findLineFeedOrMarker(bestMarkerSearch(), begin, end);
}

bool containsMarker(std::string_view bytes) {
    const char* p = bytes.data();
    const char* end = p + bytes.size();
    while (p < end) {
        const MarkerHit hit = findLineFeedOrMarker(p, end);
        if (hit.isMarker) return true;
        p = hit.position + 1;
    }
    return false;
}

}  // namespace halvorn
