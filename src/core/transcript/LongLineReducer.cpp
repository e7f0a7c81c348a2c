/*
 * Streams one long JSON line through a byte-by-byte validator and keeps only the first top-level
 * value of each key in kKeptKeys, then rebuilds them as a short JSON object. feed drives step,
 * which hands each byte to the reader of the open token (string, number or literal), or otherwise
 * to the structural state in expect_. containers_ tracks the open objects and arrays. A kept value
 * collects in keptValue_ up to keptLimit_ and moves into fields_ when its token ends. finish
 * builds the small line from fields_, and only does so once feed has consumed one complete object.
 */
#include "LongLineReducer.h"

#include <array>

#include <simdjson.h>

namespace halvorn {

namespace {

// The keys the line parser reads, in the order the small line writes them.
constexpr std::array<std::string_view, 8> kKeptKeys = {
    "step_index", "type", "status", "created_at", "input_tokens", "cache_read_tokens", "output_tokens", "content",
};
// Index of "content" in kKeptKeys; its value's limit is the content window rather than
// kOtherStringBytes.
constexpr int kContent = 7;
// Length of "cache_read_tokens", the longest kept key; appendKept lets a key grow one byte past
// this, so an overlong key never equals a kept one.
constexpr size_t kLongestKey = 17;
// Limit on the decoded bytes kept for each kept string other than content.
constexpr size_t kOtherStringBytes = 4096;
// The in-memory decoder's nesting limit.
constexpr size_t kMaxDepth = 1024;
// A number longer than this is not kept to be checked: the line counts as unreadable.
constexpr size_t kLongestNumber = 65536;

// The four JSON whitespace bytes; any other byte between tokens has to be structure or the start
// of a value.
bool isWhitespace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

int hexValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The number grammar: the next state after `c`, or -1 when `c` does not continue the number.
int numberStep(int state, unsigned char c) {
    // States: 0 start, 1 after '-', 2 a leading zero, 3 integer digits, 4 after '.', 5 fraction
    // digits, 6 after 'e', 7 after the exponent sign, 8 exponent digits. For "-0.5e+3": 0 to 1 to
    // 2 to 4 to 5 to 6 to 7 to 8.
    const bool digit = isDigit(c);
    const bool exponent = c == 'e' || c == 'E';
    switch (state) {
        // A leading zero goes to state 2, which takes no more digits, so in "01" the number ends
        // after the 0 and the 1 then fails as structure.
        case 0: return c == '-' ? 1 : c == '0' ? 2 : digit ? 3 : -1;
        case 1: return c == '0' ? 2 : digit ? 3 : -1;
        case 2: return c == '.' ? 4 : exponent ? 6 : -1;
        case 3: return digit ? 3 : c == '.' ? 4 : exponent ? 6 : -1;
        case 4: return digit ? 5 : -1;
        case 5: return digit ? 5 : exponent ? 6 : -1;
        case 6: return c == '+' || c == '-' ? 7 : digit ? 8 : -1;
        case 7:
        case 8: return digit ? 8 : -1;
        default: return -1;
    }
}

// The number may end only after a digit; "1." and "1e" stop in states 4 and 6, and finishNumber
// refuses them.
bool numberComplete(int state) { return state == 2 || state == 3 || state == 5 || state == 8; }

std::string jsonString(std::string_view bytes) {
    std::string out = "\"";
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20) {
            constexpr char hex[] = "0123456789abcdef";
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += ch;
        }
    }
    out += '"';
    return out;
}

}  // namespace

// fields_ starts with one empty slot per kept key; a filled slot means that key's first value was
// read.
LongLineReducer::LongLineReducer(size_t contentWindowBytes)
    : contentWindowBytes_(contentWindowBytes), fields_(kKeptKeys.size()) {}

bool LongLineReducer::feed(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        // Checked before each byte, so an error stops the scan at once; after a failure every
        // later call returns false.
        if (failed_) return false;
        // Inside a string, a run of plain ASCII needs no state machine: most of a long line.
        if (token_ == Token::string && escape_ == 0 && utf8Remaining_ == 0 && !expectLowSurrogate_) {
            size_t j = i;
            while (j < bytes.size()) {
                const auto c = static_cast<unsigned char>(bytes[j]);
                // Quote, backslash, control and non-ASCII bytes need step's checks, so the fast
                // run stops before them.
                if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
                ++j;
            }
            if (j > i) {
                appendPlain(bytes.substr(i, j - i));
                i = j;
                continue;
            }
        }
        if (!step(static_cast<unsigned char>(bytes[i]))) failed_ = true;
        ++i;
    }
    return !failed_;
}

