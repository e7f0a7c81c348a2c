#pragma once

#include <filesystem>
#include <memory>

#include <QString>

#include "CapsuleWindowSupport.h"
#include "CompositorProbe.h"
#include "DesktopNotifier.h"
#include "DirectoryWatcher.h"
#include "ImageFilePicker.h"
#include "LoginItemService.h"
#include "Screens.h"
#include "StatusItem.h"
#include "UserDefaults.h"
#include "Workspace.h"

// The one place that picks the platform backends.
namespace halvorn::platform {

std::unique_ptr<UserDefaults> makeUserDefaults();
std::unique_ptr<DirectoryWatcher> makeDirectoryWatcher();
std::unique_ptr<LoginItemService> makeLoginItemService();
std::unique_ptr<ImageFilePicker> makeImageFilePicker();
// X11 when the program runs on Qt's X11 platform; otherwise a workspace that lists nothing.
std::unique_ptr<Workspace> makeWorkspace();

// The screens as the toolkit reports them, converted to the capsule's coordinates.
std::unique_ptr<Screens> makeScreens();
// The floating capsule's window hints: X11's when the program runs on Qt's X11 platform.
std::unique_ptr<CapsuleWindowSupport> makeCapsuleWindowSupport();

// Whether translucent windows are blended: X11's compositing manager on Qt's X11 platform.
std::unique_ptr<CompositorProbe> makeCompositorProbe();

// Desktop notifications over the session bus.
std::unique_ptr<DesktopNotifier> makeDesktopNotifier();

// The tray item: our StatusNotifierItem, or the XEmbed tray icon where no watcher runs.
std::unique_ptr<StatusItem> makeStatusItem();

// Names the desktop entry `desktopFileName` on every top-level window the program makes from now
// on, where the toolkit leaves that out (X11); the taskbar then shows the entry's icon and the
// desktop matches the window to its menu entry. Call with the application running.
void labelWindowsWithDesktopEntry(const QString& desktopFileName);

// Where the program keeps files of its own: $XDG_DATA_HOME (~/.local/share).
std::filesystem::path applicationSupportDirectory();

}  // namespace halvorn::platform
