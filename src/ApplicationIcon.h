#pragma once

// The application's icon and the name under which the desktop knows the
// program.

#include <QIcon>

// The id of the program's desktop entry, AppStream component and icon: the
// desktop links the window to its menu entry and icon by this name.
inline constexpr char16_t DesktopEntryId[] = u"io.github.pelvarin.pelvarin05";

// Gives the application's icon from the program's resources: the 32 x 32
// picture in 16 colours that the window shows, with larger pictures of the
// same drawing (48, 64, 128 and 256 pixels) for desktops that want them.
// The pictures are read at the first call and shared by every icon this
// gives (on X11 the window hands all of them to the window manager when it is
// created). Needs the application object. Raises nothing.
QIcon applicationIcon();
