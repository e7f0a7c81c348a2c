#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "CachedTranscript.h"
#include "TranscriptLineParser.h"

namespace halvorn {

// Reads what was appended to a transcript since its state's consumed offset and hands every
// complete line that holds a marker to the line parser, in file order.
//
// The bytes go through one buffer of bounded size, so a transcript of many gigabytes is never
// held whole. Only complete lines are consumed: the offset ends just past the last line feed
// read, and an incomplete last line is read again, with what follows it, on a later scan. A
// marked line longer than a chunk is read once more on its own when its end is found.
class TranscriptReader {
public:
    static constexpr size_t defaultChunkBytes = size_t{1} << 20;
    // A marked line beyond this is not decoded in memory (that takes many times its size) but read
    // as a stream that keeps only the fields a line is read for (LongLineReducer).
    static constexpr uint64_t maxDecodedLineBytes = uint64_t{16} << 20;

    explicit TranscriptReader(size_t chunkBytes = defaultChunkBytes);

    // Reads from the open descriptor `fd` until its end or a read error, advancing
    // `state.lastByteOffset` over every line consumed. After every chunk the leading steps stamped
    // before `foldBefore` are folded, so a transcript of millions of old steps never holds them all.
    void readIncrementalBytes(int fd, CachedTranscript& state, TranscriptLineParser& parser,
                              Instant foldBefore = Instant{-std::numeric_limits<double>::infinity()});

    // Bytes read so far, over the reader's life.
    uint64_t bytesRead() const { return bytesRead_; }

private:
    bool decodeLongLine(int fd, uint64_t begin, uint64_t end, CachedTranscript& state, TranscriptLineParser& parser);
    bool streamLongLine(int fd, uint64_t begin, uint64_t end, CachedTranscript& state, TranscriptLineParser& parser);

    size_t chunkBytes_;
    std::unique_ptr<char[]> buffer_;  // two chunks and the parser's padding, made on first use
    std::vector<char> longLine_;
    uint64_t bytesRead_ = 0;
};

}  // namespace halvorn
