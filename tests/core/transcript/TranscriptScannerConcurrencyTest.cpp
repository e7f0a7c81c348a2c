#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <random>
#include <thread>

#include "ScannerFixture.h"
#include "posix/FileDescriptor.h"

namespace halvorn {
namespace {

using TranscriptScannerConcurrencyTest = testing::ScannerFixture;

// The client appends while the program rescans: lines reach the file in pieces, split anywhere,
// so scans keep meeting unfinished lines. Every step must still be recorded exactly once.
TEST_F(TranscriptScannerConcurrencyTest, AppendingInPiecesWhileRescanningRecordsEveryStepOnce) {
    constexpr int kSteps = 2000;
    write("live", "");
    std::atomic<bool> writing = true;
    std::thread writer([&] {
        std::mt19937 random(2024);
        const FileDescriptor file(::open(transcriptOf("live").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
        std::string pending;
        for (int i = 0; i < kSteps; ++i) {
            // Large non-marker lines between the steps, like tool output.
            if (i % 10 == 0) pending += R"({"type":"TOOL","output":")" + std::string(random() % 3000, 'x') + "\"}\n";
            pending += step(i, i);
            while (pending.size() > 64 || (i == kSteps - 1 && !pending.empty())) {
                const size_t piece = std::min(pending.size(), size_t{1} + random() % 48);
                ASSERT_EQ(::write(file.get(), pending.data(), piece), static_cast<ssize_t>(piece));
                pending.erase(0, piece);
                if (random() % 32 == 0) std::this_thread::yield();
            }
        }
        writing = false;
    });

    int scans = 0;
    while (writing) {
        const auto records = scanner.scanAll();
        ASSERT_EQ(records.size(), 1U);
        // Whatever has been seen so far is a prefix, in order, without repeats.
        const auto& steps = records[0].steps;
        for (size_t i = 0; i < steps.size(); ++i) ASSERT_EQ(steps[i].stepIndex, static_cast<int64_t>(i));
        ++scans;
    }
    writer.join();

    const auto records = scanner.scanAll();
    ASSERT_EQ(records.at(0).steps.size(), static_cast<size_t>(kSteps));
    for (int i = 0; i < kSteps; ++i) {
        ASSERT_EQ(records[0].steps[i].stepIndex, i);
        ASSERT_EQ(records[0].steps[i].outputTokens, i);
    }
    EXPECT_GT(scans, 1);
}

}  // namespace
}  // namespace halvorn
