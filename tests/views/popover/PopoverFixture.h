#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QColor>

#include "StoreHarness.h"

namespace halvorn::testing {

// A store on fakes whose snapshot comes from records the test chooses, computed the real way.
struct PopoverFixture : StoreHarness {
    PopoverFixture() {
        now = Instant{760000000};
        metrics = SystemMetrics::make(now, 0.42, 6ull << 30, 16ull << 30);
    }

    std::vector<RunningApplication> applications;
    std::optional<int32_t> frontmost;

    static RunningApplication application(int32_t pid, std::string name, QColor color) {
        RunningApplication app;
        app.processIdentifier = pid;
        app.bundleIdentifier = "app" + std::to_string(pid);
        app.localizedName = std::move(name);
        app.icon = QImage(32, 32, QImage::Format_ARGB32_Premultiplied);
        app.icon.fill(color);
        return app;
    }

    // A conversation with one step per entry of `actual`, the newest `ageSeconds` old; each step
    // has a quarter of its tokens as output and three times its input read from the cache.
    void addConversation(std::vector<int64_t> actual, double ageSeconds) {
        ConversationRecord record{"c" + std::to_string(records.size()), "title", "Auto", now - ageSeconds, {}};
        for (size_t i = 0; i < actual.size(); ++i) {
            const int64_t output = actual[i] / 4;
            const int64_t input = actual[i] - output;
            record.steps.push_back({static_cast<int64_t>(i),
                                    now - ageSeconds - 60.0 * static_cast<double>(actual.size() - 1 - i), input,
                                    3 * input, output, "Auto"});
        }
        records.push_back(std::move(record));
    }

    AppStateStore& build() {
        workspace->applications = applications;
        workspace->frontmost = frontmost;
        workspace->ownPid = 1;
        return StoreHarness::build();
    }
};

}  // namespace halvorn::testing
