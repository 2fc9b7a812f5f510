#pragma once

// The application's icon and the name under which the desktop knows the
// program.

#include <QIcon>

class QWidget;

// The id of the program's desktop entry, AppStream component and icon: the
// desktop links the window to its menu entry and icon by this name.
inline constexpr char16_t DesktopEntryId[] = u"io.github.pelvarin.pelvarin05";

// Gives the application's icon from the program's resources: the 32 x 32
// picture in 16 colours that the window shows, with larger pictures of the
// same drawing (48, 64, 128 and 256 pixels) for desktops that want them.
// The pictures are read at the first call and shared by every icon this
// gives. Needs the application object. Raises nothing.
QIcon applicationIcon();

// Gives the pictures of the application's icon that a window needs as it
// appears: 32 x 32 (the 16-colour picture) and 48 x 48, what window managers
// draw in title bars and task bars. Read at the first call; needs the
// application object. Raises nothing.
QIcon applicationStartIcon();

// Gives a top-level window, not yet shown, the application's start icon now
// and the whole icon once the window has first been exposed and painted. On
// X11 a window hands every picture of its icon to the window manager as it
// is created, before it is mapped; the larger pictures (about 350 kB of
// pixels) would delay its first paint, and a desktop asks for them only
// later (task switchers). A window that is never exposed (started
// minimised) keeps the start icon until it is.
void giveApplicationIcon(QWidget &window);
