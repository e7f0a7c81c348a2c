#include "TranscriptScanner.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <numeric>

#include "TranscriptLayout.h"
#include "TranscriptTags.h"
#include "posix/HomeDirectory.h"
#include "text/UnicodeText.h"

namespace halvorn {

namespace {

constexpr const char* kTranscriptInConversation = transcript_layout::inConversation;
constexpr size_t kFallbackTitleCharacters = 6;
// At most this many transcripts of one rescan are held open from the look at their size to their
// reading: a rescan of thousands must not use up the process's descriptors.
constexpr size_t kOpenedAhead = 16;

// Owns an open directory stream.
class Directory {
public:
    explicit Directory(const std::filesystem::path& path) : dir_(::opendir(path.c_str())) {}
    ~Directory() {
        if (dir_) ::closedir(dir_);
    }
    Directory(const Directory&) = delete;
    Directory& operator=(const Directory&) = delete;

    DIR* get() const { return dir_; }

private:
    DIR* dir_;
};

Instant modificationInstant(const struct stat& info) {
    // Whole seconds are moved to the reference date first so the nanoseconds keep their precision.
    // A file can be stamped in year 10000 (tmpfs allows it); the report must still be writable.
    return clampToWritableRange(
        Instant{static_cast<double>(info.st_mtim.tv_sec - static_cast<time_t>(Instant::unixEpochOffset)) +
                static_cast<double>(info.st_mtim.tv_nsec) * 1e-9});
}

bool isDirectory(int directoryFd, const dirent& entry) {
    if (entry.d_type == DT_DIR) return true;
    if (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK) return false;
    // The listing did not say, or it is a link: ask about what it leads to.
    struct stat info {};
    return ::fstatat(directoryFd, entry.d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
}

// Calls visit(name) for every conversation folder the data directory lists, in listing order.
// False when the listing broke off, which makes it unreadable as a whole.
template <typename Visit>
bool forEachConversation(DIR* directory, int directoryFd, const Visit& visit) {
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(directory);
        if (!entry) return errno == 0;
        if (entry->d_name[0] == '.' || !isDirectory(directoryFd, *entry)) continue;
        visit(entry->d_name);
    }
}

}  // namespace

std::filesystem::path TranscriptScanner::defaultBrainDirectoryURL() {
    return homeDirectory() / ".gemini" / "morvanta" / "brain";
}

TranscriptScanner::TranscriptScanner(std::filesystem::path brainDirectory)
    : TranscriptScanner(std::move(brainDirectory), makePosixFileOpener()) {}

TranscriptScanner::TranscriptScanner(std::filesystem::path brainDirectory, std::shared_ptr<TranscriptFileOpener> opener,
                                     size_t chunkBytes)
    : brainDirectory_(std::move(brainDirectory)),
      opener_(opener ? std::move(opener) : makePosixFileOpener()),
      reader_(chunkBytes),
      chunkBytes_(chunkBytes) {}

TranscriptScanner::~TranscriptScanner() = default;

uint64_t TranscriptScanner::bytesRead() const {
    uint64_t bytes = reader_.bytesRead();
    for (const auto& context : contexts_) bytes += context->reader.bytesRead();
    return bytes;
}

std::vector<ConversationRecord> TranscriptScanner::scanAll(Instant foldBefore) {
    try {
        ++scanNumber_;
        foldBefore_ = foldBefore;
        listed_.clear();
        pending_.clear();
        newOnes_.clear();
        cursor_ = 0;
        const Directory directory(brainDirectory_);
        if (!directory.get()) {
            forgetAll();
            return {};
        }
        const int directoryFd = ::dirfd(directory.get());
        std::vector<ConversationRecord> results;
        results.reserve(cache_.size());
        std::string relativePath;
        // Nothing cached (the first scan, above all): every transcript is new and read whole, so
        // when there are many, examining and reading each is one piece of work for the threads.
        const bool startsCold = cache_.empty() && parallelism_.workers > 1;
        const bool listed = forEachConversation(directory.get(), directoryFd, [&](const char* name) {
            if (startsCold) {
                listNew(name);
            } else {
                examine(directoryFd, name, relativePath, results);
            }
        });
        if (!listed) {
            forgetAll();
            return {};
        }
        if (startsCold && newOnes_.size() >= std::max<size_t>(parallelism_.minimumFiles, 2)) {
            readNew(directoryFd, results);
        } else {
            // Few enough to examine here, as any rescan does; their reading may still be spread.
            for (const NewTranscript& added : newOnes_) examine(directoryFd, added.name.c_str(), relativePath, results);
            newOnes_.clear();
            readPending(directoryFd, results);
        }
        // Every cached entry met in this scan is listed once: equal counts mean none went away.
        if (listed_.size() != cache_.size()) {
            std::erase_if(cache_, [this](const auto& item) { return item.second.lastSeenScan != scanNumber_; });
        }
        // Only entries seen in this scan are listed, so none of them was just erased.
        previousListing_.swap(listed_);
        numberPlaces();
        return results;
    } catch (...) {
        // Out of memory mid-scan: a state may be half-updated, so start over on the next scan.
        forgetAll();
        return {};
    }
}

bool TranscriptScanner::scanEach(Instant foldBefore, const RecordSink& take) {
    forgetAll();
    try {
        ++scanNumber_;
        foldBefore_ = foldBefore;
        newOnes_.clear();
        const Directory directory(brainDirectory_);
        if (!directory.get()) return true;
        const int directoryFd = ::dirfd(directory.get());
        if (!forEachConversation(directory.get(), directoryFd, [this](const char* name) { listNew(name); })) {
            newOnes_.clear();
            return false;
        }
        std::vector<size_t> order(newOnes_.size());
        std::iota(order.begin(), order.end(), size_t{0});
        const size_t workers = std::max<size_t>(1, std::min(parallelism_.workers, newOnes_.size()));
        spread(newOnes_, order, workers,
               [&](NewTranscript& added, TranscriptLineParser& parser, TranscriptReader& reader) {
                   examineNew(directoryFd, added, parser, reader);
                   if (added.found) {
                       CachedTranscript& state = added.entry.state;
                       // The slot sums move into the record rather than being copied.
                       std::vector<UsageSlot> perSlot = std::move(state.foldedSteps.perSlot);
                       ConversationRecord record = buildRecord(added.entry.id, added.entry.fallbackTitle, state);
                       record.foldedSteps.perSlot = std::move(perSlot);
                       take(static_cast<size_t>(&added - newOnes_.data()), std::move(record));
                   }
                   added = NewTranscript{};
               });
        std::vector<NewTranscript>().swap(newOnes_);
        return true;
    } catch (...) {
        std::vector<NewTranscript>().swap(newOnes_);
        return false;
    }
}

RecordChanges TranscriptScanner::scanChanged(const TranscriptChanges& changes, Instant foldBefore) {
    if (cache_.empty()) return RecordChanges{true, scanAll(foldBefore), {}};
    try {
        ++scanNumber_;
        foldBefore_ = foldBefore;
        bool relist = changes.listing;
        std::vector<CacheNode*> changed;
        for (const std::string& name : changes.conversations) {
            const auto found = cache_.find(std::string_view(name));
            if (found == cache_.end()) {
                relist = true;  // new to us: where it goes in the listing only the listing tells
            } else if (found->second.changedInScan != scanNumber_) {
                found->second.changedInScan = scanNumber_;
                changed.push_back(&*found);
            }
        }
        RecordChanges result{false, {}, {}};
        // A named transcript that is gone takes its record along, which moves the others: then
        // as with a new listing, every record is handed out.
        if (!relist && rescanInPlace(changed, result)) return result;
        return RecordChanges{true, rescanListing(relist), {}};
    } catch (...) {
        forgetAll();
        return RecordChanges{true, {}, {}};
    }
}

bool TranscriptScanner::rescanInPlace(const std::vector<CacheNode*>& changed, RecordChanges& result) {
    const int directoryFd = directoryForRescans();
    if (directoryFd < 0) return false;
    // Every one asked first, so that nothing is touched when one is gone. A named transcript has
    // most likely grown, so the first few are opened at once: the size then comes from what will
    // be read.
    std::vector<struct stat> found(changed.size());
    std::vector<FileDescriptor> files(std::min(changed.size(), kOpenedAhead));
    std::string relativePath;
    for (size_t i = 0; i < changed.size(); ++i) {
        relativePath.assign(changed[i]->first).append(kTranscriptInConversation);
        if (i < files.size()) {
            files[i] = opener_->openForReading(directoryFd, relativePath.c_str());
            if (files[i].valid() && ::fstat(files[i].get(), &found[i]) == 0 && S_ISREG(found[i].st_mode)) continue;
            files[i] = FileDescriptor();
        }
        // Not opened, or not a file to read: asked by name, as a full scan asks.
        if (::fstatat(directoryFd, relativePath.c_str(), &found[i], 0) != 0) return false;
    }
    pending_.clear();
    result.records.reserve(changed.size());
    for (size_t i = 0; i < changed.size(); ++i) {
        relativePath.assign(changed[i]->first).append(kTranscriptInConversation);
        const size_t pendingBefore = pending_.size();
        update(changed[i]->second, found[i], false, relativePath, result.records);
        if (pending_.size() > pendingBefore && i < files.size()) pending_.back().file = std::move(files[i]);
        result.places.push_back(changed[i]->second.place);
    }
    readPending(directoryFd, result.records);
    return true;
}

// Rescans in place follow one another while a transcript is being written, so the data directory
// stays open between them. A look at its path makes sure it is still the directory found there;
// the open descriptor keeps its inode from going to another one meanwhile.
int TranscriptScanner::directoryForRescans() {
    struct stat atPath {};
    if (::stat(brainDirectory_.c_str(), &atPath) != 0) {
        rescanDirectory_ = FileDescriptor();
        return -1;
    }
    if (rescanDirectory_.valid() && atPath.st_dev == rescanDirectoryDevice_ && atPath.st_ino == rescanDirectoryInode_) {
        return rescanDirectory_.get();
    }
    rescanDirectory_ = FileDescriptor(::open(brainDirectory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat opened {};
    if (!rescanDirectory_.valid() || ::fstat(rescanDirectory_.get(), &opened) != 0) {
        rescanDirectory_ = FileDescriptor();
        return -1;
    }
    rescanDirectoryDevice_ = opened.st_dev;
    rescanDirectoryInode_ = opened.st_ino;
    return rescanDirectory_.get();
}

std::vector<ConversationRecord> TranscriptScanner::rescanListing(bool relist) {
    listed_.clear();
    pending_.clear();
    cursor_ = 0;
    const Directory directory(brainDirectory_);
    if (!directory.get()) {
        forgetAll();
        return {};
    }
    const int directoryFd = ::dirfd(directory.get());
    std::vector<ConversationRecord> results;
    results.reserve(cache_.size() + 1);
    std::string relativePath;
    if (relist) {
        const bool listed = forEachConversation(directory.get(), directoryFd, [&](const char* name) {
            const auto found = cache_.find(std::string_view(name));
            if (found != cache_.end() && found->second.changedInScan != scanNumber_) {
                bool inserted = false;
                keepUnchanged(cacheNode(name, inserted), results);
            } else {
                examine(directoryFd, name, relativePath, results);
            }
        });
        if (!listed) {
            forgetAll();
            return {};
        }
    } else {
        // The order of the last listing; the nodes stay where they are until it is replaced.
        for (CacheNode* node : previousListing_) {
            if (node->second.changedInScan == scanNumber_) {
                examine(directoryFd, node->first.c_str(), relativePath, results);
            } else {
                bool inserted = false;
                keepUnchanged(cacheNode(node->first.c_str(), inserted), results);
            }
        }
    }
    readPending(directoryFd, results);
    if (listed_.size() != cache_.size()) {
        std::erase_if(cache_, [this](const auto& item) { return item.second.lastSeenScan != scanNumber_; });
    }
    previousListing_.swap(listed_);
    numberPlaces();
    return results;
}

// The result of a scan lists the records in the order of previousListing_.
void TranscriptScanner::numberPlaces() {
    for (size_t i = 0; i < previousListing_.size(); ++i) previousListing_[i]->second.place = i;
}

// A transcript nothing was said about is taken as it was: as the full scan's fast path, without
// asking the file.
void TranscriptScanner::keepUnchanged(CacheNode& node, std::vector<ConversationRecord>& results) {
    Entry& entry = node.second;
    entry.lastSeenScan = scanNumber_;
    foldOldSteps(entry.state);
    results.push_back(buildRecord(entry.id, entry.fallbackTitle, entry.state));
}

void TranscriptScanner::forgetAll() {
    rescanDirectory_ = FileDescriptor();
    pending_.clear();
    newOnes_.clear();
    cache_.clear();
    listed_.clear();
    previousListing_.clear();
}

TranscriptScanner::CacheNode& TranscriptScanner::cacheNode(const char* name, bool& inserted) {
    inserted = false;
    // A directory lists its entries in the same order from one scan to the next, so the entry is
    // usually the next one of the previous listing: no hashing, and its successor can be fetched
    // into the cache ahead of time.
    CacheNode* node = nullptr;
    if (cursor_ < previousListing_.size() && previousListing_[cursor_]->first == name) {
        node = previousListing_[cursor_++];
    } else if (cursor_ + 1 < previousListing_.size() && previousListing_[cursor_ + 1]->first == name) {
        node = previousListing_[cursor_ + 1];  // the expected one was removed
        cursor_ += 2;
    } else {
        auto found = cache_.find(std::string_view(name));
        if (found == cache_.end()) {
            found = cache_.try_emplace(name).first;
            inserted = true;
        }
        node = &*found;
    }
    // Two ahead: the entry itself; one ahead (fetched the same way last time): its steps.
    if (cursor_ + 1 < previousListing_.size()) {
        const Entry& later = previousListing_[cursor_ + 1]->second;
        __builtin_prefetch(&later);
        __builtin_prefetch(&later.state.steps);
        __builtin_prefetch(&later.lastSeenScan);
    }
    if (cursor_ < previousListing_.size()) __builtin_prefetch(previousListing_[cursor_]->second.state.steps.data());
    listed_.push_back(node);
    return *node;
}

void TranscriptScanner::examine(int directoryFd, const char* name, std::string& relativePath,
                                std::vector<ConversationRecord>& results) {
    relativePath.assign(name).append(kTranscriptInConversation);
    struct stat info {};
    if (::fstatat(directoryFd, relativePath.c_str(), &info, 0) != 0) return;
    bool inserted = false;
    Entry& entry = cacheNode(name, inserted).second;
    entry.lastSeenScan = scanNumber_;
    if (inserted) {
        // A name that is not valid UTF-8 still gives a usable id; the cache keeps the name itself.
        entry.id = unicode::repairedUtf8(name);
        entry.fallbackTitle = fallbackTitle(entry.id);
    }
    update(entry, info, inserted, relativePath, results);
}

void TranscriptScanner::update(Entry& entry, const struct stat& info, bool inserted, const std::string& relativePath,
                               std::vector<ConversationRecord>& results) {
    const Instant modified = modificationInstant(info);
    const uint64_t size = info.st_size > 0 ? static_cast<uint64_t>(info.st_size) : 0;
    if (!inserted && entry.state.modificationDate == modified && entry.state.lastByteOffset == size) {
        foldOldSteps(entry.state);  // steps that aged since the last scan
        results.push_back(buildRecord(entry.id, entry.fallbackTitle, entry.state));
        return;
    }

    CachedTranscript& state = entry.state;
    if (inserted || size < state.lastByteOffset) {
        // New, or shorter than what was consumed (truncated or replaced): start over.
        state = CachedTranscript{};
        state.foldedSteps.keepsSlotSums = keepSlotSums_;
    }
    state.modificationDate = modified;
    state.lastModifiedAt = modified;
    if (state.lastByteOffset < size) {
        // Read once the listing is done, possibly on another thread; the record waits for it.
        pending_.push_back(PendingRead{&entry, relativePath, results.size(), size - state.lastByteOffset, {}});
        results.emplace_back();
        return;
    }
    foldOldSteps(state);
    results.push_back(buildRecord(entry.id, entry.fallbackTitle, entry.state));
}

template <typename Item, typename Work>
void TranscriptScanner::spread(std::vector<Item>& items, const std::vector<size_t>& order, size_t workers,
                               const Work& work) {
    while (contexts_.size() + 1 < workers) contexts_.push_back(std::make_unique<ReadContext>(chunkBytes_));
    std::atomic<size_t> next = 0;
    std::atomic<bool> failed = false;
    workers_.run(workers, [&](size_t worker) {
        TranscriptLineParser& parser = worker == 0 ? parser_ : contexts_[worker - 1]->parser;
        TranscriptReader& reader = worker == 0 ? reader_ : contexts_[worker - 1]->reader;
        try {
            for (size_t i = next++; i < order.size() && !failed; i = next++) work(items[order[i]], parser, reader);
        } catch (...) {
            failed = true;
        }
    });
    if (failed) throw std::bad_alloc();  // as on one thread: the scan starts over next time
}

void TranscriptScanner::readPending(int directoryFd, std::vector<ConversationRecord>& results) {
    const uint64_t bytes = std::accumulate(pending_.begin(), pending_.end(), uint64_t{0},
                                           [](uint64_t sum, const PendingRead& read) { return sum + read.bytes; });
    const size_t workers = std::min(parallelism_.workers, pending_.size());
    if (workers <= 1 || (bytes < parallelism_.minimumBytes && pending_.size() < parallelism_.minimumFiles)) {
        for (PendingRead& read : pending_) {
            readNewBytes(directoryFd, read.relativePath.c_str(), std::move(read.file), read.entry->state, parser_,
                         reader_);
        }
    } else {
        // The largest first, so no thread is left with a big transcript at the end while the
        // others wait; which thread reads which does not change any record.
        std::vector<size_t> order(pending_.size());
        std::iota(order.begin(), order.end(), size_t{0});
        std::stable_sort(order.begin(), order.end(),
                         [this](size_t a, size_t b) { return pending_[a].bytes > pending_[b].bytes; });
        spread(pending_, order, workers,
               [&](PendingRead& read, TranscriptLineParser& parser, TranscriptReader& reader) {
                   readNewBytes(directoryFd, read.relativePath.c_str(), std::move(read.file), read.entry->state, parser,
                                reader);
               });
    }
    for (const PendingRead& read : pending_) {
        results[read.slot] = buildRecord(read.entry->id, read.entry->fallbackTitle, read.entry->state);
    }
    pending_.clear();
}

void TranscriptScanner::listNew(const char* name) {
    NewTranscript& added = newOnes_.emplace_back();
    added.name = name;
    added.relativePath.assign(name).append(kTranscriptInConversation);
}

void TranscriptScanner::readNew(int directoryFd, std::vector<ConversationRecord>& results) {
    const size_t workers = std::min(parallelism_.workers, newOnes_.size());
    std::vector<size_t> order(newOnes_.size());
    std::iota(order.begin(), order.end(), size_t{0});
    spread(newOnes_, order, workers, [&](NewTranscript& added, TranscriptLineParser& parser, TranscriptReader& reader) {
        examineNew(directoryFd, added, parser, reader);
    });
    results.reserve(newOnes_.size());
    cache_.reserve(newOnes_.size());
    for (NewTranscript& added : newOnes_) {
        if (!added.found) continue;
        bool inserted = false;
        Entry& entry = cacheNode(added.name.c_str(), inserted).second;
        entry = std::move(added.entry);
        entry.lastSeenScan = scanNumber_;
        results.push_back(buildRecord(entry.id, entry.fallbackTitle, entry.state));
    }
    std::vector<NewTranscript>().swap(newOnes_);
}

void TranscriptScanner::examineNew(int directoryFd, NewTranscript& added, TranscriptLineParser& parser,
                                   TranscriptReader& reader) {
    struct stat info {};
    if (::fstatat(directoryFd, added.relativePath.c_str(), &info, 0) != 0) return;
    added.found = true;
    Entry& entry = added.entry;
    entry.id = unicode::repairedUtf8(added.name);
    entry.fallbackTitle = fallbackTitle(entry.id);
    entry.state.foldedSteps.keepsSlotSums = keepSlotSums_;
    entry.state.modificationDate = modificationInstant(info);
    entry.state.lastModifiedAt = entry.state.modificationDate;
    if (info.st_size > 0) readNewBytes(directoryFd, added.relativePath.c_str(), {}, entry.state, parser, reader);
}

// `opened`, when given, is the transcript already open and known to be a regular file.
void TranscriptScanner::readNewBytes(int directoryFd, const char* relativePath, FileDescriptor opened,
                                     CachedTranscript& state, TranscriptLineParser& parser, TranscriptReader& reader) {
    FileDescriptor file = std::move(opened);
    if (!file.valid()) {
        file = opener_->openForReading(directoryFd, relativePath);
        if (!file.valid()) return;  // tried again on the next scan
        // Only regular files: a FIFO or a device put in a transcript's place would block or never end.
        struct stat info {};
        if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return;
    }
    reader.readIncrementalBytes(file.get(), state, parser, foldBefore_);
    foldOldSteps(state);
}

// Touches only `state`: safe on any worker.
void TranscriptScanner::foldOldSteps(CachedTranscript& state) const {
    foldStepsBefore(foldBefore_, state.steps, state.foldedSteps);
    // Steps live as long as the scanner; spare capacity beyond an eighth is given back.
    if (state.steps.capacity() - state.steps.size() > state.steps.size() / 8 + 8) state.steps.shrink_to_fit();
}

ConversationRecord TranscriptScanner::makeRecord(const std::string& id, const CachedTranscript& cached) {
    return buildRecord(id, fallbackTitle(id), cached);
}

std::string TranscriptScanner::fallbackTitle(const std::string& id) {
    return "会话 " + leadingCharacters(id, kFallbackTitleCharacters);
}

ConversationRecord TranscriptScanner::buildRecord(const SharedString& id, const SharedString& fallbackTitle,
                                                  const CachedTranscript& cached) {
    // The later of the file's modification instant and the last recorded step's time.
    const Instant lastStep = !cached.steps.empty()         ? cached.steps.back().timestamp
                             : !cached.foldedSteps.empty() ? cached.foldedSteps.lastTimestamp
                                                           : cached.lastModifiedAt;
    return ConversationRecord{
        .id = id,
        .title = cached.title ? *cached.title : fallbackTitle,
        .currentModel = cached.currentModel,
        .lastModifiedAt = lastStep >= cached.lastModifiedAt ? lastStep : cached.lastModifiedAt,
        .steps = cached.steps,
        .foldedSteps = cached.foldedSteps,
    };
}

const CachedTranscript* TranscriptScanner::cachedTranscript(const std::string& directoryName) const {
    const auto found = cache_.find(directoryName);
    return found == cache_.end() ? nullptr : &found->second.state;
}

size_t TranscriptScanner::cachedStepBytes() const {
    size_t bytes = 0;
    for (const auto& [name, entry] : cache_) {
        bytes += entry.state.steps.heapBytes() + entry.state.seenStepIndices.heapBytes();
    }
    return bytes;
}

}  // namespace halvorn