void LongLineReducer::appendPlain(std::string_view ascii) {
    // Keys and values that are not kept go through appendKept, which caps or drops them; only a
    // kept value's run is cut here.
    if (tokenIsKey_ || keptField_ < 0) return appendKept(ascii);
    if (keptFull_) return;
    // Any cut of ASCII falls between characters: keep what fits.
    const size_t room = keptLimit_ - keptValue_.size();
    keptValue_.append(ascii.substr(0, room));
    // E.g. with room 3 and a run of 5 bytes, 3 are kept and the window is marked full, so the rest
    // of this string is dropped.
    if (ascii.size() > room) keptFull_ = true;
}

std::optional<std::string> LongLineReducer::finish() {
    // expect_ becomes end only when the top-level object has closed. A line that is cut short or
    // has an open token is therefore refused.
    if (failed_ || token_ != Token::none || expect_ != Expect::end) return std::nullopt;
    std::string line = "{";
    for (size_t i = 0; i < kKeptKeys.size(); ++i) {
        if (!fields_[i]) continue;
        // A comma goes before every field except the first. Keys come out in kKeptKeys order
        // whatever their input order, so {"type":"x","step_index":3} gives
        // {"step_index":3,"type":"x"}.
        if (line.size() > 1) line += ',';
        line += '"';
        line += kKeptKeys[i];
        line += "\":";
        line += *fields_[i];
    }
    line += '}';
    return line;
}

void LongLineReducer::appendKept(std::string_view bytes) {
    const bool toKey = tokenIsKey_;
    // Keys are kept only at depth 1 and values only while a kept field is open; everything else is
    // validated and dropped.
    if (toKey ? containers_.size() != 1 : keptField_ < 0) return;
    std::string& target = toKey ? key_ : keptValue_;
    const size_t limit = toKey ? kLongestKey + 1 : keptLimit_;
    if (keptFull_ && !toKey) return;
    // A value piece that would overflow marks the window full and is dropped whole, so a
    // multi-byte character or an escape is never split.
    if (target.size() + bytes.size() > limit) {
        // A key too long to be kept is cut past the longest one, so it matches none.
        if (toKey) {
            // E.g. a 30-byte key is cut to 18 bytes; no kept key is that long, so it matches none.
            target.resize(limit);
        } else {
            keptFull_ = true;
        }
        return;
    }
    target.append(bytes);
}

