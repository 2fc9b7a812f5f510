#pragma once

// Which data folder the menu's window program uses, by the rule its
// launcher follows, and the choice of another one.
//
// The launcher enters, in this order: the folder named in the choice file
// when it holds a folder 買う物; the user's own folder when it holds one;
// the installed sample data.

#include <QString>

namespace prep {

// The data folder's own name, which a folder that holds data holds.
QString dataFolderName();

// Takes a folder; gives true when it holds a folder 買う物.
bool holdsDataFolder(const QString &folder);

// The user's own folder: $XDG_DATA_HOME/pelvarin05 when XDG_DATA_HOME is an
// absolute path, else $HOME/.local/share/pelvarin05. Whether it exists or
// not. Raises only std::bad_alloc.
QString ownFolder();

// The choice file: $XDG_CONFIG_HOME/pelvarin05/data-folder when
// XDG_CONFIG_HOME is an absolute path, else $HOME/.config/pelvarin05/
// data-folder. It holds one absolute folder name and a line feed.
QString choiceFile();

// The folder the choice file names: its first line when that is an
// absolute path; empty when there is no such file or line. Raises only
// std::bad_alloc.
QString chosenFolder();

// The installed sample data as the launcher tells it (PELVARIN05_SAMPLE_DATA);
// empty when the program was not started by the launcher.
QString sampleFolder();

// The folder the menu's window program uses now, by the launcher's rule;
// empty when none of them holds 買う物.
QString menuFolder();

// Takes an absolute folder; makes it the one the menu's window program
// uses: the user's own folder removes the choice file, which makes the rule
// fall back to it; any other is written to the choice file, which is
// replaced whole. Gives an empty text, or why it failed (Japanese, one
// line). A folder whose name holds a line feed cannot be chosen.
QString chooseForMenu(const QString &folder);

// Takes a folder that holds 買う物 and a folder to make (which must not hold
// one); copies the data folder there, every file and folder of it, through
// a hidden folder beside it that takes its name only once the copy is
// whole. Gives an empty text, or why it failed (Japanese, one line), with
// nothing left behind.
QString copyDataFolder(const QString &from, const QString &to);

} // namespace prep
