#include "TranscriptReader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "LongLineReducer.h"
#include "TranscriptMarkers.h"

namespace halvorn {

namespace {

// Bytes kept from the end of a long line's previous chunk, so a marker cut by the chunk boundary
// is still seen whole: one less than the longest marker.
constexpr size_t kMarkerOverlap = outputTokensMarker.size() - 1;

ssize_t readAt(int fd, char* into, size_t count, uint64_t offset) {
    ssize_t n = 0;
    do {
        n = ::pread(fd, into, count, static_cast<off_t>(offset));
    } while (n < 0 && errno == EINTR);
    return n;
}

const char* findLineFeed(const char* from, const char* end) {
    return static_cast<const char*>(std::memchr(from, '\n', static_cast<size_t>(end - from)));
}

}  // namespace

TranscriptReader::TranscriptReader(size_t chunkBytes) : chunkBytes_(std::max<size_t>(chunkBytes, 64)) {}

void TranscriptReader::readIncrementalBytes(int fd, CachedTranscript& state, TranscriptLineParser& parser,
                                            Instant foldBefore) {
    if (!buffer_) {
        try {
            buffer_ = std::make_unique_for_overwrite<char[]>(2 * chunkBytes_ + TranscriptLineParser::paddingBytes);
        } catch (...) {
            return;  // out of memory: nothing consumed, tried again on a later scan
        }
    }
    char* const buffer = buffer_.get();

    // The line being read starts at file offset `lineStart`. Normally the buffer holds it from
    // its first byte on; a line longer than a chunk is "detached": only its last few bytes are
    // kept, and whether a marker was already seen in it.
    uint64_t lineStart = state.lastByteOffset;
    uint64_t readOffset = state.lastByteOffset;
    size_t held = 0;
    bool detached = false;
    bool detachedHasMarker = false;

    // A read shorter than asked met the end of the file: what is written after it is read on a
    // later scan, as the file's size (or a watch) will tell.
    for (bool more = true; more;) {
        const ssize_t n = readAt(fd, buffer + held, chunkBytes_, readOffset);
        if (n <= 0) break;  // the end, or a failure: what was consumed so far stays consumed
        more = static_cast<size_t>(n) == chunkBytes_;
        bytesRead_ += static_cast<uint64_t>(n);
        readOffset += static_cast<uint64_t>(n);
        held += static_cast<size_t>(n);
        const char* const begin = buffer;
        const char* const end = buffer + held;
        const uint64_t bufferOffset = readOffset - held;  // file offset of buffer[0]
        const char* p = begin;

        if (detached) {
            const char* lineFeed = nullptr;
            if (detachedHasMarker) {
                lineFeed = findLineFeed(p, end);
            } else {
                const MarkerHit hit = findLineFeedOrMarker(p, end);
                if (hit.isMarker) {
                    detachedHasMarker = true;
                    lineFeed = findLineFeed(hit.position, end);
                } else if (hit.position != end) {
                    lineFeed = hit.position;
                }
            }
            if (!lineFeed) {
                const size_t keep = detachedHasMarker ? 0 : std::min(held, kMarkerOverlap);
                std::memmove(buffer, end - keep, keep);
                held = keep;
                continue;
            }
            const uint64_t lineEnd = bufferOffset + static_cast<uint64_t>(lineFeed - begin);
            if (detachedHasMarker && !decodeLongLine(fd, lineStart, lineEnd, state, parser)) break;
            lineStart = lineEnd + 1;
            detached = false;
            p = lineFeed + 1;
        }

        const char* lineBegin = p;
        bool tailHasMarker = false;
        while (p < end) {
            const MarkerHit hit = findLineFeedOrMarker(p, end);
            if (hit.position == end) break;
            if (!hit.isMarker) {
                lineBegin = p = hit.position + 1;
                continue;
            }
            const char* lineFeed = findLineFeed(hit.position, end);
            if (!lineFeed) {
                tailHasMarker = true;
                break;
            }
            parser.parseMarkedLine(std::string_view(lineBegin, static_cast<size_t>(lineFeed - lineBegin)), state);
            lineBegin = p = lineFeed + 1;
        }
        lineStart = bufferOffset + static_cast<uint64_t>(lineBegin - begin);
        foldStepsBefore(foldBefore, state.steps, state.foldedSteps);

        // The incomplete last line moves to the front and is scanned again once more of it is in.
        const auto tail = static_cast<size_t>(end - lineBegin);
        if (tail <= chunkBytes_) {
            std::memmove(buffer, lineBegin, tail);
            held = tail;
        } else {
            detached = true;
            detachedHasMarker = tailHasMarker;
            const size_t keep = tailHasMarker ? 0 : kMarkerOverlap;
            std::memmove(buffer, end - keep, keep);
            held = keep;
        }
    }
    state.lastByteOffset = lineStart;
}

bool TranscriptReader::decodeLongLine(int fd, uint64_t begin, uint64_t end, CachedTranscript& state,
                                      TranscriptLineParser& parser) {
    const uint64_t length = end - begin;
    if (length > maxDecodedLineBytes) return streamLongLine(fd, begin, end, state, parser);
    try {
        longLine_.resize(static_cast<size_t>(length) + TranscriptLineParser::paddingBytes);
    } catch (...) {
        return false;  // out of memory: left unconsumed for a later scan
    }
    size_t got = 0;
    while (got < length) {
        const ssize_t n = readAt(fd, longLine_.data() + got, static_cast<size_t>(length) - got, begin + got);
        if (n <= 0) return false;  // left unconsumed, to be read again on a later scan
        got += static_cast<size_t>(n);
    }
    bytesRead_ += length;
    parser.parseMarkedLine(std::string_view(longLine_.data(), static_cast<size_t>(length)), state);
    std::vector<char>().swap(longLine_);  // rare and large: not worth keeping
    return true;
}

bool TranscriptReader::streamLongLine(int fd, uint64_t begin, uint64_t end, CachedTranscript& state,
                                      TranscriptLineParser& parser) {
    constexpr size_t kPieceBytes = size_t{256} << 10;
    std::unique_ptr<char[]> piece;
    std::optional<std::string> small;
    try {
        piece = std::make_unique_for_overwrite<char[]>(kPieceBytes);
        LongLineReducer reducer;
        for (uint64_t offset = begin; offset < end;) {
            const ssize_t n =
                readAt(fd, piece.get(), static_cast<size_t>(std::min<uint64_t>(kPieceBytes, end - offset)), offset);
            if (n <= 0) return false;  // left unconsumed, to be read again on a later scan
            bytesRead_ += static_cast<uint64_t>(n);
            offset += static_cast<uint64_t>(n);
            // An unreadable line is consumed like any line that does not fit; the rest is not read.
            if (!reducer.feed(std::string_view(piece.get(), static_cast<size_t>(n)))) return true;
        }
        small = reducer.finish();
    } catch (...) {
        return false;  // out of memory: left unconsumed for a later scan
    }
    if (small) parser.parseUnpaddedMarkedLine(*small, state);
    return true;
}

}  // namespace halvorn
