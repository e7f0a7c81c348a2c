#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "CachedTranscript.h"
#include "ScanWorkers.h"
#include "TranscriptChanges.h"
#include "TranscriptFileOpener.h"
#include "TranscriptLineParser.h"
#include "TranscriptReader.h"
#include "model/ConversationRecord.h"

namespace halvorn {

// Finds the transcripts of all conversations under the data directory
// (<dir>/<conversation>/.system_generated/logs/transcript.jsonl) and returns one record per
// conversation. Keeps each transcript's state between scans, so a later scan reads only the bytes
// appended since and an unchanged transcript costs one metadata lookup.
//
// Plain and synchronous: one scan at a time, on whatever thread owns the scanner. A scan with
// much to read (the first one, above all) reads different transcripts on several threads of its
// own, each transcript's state touched by one of them, and returns when all are done: the
// records are the ones a single thread gives, in the same order.
class TranscriptScanner {
public:
    // ~/.gemini/morvanta/brain, from the current $HOME (or the password database) on every call.
    static std::filesystem::path defaultBrainDirectoryURL();

    explicit TranscriptScanner(std::filesystem::path brainDirectory);
    // `opener` is called from several threads at once during a scan.
    TranscriptScanner(std::filesystem::path brainDirectory, std::shared_ptr<TranscriptFileOpener> opener,
                      size_t chunkBytes = TranscriptReader::defaultChunkBytes);
    ~TranscriptScanner();
    TranscriptScanner(const TranscriptScanner&) = delete;
    TranscriptScanner& operator=(const TranscriptScanner&) = delete;

    // One full scan, in the order the directory lists its entries. Never fails: an unreadable
    // data directory gives no records and forgets every transcript.
    std::vector<ConversationRecord> scanAll() { return scanAll(Instant{-std::numeric_limits<double>::infinity()}); }

    // The same, keeping only sums (FoldedSteps) of each transcript's leading steps stamped before
    // `foldBefore`, while reading and again as steps age on later scans. The records give the same
    // snapshot as unfolded ones for any instant whose week starts after `foldBefore`; the caller
    // passes foldHorizon(now) with its own clock.
    std::vector<ConversationRecord> scanAll(Instant foldBefore);

    // The records a full scan gives now, given every change since the last scan: only the named
    // transcripts are looked at, and the data directory is listed again only when its entries
    // changed (or a named conversation is not known or gone), without looking at the others. When
    // the listing stayed the same only the named records are handed out (the others are as the
    // last scan gave them, their old steps folded on the next full scan). Does a full scan when
    // there is no earlier one to go on. Never fails, as scanAll.
    RecordChanges scanChanged(const TranscriptChanges& changes, Instant foldBefore);

    // For a reader that needs every transcript once (the history reports): reads each as a first
    // scan would, folding its steps stamped before `foldBefore`, and hands its record to `take`
    // with its place in the listing as soon as its read ends, then lets it go. Reading is spread
    // over the scanner's threads, so `take` is called from several at once, in no set order; at
    // most one transcript per thread is held at a time. Keeps nothing: a later scan starts cold.
    // False when the listing broke off or memory ran out, so that what was taken is not all; an
    // unreadable data directory is nothing to read.
    using RecordSink = std::function<void(size_t place, ConversationRecord&& record)>;
    bool scanEach(Instant foldBefore, const RecordSink& take);

    // Eight days before `now`: the week of a snapshot starts at most seven days and two hours
    // (across daylight-saving changes) before its instant, so a folded step stays out of it with
    // most of a day to spare for a computation made at a clock reading before the scan's.
    static constexpr double foldMarginSeconds = 8 * 86400.0;

    // Whether folded steps keep their sums per five-minute slot (FoldedSteps::perSlot), which
    // only the history reports read; off unless set, before the first scan.
    void keepSlotSums(bool keep) { keepSlotSums_ = keep; }
    static Instant foldHorizon(Instant now) { return now - foldMarginSeconds; }

    // The record of one transcript's state; the title falls back to "会话 " and the first six
    // characters of the id.
    static ConversationRecord makeRecord(const std::string& id, const CachedTranscript& cached);

    const std::filesystem::path& brainDirectory() const { return brainDirectory_; }

