/*
 * Shared fixture for scanner tests: a temporary data directory with a "brain" folder, and helpers
 * that write, append and date transcripts at brain/<id>/.system_generated/logs/transcript.jsonl
 * and build step lines. It also holds a TranscriptScanner over brain whose file opens go through a
 * CountingOpener.
 */
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "TemporaryDirectory.h"
#include "transcript/TranscriptFileOpener.h"
#include "transcript/TranscriptScanner.h"

namespace halvorn::testing {

// Counts the transcripts the scanner opens and can refuse to open them.
class CountingOpener final : public TranscriptFileOpener {
public:
    FileDescriptor openForReading(int directoryFd, const char* relativePath) override {
        // The counter is bumped before the refusal check, so refused opens count too.
        ++opens;
        // A default FileDescriptor is returned as the failed open.
        if (refuse) return FileDescriptor();
        return real_->openForReading(directoryFd, relativePath);
    }

    // Atomic so reads and writes from different threads do not race.
    std::atomic<int> opens = 0;
    std::atomic<bool> refuse = false;

private:
    std::shared_ptr<TranscriptFileOpener> real_ = makePosixFileOpener();
};

// A data directory in a temporary folder, with helpers to lay out conversations.
class ScannerFixture : public ::testing::Test {
protected:
    ScannerFixture() { std::filesystem::create_directories(brain); }

    std::filesystem::path transcriptOf(const std::string& id) const {
        return brain / id / ".system_generated" / "logs" / "transcript.jsonl";
    }

    // Parent folders are created first; binary mode writes bytes as given, and the default trunc
    // replaces any earlier text.
    void write(const std::string& id, const std::string& text, std::ios::openmode mode = std::ios::trunc) {
        std::filesystem::create_directories(transcriptOf(id).parent_path());
        std::ofstream(transcriptOf(id), std::ios::binary | mode) << text;
    }
    void append(const std::string& id, const std::string& text) { write(id, text, std::ios::app); }

    // Sets the transcript's modification time, as seconds since the Unix epoch.
    void setModified(const std::string& id, time_t unixSeconds) {
        // Access and modification times are both set to whole seconds.
        const timespec times[2] = {{unixSeconds, 0}, {unixSeconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, transcriptOf(id).c_str(), times, 0), 0);
    }

    // step(3) gives {"step_index":3,"input_tokens":1,"output_tokens":10} and a newline; extra goes
    // before the closing brace, so it must start with a comma.
    static std::string step(int64_t index, int64_t output = 10, const std::string& extra = "") {
        return R"({"step_index":)" + std::to_string(index) + R"(,"input_tokens":1,"output_tokens":)" +
               std::to_string(output) + extra + "}\n";
    }

    TemporaryDirectory directory;
    std::filesystem::path brain = directory.path() / "brain";
    std::shared_ptr<CountingOpener> opener = std::make_shared<CountingOpener>();
    // Declared after brain and opener, which it is built from; members initialize in declaration
    // order.
    TranscriptScanner scanner{brain, opener};
};

}  // namespace halvorn::testing
