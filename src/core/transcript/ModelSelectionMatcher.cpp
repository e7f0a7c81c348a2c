#include "ModelSelectionMatcher.h"

#include <cstdint>
#include <vector>

#include <unicode/unistr.h>

namespace halvorn {

namespace {

// How the expression's parts decide, read off its backtracking order:
// - "Model Selection", the optional quote, "\s+from" and "\s+to" are deterministic: a quote
//   cannot start "\s", and a word cannot start inside a space run, so each run is taken whole.
// - The first ".+?" (the old model) starts after the whole space run that follows "from" and
//   grows within one line; it ends at the first "to" (one that is preceded and followed by
//   space) whose continuation succeeds. Only when that fails does the space run give back
//   characters, which can add only a "to" right after the run ("from   to X").
// - What follows a "to" depends on that "to" alone: the capture starts after the space run
//   after it (or, failing that, inside the run, latest start first) and ends at the first
//   closing alternative in its line.
// So every "to" is judged once and every start of a switch once, each in a single forward walk.

constexpr std::u16string_view kStart = u"Model Selection";
constexpr std::u16string_view kFrom = u"from";
constexpr std::u16string_view kTo = u"to";
constexpr std::u16string_view kCloseTag = u"</USER_SETTINGS_CHANGE>";

// What "." does not match.
bool isLineTerminator(char16_t c) { return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029; }

// "\s": the White_Space property.
bool isSpace(char16_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

struct Capture {
    size_t begin;
    size_t end;
};

class Matcher {
public:
    explicit Matcher(std::u16string_view text) : s_(text), n_(text.size()) {}

    std::optional<Capture> firstMatch() {
        for (size_t p = s_.find(kStart); p != std::u16string_view::npos; p = s_.find(kStart, p + kStart.size())) {
            if (auto capture = matchAt(p)) return capture;
        }
        return std::nullopt;
    }

private:
    // The first position at or after a query where a predicate holds (or the end), remembered as
    // an interval in which it does not hold, so queries that move forward, or step back a little,
    // walk every character about once.
    struct NextCache {
        size_t from = 1;
        size_t to = 0;  // empty
    };

    template <typename Holds>
    size_t next(NextCache& cache, size_t i, Holds holds) const {
        if (cache.from <= i && i <= cache.to) return cache.to;
        size_t x = i;
        const bool joins = cache.from <= cache.to && i < cache.from;
        const size_t limit = joins ? cache.from : n_;
        while (x < limit && !holds(x)) ++x;
        if (x == limit && joins) x = cache.to;
        cache = {i, x};
        return x;
    }

    bool at(size_t i, std::u16string_view word) const { return i <= n_ && s_.substr(i).starts_with(word); }
    bool spaceAt(size_t i) const { return i < n_ && isSpace(s_[i]); }
    bool terminatorAt(size_t i) const { return i < n_ && isLineTerminator(s_[i]); }
    size_t spaceRunEnd(size_t i) const {
        while (spaceAt(i)) ++i;
        return i;
    }

    // "$" without options: the very end, or before one line terminator (or CR LF) that ends the text.
    bool endAnchor(size_t x) const {
        if (x == n_) return true;
        if (x + 1 == n_) return isLineTerminator(s_[x]) && !(s_[x] == u'\n' && x > 0 && s_[x - 1] == u'\r');
        return x + 2 == n_ && s_[x] == u'\r' && s_[x + 1] == u'\n';
    }

    // The closing group: a period followed by space, "$" or "<"; the closing tag; a line feed; "$".
    bool closesAt(size_t x) const {
        if (x < n_ && s_[x] == u'.' && (spaceAt(x + 1) || endAnchor(x + 1) || (x + 1 < n_ && s_[x + 1] == u'<'))) {
            return true;
        }
        if (x < n_ && s_[x] == u'<') return at(x, kCloseTag);
        return (x < n_ && s_[x] == u'\n') || endAnchor(x);
    }

    // The first x >= i where the capture must stop: it closes there, or cannot go on.
    size_t nextStop(NextCache& cache, size_t i) const {
        return next(cache, i, [this](size_t x) { return closesAt(x) || terminatorAt(x); });
    }

    // The capture of the expression's rest, "\s+(.+?)(closing)", after the "to" at t; absent when
    // it fails whatever came before.
    std::optional<Capture> afterTo(NextCache& cache, size_t t) const {
        const size_t g = t + kTo.size();
        if (!spaceAt(g)) return std::nullopt;
        const size_t runEnd = spaceRunEnd(g);
        for (size_t c = runEnd; c > g; --c) {
            if (c == n_ || terminatorAt(c)) continue;
            const size_t stop = nextStop(cache, c + 1);
            if (closesAt(stop)) return Capture{c, stop};
        }
        return std::nullopt;
    }

    struct GoodTo {
        size_t t;
        size_t runStart;  // where the space run before it starts
        Capture capture;
    };

    // The first "to" at t >= from whose rest succeeds and whose preceding space run starts at or
    // before `lineEnd`, the first line terminator after the old model's start. Calls come with
    // `from` never decreasing.
    std::optional<Capture> firstGoodTo(size_t from, size_t lineEnd) {
        while (front_ < good_.size() && good_[front_].t < from) ++front_;
        if (scan_ < from) scan_ = from;
        for (;;) {
            if (front_ < good_.size()) {
                const GoodTo& to = good_[front_];
                return to.runStart <= lineEnd ? std::optional<Capture>(to.capture) : std::nullopt;
            }
            // A "to" after a non-space beyond the line end cannot have its run start within it.
            for (;; ++scan_) {
                if (scan_ + kTo.size() > n_) return std::nullopt;
                if (s_[scan_] == u't' && s_[scan_ + 1] == u'o' && scan_ > 0 && isSpace(s_[scan_ - 1])) break;
                if (scan_ > lineEnd && !isSpace(s_[scan_])) {
                    ++scan_;
                    return std::nullopt;
                }
            }
            const size_t t = scan_++;
            if (auto capture = afterTo(forwardStops_, t)) {
                size_t runStart = t - 1;
                while (runStart > 0 && isSpace(s_[runStart - 1])) --runStart;
                good_.push_back({t, runStart, *capture});
            }
        }
    }

    std::optional<Capture> matchAt(size_t p) {
        size_t i = p + kStart.size();
        if (i < n_ && (s_[i] == u'`' || s_[i] == u'\'' || s_[i] == u'"')) ++i;
        if (!spaceAt(i)) return std::nullopt;
        i = spaceRunEnd(i);
        if (!at(i, kFrom)) return std::nullopt;
        const size_t f = i + kFrom.size();
        if (!spaceAt(f)) return std::nullopt;
        const size_t a = spaceRunEnd(f);  // the old model's start when the run is taken whole

        if (a < n_ && !terminatorAt(a)) {
            const size_t lineEnd = next(terminators_, a, [this](size_t x) { return terminatorAt(x); });
            if (auto capture = firstGoodTo(a + 2, lineEnd)) return capture;
        }
        // The run gives back characters: the old model may then be part of the run, followed by
        // a "to" right after it; it needs one character of the run that is not a line terminator,
        // leaving at least one for each "\s+".
        if (a - f >= 3 && at(a, kTo)) {
            for (size_t start = f + 1; start + 2 <= a; ++start) {
                if (terminatorAt(start)) continue;
                return afterTo(givenBackStops_, a);
            }
        }
        return std::nullopt;
    }

    std::u16string_view s_;
    size_t n_;
    NextCache terminators_;
    NextCache forwardStops_;
    NextCache givenBackStops_;
    std::vector<GoodTo> good_;
    size_t front_ = 0;
    size_t scan_ = 0;
};

}  // namespace

std::optional<std::string> modelSelectionCapture(std::string_view source) {
    if (source.size() > static_cast<size_t>(INT32_MAX)) return std::nullopt;  // beyond what ICU converts
    const icu::UnicodeString text =
        icu::UnicodeString::fromUTF8(icu::StringPiece(source.data(), static_cast<int32_t>(source.size())));
    const std::u16string_view view(text.getBuffer(), static_cast<size_t>(text.length()));
    const auto capture = Matcher(view).firstMatch();
    if (!capture) return std::nullopt;
    std::string out;
    text.tempSubStringBetween(static_cast<int32_t>(capture->begin), static_cast<int32_t>(capture->end))
        .toUTF8String(out);
    return out;
}

}  // namespace halvorn
