#pragma once

#include <QObject>

namespace halvorn {

// Connects the store to the surfaces at launch and opens the console, shows the console again
// when the program is launched a second time, and stops monitoring when the program quits. The
// program keeps running when its last window closes.
class AppDelegate final : public QObject {
    Q_OBJECT

public:
    explicit AppDelegate(QObject* parent = nullptr);

    void applicationDidFinishLaunching();
    bool applicationShouldHandleReopen();
    void applicationWillTerminate();
};

}  // namespace halvorn
