#include "linux/InotifyDirectoryWatcher.h"

#include <dirent.h>
#include <sys/epoll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include <QSocketNotifier>

#include "linux/InotifyEvents.h"
#include "posix/FileDescriptor.h"
#include "transcript/TranscriptLayout.h"

namespace halvorn {

namespace {

namespace layout = transcript_layout;

constexpr uint32_t kDirectoryMask =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// A folder on the way to the transcript folder waits for the next one to appear; the folder of the
// system files also for itself going away, so the wait moves back up to the conversation.
constexpr uint32_t kConversationMask = IN_CREATE | IN_MOVED_TO | IN_ONLYDIR;
constexpr uint32_t kSystemFolderMask = IN_CREATE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// Writes (appends and truncations), a changed time, and the file made, removed or renamed over.
constexpr uint32_t kLogsMask = IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                               IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

class InotifyWatch final : public DirectoryWatch {
public:
    InotifyWatch(FileDescriptor inotify, std::filesystem::path directory, std::optional<size_t> maxWatches,
                 std::function<void(const DirectoryChange&)> onChange)
        : inotify_(std::move(inotify)),
          directory_(std::move(directory)),
          maxWatches_(maxWatches),
          onChange_(std::move(onChange)),
          alive_(std::make_shared<bool>(true)) {}

    ~InotifyWatch() override { *alive_ = false; }  // the descriptor's close drops every watch

    bool start() {
        directoryWatch_ = ::inotify_add_watch(inotify_.get(), directory_.c_str(), kDirectoryMask);
        if (directoryWatch_ < 0) return false;
        followAll();
        // The loop waits on an epoll set that holds the inotify descriptor, not on the descriptor
        // itself: holding then takes the descriptor out of the set, which the loop does not see,
        // where switching the loop's own notifier off and on would wake the loop each time.
        poller_ = FileDescriptor(::epoll_create1(EPOLL_CLOEXEC));
        if (poller_ && !control(EPOLL_CTL_ADD, EPOLLIN)) poller_ = FileDescriptor();
        notifier_ = std::make_unique<QSocketNotifier>(poller_ ? poller_.get() : inotify_.get(), QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readEvents(); });
        return true;
    }

    Coverage coverage() const override { return coverage_; }

    // The kernel queues the events meanwhile (a run of writes to one file as one event); an
    // overflowing queue still says so when it is read.
    void hold() override {
        if (held_) return;
        held_ = true;
        if (!poller_ || !control(EPOLL_CTL_MOD, 0)) notifier_->setEnabled(false);
    }
    void release() override {
        if (!held_) return;
        held_ = false;
        if (!notifier_->isEnabled()) {
            notifier_->setEnabled(true);
        } else if (!control(EPOLL_CTL_MOD, EPOLLIN)) {
            // Not back in the set: the loop waits on the descriptor itself from now on.
            notifier_ = std::make_unique<QSocketNotifier>(inotify_.get(), QSocketNotifier::Read);
            QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readEvents(); });
            poller_ = FileDescriptor();
        }
        readEvents();
    }
    // Held all along, the descriptor stays out of the loop's set: a read and no other call.
    void takeHeld() override {
        hold();
        readEvents();
    }