bool LongLineReducer::appendCodePoint(uint32_t cp) {
    char bytes[4];
    size_t n = 0;
    if (cp < 0x80) {
        bytes[n++] = static_cast<char>(cp);
    } else if (cp < 0x800) {
        bytes[n++] = static_cast<char>(0xC0 | (cp >> 6));
        bytes[n++] = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        bytes[n++] = static_cast<char>(0xE0 | (cp >> 12));
        bytes[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        bytes[n++] = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        bytes[n++] = static_cast<char>(0xF0 | (cp >> 18));
        bytes[n++] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        bytes[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        bytes[n++] = static_cast<char>(0x80 | (cp & 0x3F));
    }
    appendKept(std::string_view(bytes, n));
    return true;
}

bool LongLineReducer::afterValue() {
    token_ = Token::none;
    // At depth 0 only the end of the line may follow; inside a container a comma or its close may
    // follow.
    expect_ = containers_.empty() ? Expect::end : Expect::commaOrEnd;
    return true;
}

bool LongLineReducer::startValue(unsigned char c) {
    const bool kept = keptField_ >= 0;
    if (containers_.empty() && c != '{') return false;  // only an object is a readable line
    switch (c) {
        case '{':
        case '[':
            // Lines nested deeper than the limit fail here, as they would in memory.
            if (containers_.size() >= kMaxDepth) return false;
            // A kept key whose value is a container keeps the placeholder and stops being read, so
            // no nested value is ever kept.
            if (kept) {
                fields_[static_cast<size_t>(keptField_)] = "[]";  // of the wrong type, as the original
                keptField_ = -1;
            }
            containers_.push_back(c == '{');
            expect_ = c == '{' ? Expect::keyOrEnd : Expect::valueOrEnd;
            return true;
        case '"':
            token_ = Token::string;
            tokenIsKey_ = false;
            // Each string value starts with an empty window, even when it is not kept.
            keptValue_.clear();
            keptFull_ = false;
            return true;
        case 't':
        case 'f':
        case 'n':
            token_ = Token::literal;
            // literal_ views a string literal, so it stays valid; its first letter is already
            // matched.
            literal_ = c == 't' ? "true" : c == 'f' ? "false" : "null";
            literalRead_ = 1;
            return true;
        default:
            if (c != '-' && !isDigit(c)) return false;
            token_ = Token::number;
            // The first byte sets the state: 1 for '-', 2 for '0', 3 for any other digit.
            numberState_ = numberStep(0, c);
            numberText_.assign(1, static_cast<char>(c));
            numberLong_ = false;
            return true;
    }
}

bool LongLineReducer::finishNumber() {
    if (!numberComplete(numberState_) || numberLong_) return false;
    // Short plain numbers are always in range; others are checked by the decoder itself.
    if (numberText_.size() >= 16 || numberText_.find_first_of("eE") != std::string::npos) {
        // One parser per thread, reused for every number checked.
        thread_local simdjson::dom::parser parser;
        simdjson::dom::element element;
        // get returns an error code; any error makes the whole line unreadable.
        if (parser.parse(simdjson::padded_string(numberText_)).get(element)) return false;
    }
    // A kept number keeps its exact text, not a reformatted value.
    if (keptField_ >= 0) {
        fields_[static_cast<size_t>(keptField_)] = numberText_;
        keptField_ = -1;
    }
    return afterValue();
}

bool LongLineReducer::stringByte(unsigned char c) {
    if (escape_ == 1) {
        escape_ = 0;
        if (c == 'u') {
            escape_ = 2;
            unicode_ = 0;
            return true;
        }
        if (expectLowSurrogate_) return false;
        char decoded = 0;
        switch (c) {
            case '"': decoded = '"'; break;
            case '\\': decoded = '\\'; break;
            case '/': decoded = '/'; break;
            case 'b': decoded = '\b'; break;
            case 'f': decoded = '\f'; break;
            case 'n': decoded = '\n'; break;
            case 'r': decoded = '\r'; break;
            case 't': decoded = '\t'; break;
            default: return false;
        }
        appendKept(std::string_view(&decoded, 1));
        return true;
    }
    if (escape_ >= 2) {
        const int digit = hexValue(c);
        if (digit < 0) return false;
        unicode_ = unicode_ * 16 + static_cast<uint32_t>(digit);
        if (++escape_ < 6) return true;
        escape_ = 0;
        if (expectLowSurrogate_) {
            if (unicode_ < 0xDC00 || unicode_ > 0xDFFF) return false;
            expectLowSurrogate_ = false;
            return appendCodePoint(0x10000 + ((highSurrogate_ - 0xD800) << 10) + (unicode_ - 0xDC00));
        }
        if (unicode_ >= 0xD800 && unicode_ <= 0xDBFF) {
            highSurrogate_ = unicode_;
            expectLowSurrogate_ = true;
            return true;
        }
        // A low surrogate without a high one is refused.
        if (unicode_ >= 0xDC00 && unicode_ <= 0xDFFF) return false;
        return appendCodePoint(unicode_);
    }
    if (utf8Remaining_ > 0) {
        // The lead byte may narrow the first continuation byte's range. Later ones fall back to
        // 0x80..0xBF, and the character is kept only once complete.
        if (c < utf8Low_ || c > utf8High_) return false;
        utf8Low_ = 0x80;
        utf8High_ = 0xBF;
        pendingChar_ += static_cast<char>(c);
        if (--utf8Remaining_ == 0) appendKept(pendingChar_);
        return true;
    }
    // A high surrogate must be followed at once by an escape.
    if (expectLowSurrogate_ && c != '\\') return false;
    if (c == '\\') {
        escape_ = 1;
        return true;
    }
    if (c == '"') {
        if (tokenIsKey_) {
            // A key's closing quote leads to the colon, and key_ keeps the key's text for the
            // colon step.
            token_ = Token::none;
            tokenIsKey_ = false;
            expect_ = Expect::colon;
            return true;
        }
        if (keptField_ >= 0) {
            // The request of a cut content is taken to run to the cut, so the title still comes
            // from the start of the request.
            if (keptField_ == kContent && keptFull_) {
                constexpr std::string_view open = "<USER_REQUEST>", close = "</USER_REQUEST>";
                const size_t at = keptValue_.find(open);
                if (at != std::string::npos && keptValue_.find(close, at + open.size()) == std::string::npos) {
                    keptValue_ += close;
                }
            }
            fields_[static_cast<size_t>(keptField_)] = jsonString(keptValue_);
            keptField_ = -1;
            // Swapping with an empty string frees the window's memory, which clear alone would not
            // do.
            std::string().swap(keptValue_);
        }
        return afterValue();
    }
    // Raw control bytes are not allowed in JSON strings.
    if (c < 0x20) return false;
    if (c < 0x80) {
        const char plain = static_cast<char>(c);
        appendKept(std::string_view(&plain, 1));
        return true;
    }
    // The first byte of a multi-byte character: how many follow and the range of the next one
    // (which rules out overlong forms, surrogates and code points beyond U+10FFFF).
    pendingChar_.assign(1, static_cast<char>(c));
    // Other lead bytes (continuation bytes, 0xC0, 0xC1, 0xF5 and up) are refused. After 0xE0 the
    // next byte must be 0xA0..0xBF, and after 0xED it must be 0x80..0x9F.
    if (c >= 0xC2 && c <= 0xDF) {
        utf8Remaining_ = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
        utf8Remaining_ = 2;
        if (c == 0xE0) utf8Low_ = 0xA0;
        if (c == 0xED) utf8High_ = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        utf8Remaining_ = 3;
        if (c == 0xF0) utf8Low_ = 0x90;
        if (c == 0xF4) utf8High_ = 0x8F;
    } else {
        return false;
    }
    return true;
}

bool LongLineReducer::step(unsigned char c) {
    switch (token_) {
        case Token::string: return stringByte(c);
        case Token::literal:
            // Each byte must be the literal's next letter; "tru" followed by 'e' completes true.
            if (c != static_cast<unsigned char>(literal_[literalRead_])) return false;
            if (++literalRead_ < literal_.size()) return true;
            if (keptField_ >= 0) {
                fields_[static_cast<size_t>(keptField_)] = std::string(literal_);
                keptField_ = -1;
            }
            return afterValue();
        case Token::number: {
            const int next = numberStep(numberState_, c);
            if (next >= 0) {
                numberState_ = next;
                // Past kLongestNumber the grammar is still followed, but the text stops growing
                // and finishNumber refuses the line.
                if (numberText_.size() < kLongestNumber) {
                    numberText_ += static_cast<char>(c);
                } else {
                    numberLong_ = true;
                }
                return true;
            }
            // A number has no closing byte, so the byte that ends it is read as structure in the
            // same call: in 12, the comma ends the number and then acts as the separator.
            if (!finishNumber()) return false;
            break;  // `c` follows the number: read it as structure
        }
        case Token::none: break;
    }

    // Whitespace is skipped only between tokens; the token branches above have already taken bytes
    // inside a token.
    if (isWhitespace(c)) return true;
    switch (expect_) {
        case Expect::value: return startValue(c);
        case Expect::valueOrEnd:
            if (c != ']') return startValue(c);
            containers_.pop_back();
            return afterValue();
        case Expect::keyOrEnd:
            if (c == '}') {
                containers_.pop_back();
                return afterValue();
            }
            // Otherwise an object's first entry must start with a key, as after a comma.
            [[fallthrough]];
        case Expect::key:
            if (c != '"') return false;
            token_ = Token::string;
            tokenIsKey_ = true;  // kept only for the line's own object (appendKept)
            key_.clear();
            return true;
        case Expect::colon:
            if (c != ':') return false;
            expect_ = Expect::value;
            // Only keys of the line's own object select a field, so nested keys never do.
            if (containers_.size() == 1) {
                for (size_t i = 0; i < kKeptKeys.size(); ++i) {
                    // The first value of a key is the one read; later ones are ignored.
                    if (key_ == kKeptKeys[i] && !fields_[i]) {
                        keptField_ = static_cast<int>(i);
                        // This value's window is contentWindowBytes_ for content and
                        // kOtherStringBytes for the rest.
                        keptLimit_ = static_cast<int>(i) == kContent ? contentWindowBytes_ : kOtherStringBytes;
                    }
                }
            }
            return true;
        case Expect::commaOrEnd:
            if (c == ',') {
                // After a comma an object expects a key and an array a value, so a trailing comma
                // as in [1,] sends ']' to startValue, which fails.
                expect_ = containers_.back() ? Expect::key : Expect::value;
                return true;
            }
            // The close must match the innermost open container.
            if (c != (containers_.back() ? '}' : ']')) return false;
            containers_.pop_back();
            return afterValue();
        // Anything but whitespace after the top-level object makes the line unreadable.
        case Expect::end: return false;
    }
    return false;
}

}  // namespace halvorn
