#pragma once

// Moving files to the desktop's trash, and only there.

#include <QString>

namespace prep {

// Takes a path (a file or a folder); moves it to the desktop's trash with
// QFile::moveToTrash, after making the user's data folder (XDG_DATA_HOME or
// ~/.local/share), without which Qt would take a folder "files" of the
// current directory for the trash. A result is taken only when the path it
// ends in lies inside a trash's folder "files" (…/Trash/files,
// …/.Trash-<uid>/files, …/.Trash/<uid>/files); anything moved elsewhere is
// moved back, with the record Qt wrote for it removed. Gives true when the
// path is in the trash; false when it stays where it was.
bool moveToTrash(const QString &path);

// Takes a path that moveToTrash gave; gives true when it lies inside a
// trash's folder "files" as described there.
bool isInTrash(const QString &path);

} // namespace prep
