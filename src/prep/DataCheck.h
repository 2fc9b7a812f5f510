#pragma once

// The data folder check: reads a whole data folder by the rules the window
// program reads it by and finds every problem a lesson would run into.

#include "prep/Problem.h"

#include <QString>

#include <vector>

namespace prep {

// The tallest picture that stands whole in a problem row: the space above
// the price line of the sheet's item box, 132 pixels. Raises nothing.
int pictureAreaHeight();

// The widest picture of which five, side by side with the sheet's gaps, fit
// the item box, 151 pixels. Raises nothing.
int widestPictureForFullRow();

// Takes a folder (absolute, or relative to the current directory) that
// should hold the data folder 買う物, and the language of the messages.
// Reads the kinds file, the catalogue of every kind it lists and of the kind
// the window starts with (いろいろ), and the picture of every catalogue row,
// with the window program's own reading code, and gives every problem found
// in the kinds file's order: each kind's line, then its catalogue's problems
// by line, then those of the kind the window starts with when the kinds file
// does not list it; a picture is reported at the first row that names it.
// Changes nothing in the folder and leaves the current directory alone.
// Raises only std::bad_alloc.
std::vector<Problem> checkDataFolder(const QString &folder, Language language);

} // namespace prep