    // Inspection, for tests and measurements.
    size_t cachedTranscriptCount() const { return cache_.size(); }
    const CachedTranscript* cachedTranscript(const std::string& directoryName) const;
    uint64_t bytesRead() const;
    // How later scans spread their reading; ScanParallelism::forThisMachine() unless set.
    void setParallelism(const ScanParallelism& parallelism) { parallelism_ = parallelism; }
    const ScanParallelism& parallelism() const { return parallelism_; }
    // Threads the scanner has started for reading (they live as long as it does).
    size_t workerThreadCount() const { return workers_.threadCount(); }
    // Heap bytes the cache holds for its recorded steps: step records with their spare capacity
    // and the seen-index sets. Names and titles are not counted.
    size_t cachedStepBytes() const;

private:
    struct Entry {
        CachedTranscript state;
        SharedString id;             // the directory name, as valid UTF-8
        SharedString fallbackTitle;  // computed once: it needs a character iterator
        uint64_t lastSeenScan = 0;
        uint64_t changedInScan = 0;  // the scan that was told this transcript changed
        size_t place = 0;            // of its record in the last scan's result
    };

    using CacheNode = std::pair<const std::string, Entry>;

    // A transcript that this scan reads, and where its record goes.
    struct PendingRead {
        Entry* entry;
        std::string relativePath;
        size_t slot;
        uint64_t bytes;       // to read, as far as the size told
        FileDescriptor file;  // already open, when the size came from it
    };

    // A transcript met by a scan that starts with nothing cached: examined and read as one piece
    // of work, on any thread, then moved into the cache in listing order.
    struct NewTranscript {
        std::string name;
        std::string relativePath;
        Entry entry;
        bool found = false;  // its metadata could be read: it has a record
    };

    // What one reading thread reuses from transcript to transcript.
    struct ReadContext {
        TranscriptLineParser parser;
        TranscriptReader reader;
        explicit ReadContext(size_t chunkBytes) : reader(chunkBytes) {}
    };

    CacheNode& cacheNode(const char* name, bool& inserted);
    void forgetAll();
    void examine(int directoryFd, const char* name, std::string& relativePath,
                 std::vector<ConversationRecord>& results);
    // The cache rules for one examined transcript; its record goes to the end of `results`.
    void update(Entry& entry, const struct stat& info, bool inserted, const std::string& relativePath,
                std::vector<ConversationRecord>& results);
    void keepUnchanged(CacheNode& node, std::vector<ConversationRecord>& results);
    std::vector<ConversationRecord> rescanListing(bool relist);
    bool rescanInPlace(const std::vector<CacheNode*>& changed, RecordChanges& result);
    int directoryForRescans();
    void numberPlaces();
    void foldOldSteps(CachedTranscript& state) const;
    void readPending(int directoryFd, std::vector<ConversationRecord>& results);
    // Adds a listed conversation to newOnes_, to be examined and read as one piece of work.
    void listNew(const char* name);
    void readNew(int directoryFd, std::vector<ConversationRecord>& results);
    void examineNew(int directoryFd, NewTranscript& transcript, TranscriptLineParser& parser, TranscriptReader& reader);
    // Runs work(item, parser, reader) for every item on up to `workers` threads, each item on one.
    template <typename Item, typename Work>
    void spread(std::vector<Item>& items, const std::vector<size_t>& order, size_t workers, const Work& work);
    void readNewBytes(int directoryFd, const char* relativePath, FileDescriptor opened, CachedTranscript& state,
                      TranscriptLineParser& parser, TranscriptReader& reader);
    static std::string fallbackTitle(const std::string& id);
    static ConversationRecord buildRecord(const SharedString& id, const SharedString& fallbackTitle,
                                          const CachedTranscript& cached);

    std::filesystem::path brainDirectory_;
    std::shared_ptr<TranscriptFileOpener> opener_;
    // The data directory as the last in-place rescan found it at its path, kept open for the next.
    FileDescriptor rescanDirectory_;
    dev_t rescanDirectoryDevice_ = 0;
    ino_t rescanDirectoryInode_ = 0;
    // Looked up by the listed name without making a string of it first.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    std::unordered_map<std::string, Entry, NameHash, std::equal_to<>> cache_;  // by directory name as listed
    std::vector<CacheNode*> previousListing_;  // cache entries in the order the last scan met them
    std::vector<CacheNode*> listed_;           // the same, for the scan under way
    size_t cursor_ = 0;                        // where this scan is in previousListing_
    TranscriptLineParser parser_;
    TranscriptReader reader_;
    uint64_t scanNumber_ = 0;
    Instant foldBefore_{-std::numeric_limits<double>::infinity()};  // of the scan under way
    bool keepSlotSums_ = false;
    std::vector<PendingRead> pending_;    // of the scan under way, in listing order
    std::vector<NewTranscript> newOnes_;  // of a scan that started with nothing cached, in listing order
    ScanParallelism parallelism_ = ScanParallelism::forThisMachine();
    size_t chunkBytes_;
    std::vector<std::unique_ptr<ReadContext>> contexts_;  // of the threads beside the scanning one
    ScanWorkers workers_;  // declared last, so its threads are joined before what they use goes
};

}  // namespace halvorn
