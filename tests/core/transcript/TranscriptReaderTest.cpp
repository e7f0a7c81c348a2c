/*
 * Checks TranscriptReader::readIncrementalBytes. It reads a transcript from the state's
 * lastByteOffset in chunks, hands complete lines to TranscriptLineParser, and moves lastByteOffset
 * just past the last line feed. The reference is expectedState, which splits the text at line
 * feeds and parses each non-empty complete line directly. Results are compared with it, or with
 * fixed numbers, across chunk sizes, a file read while it grows, lines longer than a chunk or
 * beyond the decode bound, folding of old steps during the read, and a read that fails.
 */
#include <gtest/gtest.h>

#include <fcntl.h>

#include <fstream>
#include <optional>
#include <random>
#include <string>

#include "TemporaryDirectory.h"
#include "posix/FileDescriptor.h"
#include "transcript/TranscriptLineParser.h"
#include "transcript/TranscriptReader.h"

namespace halvorn {
namespace {

// Transcript text with lines of every size around the chunk sizes under test, markers at every
// distance from a chunk boundary, blank lines, CRLF endings and an unfinished last line.
std::string randomTranscript(std::mt19937& random, int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i) {
        // One of nine characters, repeated up to 399 times. Quotes, braces and backslashes make
        // near-JSON that must still be dropped.
        const std::string filler(random() % 400, "ab\" {}:,\\"[random() % 9]);
        switch (random() % 5) {
            case 0: text += R"({"kind":"tool","output":")" + std::string(random() % 600, 'x') + "\"}"; break;
            case 1:
                text += R"({"pad":")" + std::string(random() % 500, 'p') + R"(","step_index":)" + std::to_string(i) +
                        R"(,"input_tokens":)" + std::to_string(random() % 1000) + "}";
                break;
            case 2:
                text += R"({"output_tokens":)" + std::to_string(random() % 1000) + R"(,"pad":")" +
                        std::string(random() % 500, 'q') + "\"}";
                break;
            case 3:
                text += R"({"type":"USER_INPUT","content":"<USER_REQUEST>req )" + std::to_string(i) +
                        R"(</USER_REQUEST>"})";
                break;
            default: text += filler;  // not JSON at all
        }
        // CRLF endings keep their \r in the line, and a doubled line feed leaves an empty line
        // that must be skipped.
        text += random() % 7 == 0 ? "\r\n" : random() % 9 == 0 ? "\n\n" : "\n";
    }
    // With no line feed after it, this line must be neither parsed nor consumed.
    text += R"({"step_index":999999,"output_tokens":1)";  // unfinished
    return text;
}

// What the reader must amount to: every complete line, in order, through parseLine.
CachedTranscript expectedState(const std::string& text, TranscriptLineParser& parser) {
    CachedTranscript state;
    size_t start = 0;
    for (size_t lf = text.find('\n'); lf != std::string::npos; lf = text.find('\n', start)) {
        // Empty lines are skipped because lf equals start. A trailing \r stays in the line, as the
        // reader is expected to leave it.
        if (lf > start) parser.parseLine(std::string_view(text).substr(start, lf - start), state);
        start = lf + 1;
    }
    // Progress stops after the last line feed, so an unfinished tail is read again once it is
    // completed.
    state.lastByteOffset = start;
    return state;
}

class TranscriptReaderTest : public ::testing::Test {
protected:
    void write(const std::string& text, std::ios::openmode mode = std::ios::trunc) {
        // Binary mode writes CRLF and other bytes exactly as given.
        std::ofstream(path, std::ios::binary | mode) << text;
    }
    void read(TranscriptReader& reader, CachedTranscript& state) {
        // A new descriptor for each read, so progress can carry over between reads only through
        // state and the reader.
        const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_TRUE(fd.valid());
        reader.readIncrementalBytes(fd.get(), state, parser);
    }

    testing::TemporaryDirectory directory;
    std::string path = (directory.path() / "transcript.jsonl").string();
    TranscriptLineParser parser;
};

// The chunk sizes include small and odd ones, so lines and markers straddle chunk boundaries at
// many offsets.
TEST_F(TranscriptReaderTest, ChunkedReadingMatchesReadingLineByLine) {
    std::mt19937 random(42);
    for (const size_t chunk :
         {size_t{64}, size_t{97}, size_t{512}, size_t{4096}, TranscriptReader::defaultChunkBytes}) {
        for (int round = 0; round < 6; ++round) {
            const std::string text = randomTranscript(random, 150);
            write(text);
            TranscriptReader reader(chunk);
            CachedTranscript state;
            read(reader, state);
            ASSERT_EQ(state, expectedState(text, parser)) << "chunk " << chunk << " round " << round;
            // Only a lower bound is checked: the reader must at least have read every byte once.
            EXPECT_EQ(reader.bytesRead() >= text.size(), true);
        }
    }
}

// The file is appended in random pieces of 1 to 700 bytes and read after each piece. The result
// must match a single read of the whole file.
TEST_F(TranscriptReaderTest, GrowingFileIsReadInPiecesWithTheSameResult) {
    std::mt19937 random(7);
    const std::string text = randomTranscript(random, 300);
    TranscriptReader reader(128);
    CachedTranscript state;
    write("");
    for (size_t written = 0; written < text.size();) {
        const size_t piece = std::min(text.size() - written, size_t{1} + random() % 700);
        write(text.substr(written, piece), std::ios::app);
        written += piece;
        read(reader, state);
        // Example: with 10 bytes written and the last line feed at byte 4, the offset must be 5.
        // With no line feed yet, it stays 0.
        ASSERT_EQ(state.lastByteOffset,
                  text.rfind('\n', written - 1) == std::string::npos ? 0 : text.rfind('\n', written - 1) + 1);
    }
    EXPECT_EQ(state, expectedState(text, parser));
}

