/*
 * Picks the concrete backend behind each platform interface, returning a new object from every
 * call. Where X11 and other desktops differ (workspace, capsule window hints, compositor probe,
 * window labels), the choice follows QGuiApplication::platformName() at call time: the X11 backend
 * on "xcb", and a toolkit-only or empty one otherwise. The other services have one backend each.
 */
#include "PlatformFactory.h"

#include <unistd.h>

#include <QGuiApplication>

#include "TrayStatusItem.h"
#include "linux/InotifyDirectoryWatcher.h"
#include "qt/FileDialogImagePicker.h"
#include "qt/QtCapsuleWindowSupport.h"
#include "qt/QtCompositorProbe.h"
#include "qt/QtScreens.h"
#include "x11/X11CapsuleWindowSupport.h"
#include "x11/X11CompositorProbe.h"
#include "x11/X11DesktopEntryLabels.h"
#include "x11/X11Workspace.h"
#include "xdg/AutostartLoginItem.h"
#include "xdg/FreedesktopNotifier.h"
#include "xdg/JsonFileUserDefaults.h"
#include "xdg/XdgDirectories.h"

namespace halvorn::platform {

namespace {

// Finds the running binary through the /proc/self/exe link, for the autostart entry to start; when
// the link cannot be read, the bare name "halvorn" stands in instead of failing.
std::filesystem::path ownExecutable() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path("halvorn") : path;
}

}  // namespace

std::unique_ptr<UserDefaults> makeUserDefaults() {
    return std::make_unique<JsonFileUserDefaults>(JsonFileUserDefaults::defaultFile());
}

std::unique_ptr<DirectoryWatcher> makeDirectoryWatcher() { return std::make_unique<InotifyDirectoryWatcher>(); }

std::unique_ptr<LoginItemService> makeLoginItemService() {
    return std::make_unique<AutostartLoginItem>(AutostartLoginItem::defaultEntry(), ownExecutable());
}

std::unique_ptr<ImageFilePicker> makeImageFilePicker() { return std::make_unique<FileDialogImagePicker>(); }

// Any platform name other than "xcb" gets the workspace that lists nothing, not an error.
std::unique_ptr<Workspace> makeWorkspace() {
    if (QGuiApplication::platformName() == QLatin1String("xcb")) return makeX11Workspace();
    return makeNullWorkspace();
}

std::unique_ptr<Screens> makeScreens() { return std::make_unique<QtScreens>(); }

std::unique_ptr<CapsuleWindowSupport> makeCapsuleWindowSupport() {
    if (QGuiApplication::platformName() == QLatin1String("xcb")) return makeX11CapsuleWindowSupport();
    return std::make_unique<QtCapsuleWindowSupport>();
}

std::unique_ptr<CompositorProbe> makeCompositorProbe() {
    if (QGuiApplication::platformName() == QLatin1String("xcb")) return makeX11CompositorProbe();
    return std::make_unique<QtCompositorProbe>();
}

std::unique_ptr<DesktopNotifier> makeDesktopNotifier() { return std::make_unique<FreedesktopNotifier>(); }

std::unique_ptr<StatusItem> makeStatusItem() { return std::make_unique<TrayStatusItem>(); }

// Nothing is installed off X11, so calling this there has no effect.
void labelWindowsWithDesktopEntry(const QString& desktopFileName) {
    // Elsewhere the toolkit tells the compositor itself (Wayland's application id).
    if (QGuiApplication::platformName() == QLatin1String("xcb")) installX11DesktopEntryLabels(desktopFileName);
}

// The same directory xdg::dataHome() gives, so its rules for an unset environment hold here too.
std::filesystem::path applicationSupportDirectory() { return xdg::dataHome(); }

}  // namespace halvorn::platform
