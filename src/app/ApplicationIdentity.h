#pragma once

namespace halvorn {

// Names the program to the desktop: its name, its desktop entry and its icon, which every window
// (console, popover, capsule, menus, dialogs) then carries. The icon is the installed theme icon,
// else the one built into the program. Called once the application object exists and before the
// first window is made: the X11 platform stamps these on each window as it creates it.
void applyApplicationIdentity();

}  // namespace halvorn
