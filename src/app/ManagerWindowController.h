#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QPointer>

#include "AppStateStore.h"

class QWidget;

namespace halvorn {

class ManagerWindowView;

// Owns the console window: creates it on the first request, brings the same window back on every
// later one, and decides what stays of the program on screen when it closes.
class ManagerWindowController final : public QObject {
    Q_OBJECT

public:
    // Regular: the console is an ordinary window with a taskbar entry. Accessory: nothing of the
    // program is shown besides the status item and the capsule. The console's taskbar entry is
    // the application icon: closing the console hides it (accessory) only while a surface is on
    // and `hideDockWhenClosed` says so; otherwise the console is minimised and its entry stays.
    enum class ActivationPolicy { regular, accessory };

    static constexpr int windowWidth = 760;
    static constexpr int windowHeight = 520;
    static constexpr const char* windowTitle = QT_TRANSLATE_NOOP("Tray", "Halvorn 控制台");

    explicit ManagerWindowController(QObject* parent = nullptr);
    ~ManagerWindowController() override;

    // The process-wide controller, made on first use on the main thread and never released.
    static ManagerWindowController& shared();

    // Keeps the store weakly.
    void attach(AppStateStore& store);
    void showWindow();

    // What the overview tab's "重置悬浮条位置" does; set by whoever owns the capsule.
    std::function<void()> resetCapsulePosition;

    QWidget* window() const { return window_.get(); }
    ManagerWindowView* view() const { return view_; }
    ActivationPolicy activationPolicy() const { return activationPolicy_; }
    int windowsCreated() const { return windowsCreated_; }

private:
    friend class ConsoleWindow;
    // Whether closing the console hides it rather than minimising it; decided as the close comes.
    bool hidesWhenClosed() const;
    void windowWillClose(bool hidden);

    QPointer<AppStateStore> store_;
    std::unique_ptr<QWidget> window_;
    ManagerWindowView* view_ = nullptr;
    ActivationPolicy activationPolicy_ = ActivationPolicy::regular;
    int windowsCreated_ = 0;
};

}  // namespace halvorn
