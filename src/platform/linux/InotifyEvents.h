#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace halvorn {

// Reads every event waiting on the non-blocking inotify descriptor `fd` and hands each to
// `handle`, until none is left.
template <typename Handle>
void readInotifyEvents(int fd, Handle&& handle) {
    constexpr size_t kLargestEvent = sizeof(inotify_event) + NAME_MAX + 1;
    alignas(inotify_event) char buffer[64 * kLargestEvent];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        for (ssize_t offset = 0; offset < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            handle(*event);
        }
        // A read fills the buffer with as many whole events as wait: room left for the largest
        // one means none was left at that instant (a later one makes the descriptor readable).
        if (sizeof buffer - static_cast<size_t>(n) >= kLargestEvent) return;
    }
}

}  // namespace halvorn