private:
    enum class Level { conversation, systemFolder, logs };
    struct Followed {
        std::string conversation;
        Level level;
    };

    // Every conversation folder not followed yet: at the start, and after lost events.
    void followAll() {
        DIR* listing = ::opendir(directory_.c_str());
        if (!listing) return;
        while (const dirent* entry = ::readdir(listing)) {
            if (coverage_ == Coverage::watchLimitReached) break;
            if (entry->d_name[0] == '.' || byConversation_.count(entry->d_name) != 0) continue;
            if (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK) continue;
            follow(entry->d_name);
        }
        ::closedir(listing);
    }

    // Watches the deepest folder of the conversation's transcript path that exists. Returns
    // whether that is the transcript folder itself.
    bool follow(const std::string& conversation) {
        unfollow(conversation);
        if (coverage_ == Coverage::watchLimitReached) return false;
        const std::string base = directory_.string() + "/" + conversation;
        const struct {
            Level level;
            std::string path;
            uint32_t mask;
        } levels[] = {
            {Level::logs, base + "/" + layout::systemFolder + "/" + layout::logsFolder, kLogsMask},
            {Level::systemFolder, base + "/" + layout::systemFolder, kSystemFolderMask},
            {Level::conversation, base, kConversationMask},
        };
        for (const auto& level : levels) {
            if (maxWatches_ && followed_.size() + 1 >= *maxWatches_) {
                watchLimitReached();
                return false;
            }
            const int wd = ::inotify_add_watch(inotify_.get(), level.path.c_str(), level.mask);
            if (wd >= 0) {
                // Two names for one folder (links) share one watch; it stays with the first.
                if (wd == directoryWatch_ || !followed_.try_emplace(wd, Followed{conversation, level.level}).second) {
                    return false;
                }
                byConversation_[conversation] = wd;
                return level.level == Level::logs;
            }
            if (errno == ENOENT || errno == ENOTDIR) continue;  // not made yet: one level up
            if (errno == ENOSPC) {
                watchLimitReached();
            } else {
                missed_ = true;  // refused (no permission, say): only a full scan sees this one
            }
            return false;
        }
        return false;  // the conversation folder itself is gone
    }

    bool control(int operation, uint32_t events) {
        epoll_event event{};
        event.events = events;
        event.data.fd = inotify_.get();
        return ::epoll_ctl(poller_.get(), operation, inotify_.get(), &event) == 0;
    }

    void unfollow(const std::string& conversation) {
        const auto found = byConversation_.find(conversation);
        if (found == byConversation_.end()) return;
        ::inotify_rm_watch(inotify_.get(), found->second);
        followed_.erase(found->second);  // its IN_IGNORED finds nothing
        byConversation_.erase(found);
    }

    // Holding on to watches that cannot cover every conversation would only take them from other
    // programs: all but the data directory's are given back.
    void watchLimitReached() {
        for (const auto& [wd, followed] : followed_) ::inotify_rm_watch(inotify_.get(), wd);
        followed_.clear();
        byConversation_.clear();
        if (coverage_ == Coverage::everyTranscript) missed_ = true;
        coverage_ = Coverage::watchLimitReached;
    }

    void add(DirectoryChange::Kind kind, const std::string& conversation = {}) {
        DirectoryChange change{kind, conversation};
        if (!changes_.empty() && changes_.back() == change) return;  // a run of writes is one change
        changes_.push_back(std::move(change));
    }

    void readEvents() {
        readInotifyEvents(inotify_.get(), [this](const inotify_event& event) { handle(event); });
        if (missed_) {
            missed_ = false;
            add(DirectoryChange::Kind::missed);
        }
        std::vector<DirectoryChange> changes;
        changes.swap(changes_);
        // A receiver may drop the watch while it hears about a change.
        const std::shared_ptr<bool> alive = alive_;
        for (const DirectoryChange& change : changes) {
            if (!*alive) return;
            onChange_(change);
        }
    }

    void handle(const inotify_event& event) {
        if (event.mask & IN_Q_OVERFLOW) {
            // Folders made meanwhile may have no watch: every conversation is looked at again.
            missed_ = true;
            followAll();
            return;
        }
        const std::string name = event.len > 0 ? std::string(event.name) : std::string();
        if (event.wd == directoryWatch_) {
            handleDirectory(event, name);
            return;
        }
        const auto found = followed_.find(event.wd);
        if (found == followed_.end()) return;  // a watch given up already
        const Followed followed = found->second;
        if (event.mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
            // The folder went (or was moved away, where its watch would follow the wrong folder):
            // wait one level up again. The transcript may have gone with it.
            followed_.erase(found);
            byConversation_.erase(followed.conversation);
            if (!(event.mask & IN_IGNORED)) ::inotify_rm_watch(inotify_.get(), event.wd);
            follow(followed.conversation);
            add(DirectoryChange::Kind::transcript, followed.conversation);
            return;
        }
        if (followed.level == Level::logs) {
            if (name == layout::fileName) add(DirectoryChange::Kind::transcript, followed.conversation);
            return;
        }
        // A folder on the way was made: follow it down. What was written in it before its watch
        // existed is looked at once, through the transcript's rescan.
        const char* next = followed.level == Level::conversation ? layout::systemFolder : layout::logsFolder;
        if (name == next && follow(followed.conversation)) {
            add(DirectoryChange::Kind::transcript, followed.conversation);
        }
    }

    void handleDirectory(const inotify_event& event, const std::string& name) {
        if (event.mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
            // The data directory itself went: nothing here is followed any more.
            if (coverage_ == Coverage::everyTranscript) coverage_ = Coverage::directoryOnly;
            missed_ = true;
            return;
        }
        if (name.empty() || name[0] == '.') return;
        if (event.mask & (IN_CREATE | IN_MOVED_TO)) {
            // A conversation folder is often made with its contents already in it (moved in, or
            // made faster than this watch): its transcript is looked at once.
            if (follow(name)) add(DirectoryChange::Kind::transcript, name);
        } else if (event.mask & (IN_DELETE | IN_MOVED_FROM)) {
            unfollow(name);
        }
        add(DirectoryChange::Kind::listing);
    }

    FileDescriptor inotify_;
    std::filesystem::path directory_;
    std::optional<size_t> maxWatches_;
    std::function<void(const DirectoryChange&)> onChange_;
    std::shared_ptr<bool> alive_;
    int directoryWatch_ = -1;
    std::unordered_map<int, Followed> followed_;           // by watch descriptor
    std::unordered_map<std::string, int> byConversation_;  // the one watch of each conversation
    Coverage coverage_ = Coverage::everyTranscript;
    bool missed_ = false;
    std::vector<DirectoryChange> changes_;  // of the events being read
    bool held_ = false;
    FileDescriptor poller_;                      // the epoll set the loop waits on, when there is one
    std::unique_ptr<QSocketNotifier> notifier_;  // declared last: gone before the descriptors close
};

}  // namespace

std::unique_ptr<DirectoryWatch> InotifyDirectoryWatcher::watch(const std::filesystem::path& directory,
                                                               std::function<void(const DirectoryChange&)> onChange) {
    FileDescriptor inotify(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!inotify) return nullptr;  // no inotify here (or no instance left): the caller scans on its own
    auto watch = std::make_unique<InotifyWatch>(std::move(inotify), directory, maxWatches_, std::move(onChange));
    if (!watch->start()) return nullptr;
    return watch;
}

}  // namespace halvorn