// The unmarked long line must give no step. The final line has a marker but is not JSON, so it is
// dropped, yet still consumed up to the end.
TEST_F(TranscriptReaderTest, MarkedLineLongerThanTheChunkIsDecodedWhole) {
    const std::string longLine = R"({"content":")" + std::string(10000, 'z') + R"(","step_index":4,"input_tokens":77})";
    const std::string longUnmarked = R"({"content":")" + std::string(10000, 'y') + "\"}";
    // The marker of the last line straddles a chunk boundary for some offset of its start.
    for (size_t shift = 0; shift < 20; ++shift) {
        const std::string text = std::string(shift, ' ') + "\n" + longUnmarked + "\n" + longLine + "\n" +
                                 std::string(240, 'w') + R"("output_tokens")" + "\n";
        write(text);
        TranscriptReader reader(256);
        CachedTranscript state;
        read(reader, state);
        ASSERT_EQ(state.steps.size(), 1U) << shift;
        EXPECT_EQ(state.steps[0].inputTokens, 77);
        EXPECT_EQ(state.lastByteOffset, text.size());
    }
}

// Lines past the in-memory bound once were consumed without being counted.
TEST_F(TranscriptReaderTest, LinesBeyondTheDecodeBoundAreStillCounted) {
    const std::string big(TranscriptReader::maxDecodedLineBytes + 1000, 'b');
    const struct {
        std::string line;
        size_t steps;
        std::optional<std::string> title;
        std::string model;
    } cases[] = {
        {R"({"pad":")" + big + R"(","step_index":3,"input_tokens":70,"output_tokens":5})", 1, std::nullopt, "Auto"},
        {R"({"type":"USER_INPUT","content":"<USER_SETTINGS_CHANGE>Model Selection from A to Zeta X.</USER_SETTINGS_CHANGE><USER_REQUEST>Read this )" +
             big + R"(</USER_REQUEST>","output_tokens":2})",
         1, "Read this " + std::string(20, 'b') + "…", "Zeta X"},
        {R"({"pad":")" + big + R"(","input_tokens":"70"})", 0, std::nullopt, "Auto"},  // still unreadable
        {R"({"pad":")" + big + R"(","input_tokens":70)", 0, std::nullopt, "Auto"},     // not JSON
    };
    for (const auto& c : cases) {
        const std::string text = c.line + "\n" + R"({"step_index":9,"output_tokens":1})" + "\n";
        write(text);
        TranscriptReader reader;
        CachedTranscript state;
        read(reader, state);
        EXPECT_EQ(state.steps.size(), c.steps + 1) << c.line.substr(0, 40);
        EXPECT_EQ(state.title ? std::optional<std::string>(state.title->str()) : std::nullopt, c.title);
        EXPECT_EQ(state.currentModel, ModelName(c.model));
        EXPECT_EQ(state.lastByteOffset, text.size());
    }
}

// Old steps are folded after every chunk, not once the whole file is in: a transcript of
// millions of old steps must never hold them all.
TEST_F(TranscriptReaderTest, OldStepsAreFoldedChunkByChunk) {
    const Instant old = *parseIso8601("2025-01-01T00:00:00Z");
    std::string text;
    for (int i = 0; i < 3000; ++i) {
        text += R"({"step_index":)" + std::to_string(i) +
                R"(,"created_at":"2025-01-01T00:00:00Z","input_tokens":2})"
                "\n";
    }
    text += R"({"step_index":5000,"created_at":"2025-03-01T00:00:00Z","output_tokens":3})"
            "\n";
    text += R"({"step_index":17,"created_at":"2025-03-01T00:00:00Z","output_tokens":4})"
            "\n";  // a folded index
    write(text);
    TranscriptReader reader(512);
    CachedTranscript state;
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    reader.readIncrementalBytes(fd.get(), state, parser, old + 1);

    FoldedSteps sums = state.foldedSteps;
    // perSlot is cleared so that the comparison covers the totals alone; its one slot is checked
    // below.
    sums.perSlot.clear();
    EXPECT_EQ(sums, (FoldedSteps{3000, 6000, old, old}));
    ASSERT_EQ(state.foldedSteps.perSlot.size(), 1U);
    EXPECT_EQ(state.foldedSteps.perSlot[0].steps, 3000);
    ASSERT_EQ(state.steps.size(), 1U);  // the repeat of index 17 is still a duplicate
    EXPECT_EQ(state.steps[0].stepIndex, 5000);
    EXPECT_EQ(state.seenStepIndices.size(), 3001U);
    // A small capacity shows the steps were folded during the read, not after all 3000 had been
    // held.
    EXPECT_LT(state.steps.capacity(), 64U) << "at most a chunk's steps were ever held";
    EXPECT_EQ(state.lastByteOffset, text.size());
}

// pread on a directory descriptor fails, and the state must stay default, including a
// lastByteOffset of 0.
TEST_F(TranscriptReaderTest, ReadFailureConsumesNothing) {
    write("{\"output_tokens\":1}\n");
    const FileDescriptor directoryFd(::open(directory.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    TranscriptReader reader;
    CachedTranscript state;
    reader.readIncrementalBytes(directoryFd.get(), state, parser);  // pread fails on a directory
    EXPECT_EQ(state, CachedTranscript{});
}

}  // namespace
}  // namespace halvorn
