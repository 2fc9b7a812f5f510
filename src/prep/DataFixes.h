#pragma once

// The fixes of the data folder check: the safe and mechanical ones, which
// change only what they are for, and each file only by replacing it whole.

#include "prep/Problem.h"

#include <QString>

#include <vector>

namespace prep {

// Takes the checked folder and a problem with a fix; gives what applying the
// fix will do, one line, naming the files as the problem does. Empty for a
// problem without fix. Raises only std::bad_alloc.
QString fixDescription(const QString &folder, const Problem &problem, Language language);

// Takes problems; gives those with a fix, each fix once (the line feeds of a
// catalogue are mended by one fix however many of its lines they join), in
// order. Raises only std::bad_alloc.
std::vector<Problem> distinctFixes(const std::vector<Problem> &problems);

struct FixOutcome {
    bool done = false;
    // Why the fix failed, one line; empty when it was done.
    QString reason;
};

// Takes the checked folder (as checkDataFolder took it) and a problem with a
// fix, and applies the fix to the files as they are now:
// - CrLfLineEnds: a carriage return goes before every line feed of the file
//   that has none before it; no other byte changes. A file without such a
//   line feed is left alone (done).
// - BitmapFromPicture: the picture is read as Qt reads it, turned upright by
//   its orientation tag, transparency laid on white, and written as a 24-bit
//   bitmap under fixTarget, which must not exist unless it is the picture
//   itself; then the picture's bytes are first kept, unchanged, in a new file
//   beside it named after its format (<name>.png, or <name>-original.png and
//   so on where that is taken).
// Every file is written to a temporary file beside it, put on disk and then
// renamed into its place, so a failure leaves each file as it was.
// Raises only std::bad_alloc.
FixOutcome applyFix(const QString &folder, const Problem &problem, Language language);

} // namespace prep
