#pragma once

// A problem that the data folder check finds, as plain data for the command
// line and for a window to show.

#include <QString>

namespace prep {

// The language of the check's texts.
enum class Language { Japanese, English };

enum class ProblemKind {
    DataFolderMissing, // no folder 買う物, or the folder cannot be entered
    KindsFileMissing,
    KindsFileUnreadable,
    TextInUtf8, // a kinds file or catalogue written in UTF-8
    EmptyKind,  // an empty line of the kinds file
    KindNotFileName,
    KindLeavesDataFolder,
    DuplicateKind,
    CatalogueMissing,
    CatalogueUnreadable,
    LineFeedsAlone, // lines ending in a line feed alone, read as one
    CatalogueEmpty,
    NameNotFileName,
    NameLeavesDataFolder,
    DuplicateName,
    PictureFolderMissing,
    PictureMissing,
    PictureUnreadable,
    PictureEmpty,      // a file of zero bytes: the sheet shows no picture
    PictureNotBitmap,  // no Windows bitmap the program can show
    PictureTooTall,    // cut off at the top of its row
    PictureTooWide,    // five of them do not fit a row
    PriceNotCountable, // the answer keys cannot add it
};

// What the fixes can do about a problem.
enum class FixKind {
    None,
    CrLfLineEnds,      // every line feed alone in the file becomes CR LF
    BitmapFromPicture, // fixSource, in a format Qt reads, written as a 24-bit
                       // bitmap under fixTarget, the original kept
};

struct Problem {
    ProblemKind kind = ProblemKind::DataFolderMissing;
    // The file the problem is found in, relative to the checked folder with
    // "/" between its steps ("買う物/どうぶつ.csv"); for a picture, the
    // catalogue whose line names it.
    QString file;
    // The line of that file, from 1; 0 when the problem is the whole file's.
    int line = 0;
    // The kind or item name concerned; empty when none.
    QString item;
    // What is wrong, one line, without the file and line.
    QString message;
    FixKind fix = FixKind::None;
    // Relative to the checked folder, as file: the file a fix reads and the
    // file it writes (the catalogue itself for CrLfLineEnds; for
    // BitmapFromPicture the picture to convert and the bitmap's place, the
    // same file when the picture only bears the bitmap's name).
    QString fixSource;
    QString fixTarget;
};

} // namespace prep
