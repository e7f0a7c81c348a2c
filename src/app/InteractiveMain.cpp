#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include <QApplication>
#include <QTranslator>

#include "AppDelegate.h"
#include "ApplicationIdentity.h"
#include "InstanceClaim.h"
#include "InterfaceTranslation.h"
#include "SharedStore.h"
#include "StatusStatePublisher.h"
#include "TerminationSignals.h"
#include "TranslationFolders.h"
#include "linux/GraphicalSession.h"
#include "posix/StateFile.h"
#include "xdg/RuntimeFiles.h"

namespace {

// Wayland lets no client place its own windows, keep one on top or see other applications, so
// the program asks for X11 (XWayland) whenever an X server answers and nothing else was asked.
// Without any display server the toolkit would abort with a core dump and advice to reinstall:
// false then, after saying what works instead. A platform asked for ("QT_QPA_PLATFORM" or the
// toolkit's "-platform" option) is taken as it is: it may need neither, as "offscreen" does.
bool chooseDisplayServer(int argc, char** argv) {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return true;
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument(argv[index] ? argv[index] : "");
        if (argument == "-platform" || argument == "--platform" || argument.starts_with("-platform=") ||
            argument.starts_with("--platform=")) {
            return true;
        }
    }
    switch (halvorn::platform::reachableDisplayServer()) {
        case halvorn::platform::DisplayServer::x11: qputenv("QT_QPA_PLATFORM", "xcb"); return true;
        case halvorn::platform::DisplayServer::wayland: qputenv("QT_QPA_PLATFORM", "wayland"); return true;
        case halvorn::platform::DisplayServer::none: break;
    }
    std::fputs(
        "halvorn: no graphical session found (no X display or Wayland compositor answers); "
        "`halvorn --status` and `halvorn --dump-json` work without one\n",
        stderr);
    return false;
}

}  // namespace

// The interactive program: the tray item, the capsule, the console. Loaded by `main` only when
// it is wanted, so the command-line modes start without mapping Qt and the desktop libraries.
extern "C" [[gnu::visibility("default")]] int halvornRunInteractive(int argc, char** argv) {
    using namespace halvorn;

    if (!chooseDisplayServer(argc, argv)) return 1;
    QApplication application(argc, argv);
    installInterfaceTranslation(processLocaleEnvironment(), translationFolders());
    applyApplicationIdentity();
    QApplication::setQuitOnLastWindowClosed(false);

    // Claimed before any slow start-up work, so a launch meanwhile finds this instance.
    const std::filesystem::path runtimeFiles = platform::runtimeFilesDirectory();
    InstanceClaim instance(runtimeFiles);
    switch (instance.claim()) {
        case InstanceClaim::Outcome::primary: break;
        case InstanceClaim::Outcome::handedOff: return 0;
        case InstanceClaim::Outcome::failed:
            std::fputs("halvorn: another instance is running but did not answer\n", stderr);
            return 1;
    }

    AppDelegate delegate;
    const TerminationSignals quitOnSignal;
    instance.onReopen = [&delegate] { delegate.applicationShouldHandleReopen(); };
    delegate.applicationDidFinishLaunching();
    // Only the instance that holds the claim publishes its figures for `halvorn --status`.
    const StateFile stateFile(runtimeFiles, platform::stateFileName);
    const StatusStatePublisher publisher(
        sharedStore(), [&stateFile](std::string_view bytes) { return stateFile.write(bytes); }, Instant::now,
        ::getpid());
    const int status = QApplication::exec();
    // A file left behind would be taken for a running instance's until its pid is reused or it
    // ages; a crash leaves it, and readers check both.
    if (!runtimeFiles.empty()) stateFile.remove();
    // Quitting never waits for a scan under way: the scanner's worker is let go, and the process
    // ends here, before static destructors could run under that worker's feet. Everything that
    // must reach the disk was written on the way out of the event loop.
    std::fflush(nullptr);
    std::quick_exit(status);
}

// `source` (a text of `context`) in the language the locale names, for the command line's help
// and report, which run without Qt otherwise: a copy the caller frees with `free`, or null when it
// stays as it is (the source language, or no translation found). Needs no application object;
// the translation is loaded on the first call.
extern "C" [[gnu::visibility("default")]] char* halvornTranslate(const char* context, const char* source) {
    using namespace halvorn;
    static const auto translator =
        loadInterfaceTranslation(chooseInterfaceLanguage(processLocaleEnvironment()), translationFolders());
    if (!translator) return nullptr;
    const QString text = translator->translate(context, source);
    if (text.isEmpty()) return nullptr;
    return ::strdup(text.toUtf8().constData());
}
