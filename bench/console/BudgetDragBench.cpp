// Drags the console's budget slider from one end of its range to the other and back, the way a
// hand does it (one pointer move per pixel), with the real store writing the real settings file,
// and prints how long the main thread was busy with each move: the longest is the stall a person
// would feel. `--synchronous` saves on the main thread, for comparison.
//   halvorn_budget_drag_bench [--synchronous] [--conversations N]
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionSlider>

#include "AppStateStore.h"
#include "console/BudgetSlider.h"
#include "console/ManagerWindowView.h"
#include "console/QuotaTab.h"
#include "fake/FakeWorkspace.h"
#include "json/SettingsDocument.h"
#include "xdg/JsonFileUserDefaults.h"

using namespace halvorn;

namespace {

// A realistic week of work: conversations of 40 steps each, spread over the last seven days.
std::vector<ConversationRecord> records(int conversations, Instant now) {
    std::vector<ConversationRecord> all;
    for (int c = 0; c < conversations; ++c) {
        // With 300 conversations, conversation 150 is 150/300 of seven days old, that is 302400 s
        // before now, so ages are spread evenly over the week.
        const double age = 7 * 86400.0 * c / std::max(1, conversations);
        ConversationRecord record{"c" + std::to_string(c), "conversation " + std::to_string(c), "Auto", now - age, {}};
        for (int s = 0; s < 40; ++s) {
            // Steps are 60 s apart and end one minute before the conversation's instant: step 0 is
            // 2400 s earlier and step 39 is 60 s earlier.
            record.steps.push_back({s, now - age - 60.0 * (40 - s), 12000 + s, 36000, 3000, "Auto"});
        }
        all.push_back(std::move(record));
    }
    return all;
}

void move(QWidget* slider, QPoint at, QEvent::Type type, Qt::MouseButtons buttons) {
    // A move reports no changed button and carries the held one in `buttons`, while a press or
    // release reports the left button as the one that changed.
    QMouseEvent event(type, at, slider->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
    // sendEvent delivers the event synchronously, so the slider has handled it before the timer is
    // read.
    QApplication::sendEvent(slider, &event);
}

}  // namespace

int main(int argc, char** argv) {
    // The platform variable is only read when QApplication is constructed, so it must be set
    // before that, and no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    bool synchronous = false;
    int conversations = 300;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--synchronous") == 0) synchronous = true;
        // --conversations takes the next argument and is ignored when it is the last one.
        if (std::strcmp(argv[i], "--conversations") == 0 && i + 1 < argc) conversations = std::atoi(argv[++i]);
    }
    QApplication application(argc, argv);
    // A fixed style makes the handle's geometry the same whatever the desktop's default style is.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    char folderTemplate[] = "/tmp/halvorn-drag-XXXXXX";
    // mkdtemp replaces the X's in place, which is why the template is a writable array.
    const std::filesystem::path folder = ::mkdtemp(folderTemplate);
    const Instant now = Instant::now();
    AppStateStoreParts parts;
    auto all = records(conversations, now);
    parts.scanAll = [all] { return all; };
    parts.sample = [now] { return SystemMetrics::make(now, 0.2, 4ull << 30, 16ull << 30); };
    parts.scanExecutor = SerialExecutor::makeThreadExecutor();
    parts.sampleExecutor = SerialExecutor::makeThreadExecutor();
    parts.scheduler = Scheduler::makeEventLoopScheduler();
    auto defaults = std::make_unique<JsonFileUserDefaults>(folder / "defaults.json");
    QuotaSettings initial;
    initial.preset = QuotaPreset::custom;
    // The settings are written before the store is built, so the store starts from the custom
    // preset.
    defaults->replaceDocument({{std::string(SettingsStore::settingsKey), encodeSettingsDocument(initial)}});
    parts.userDefaults = std::move(defaults);
    parts.workspace = std::make_unique<FakeWorkspace>();
    parts.brainDirectory = folder;
    parts.saveSettingsInBackground = !synchronous;
    AppStateStore store(std::move(parts));
    bool refreshed = false;
    store.refreshAll([&refreshed] { refreshed = true; });
    while (!refreshed) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);

    store.setSelectedManagerTab(ManagerTab::quota);
    ManagerWindowView view(store, [] {});
    view.resize(760, 520);
    view.show();
    QApplication::processEvents();
    // The slider is looked up after show and processEvents, so it has its laid-out size.
    auto* slider = qobject_cast<QuotaTab*>(view.tabContent())->budgetSlider();

    // The option mirrors the slider's current value, so the handle rectangle is where the slider
    // draws it and the press lands on the handle.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = option.sliderValue = slider->value();
    option.orientation = Qt::Horizontal;
    const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    const int y = handle.center().y();
    const int left = handle.center().x();
    // The drag goes to the widget's last pixel, which lies past the end of the track.
    const int right = slider->width() - 1;

    std::vector<double> steps;
    QElapsedTimer timer;
    move(slider, QPoint(left, y), QEvent::MouseButtonPress, Qt::LeftButton);
    const auto step = [&](int x) {
        timer.start();
        move(slider, QPoint(x, y), QEvent::MouseMove, Qt::LeftButton);
        // Timing covers the move and everything it queued on the main thread, which is the stall
        // being measured.
        QApplication::processEvents();  // the repaint and anything the change queued
        steps.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    };
    for (int x = left; x <= right; ++x) step(x);
    // The return pass runs to x = 0 rather than to `left`, so it makes right + 1 moves against
    // right - left + 1 on the way out.
    for (int x = right; x >= 0; --x) step(x);
    move(slider, QPoint(0, y), QEvent::MouseButtonRelease, Qt::NoButton);
    timer.start();
    // Whatever saving is still pending after the release is timed on its own.
    store.settingsStore().flushSettings();
    const double flush = static_cast<double>(timer.nsecsElapsed()) / 1e6;

    std::vector<double> sorted = steps;
    std::sort(sorted.begin(), sorted.end());
    // Index q*(n-1) is truncated: with 1001 moves, the median is entry 500 and p99 is entry 990.
    const auto at = [&](double q) { return sorted[static_cast<size_t>(q * static_cast<double>(sorted.size() - 1))]; };
    // A fresh reader takes the budget from the file on disk, not from the store's memory.
    const auto stored = decodeSettingsDocument(
        JsonFileUserDefaults(folder / "defaults.json").string(SettingsStore::settingsKey).value_or(""));
    std::printf("%s saving, %d conversations, %zu pointer moves over %d px\n",
                synchronous ? "synchronous" : "background", conversations, steps.size(), right - left);
    std::printf("main thread per move: median %.2f ms, p99 %.2f ms, longest %.2f ms; final flush %.2f ms\n", at(0.5),
                at(0.99), sorted.back(), flush);
    std::printf("stored budget after the drag: %.0f (slider shows %.0f M)\n", stored ? stored->customBudget5h : -1.0,
                slider->millions());
    std::filesystem::remove_all(folder);
    // The exit code is nonzero unless the saved budget matches the store's final setting, so a
    // save lost during the drag fails the run.
    return stored && stored->customBudget5h == store.settings().customBudget5h ? 0 : 1;
}
