#pragma once

// Saving a data folder being edited: the kinds file and each catalogue and
// picture that changed, each written whole to a temporary file beside it
// and put on disk before any of them takes its place, so that a failure
// leaves every file as it was; then kinds removed go to the trash.

#include <QString>
#include <QStringList>

#include <functional>

namespace prep {

class PrepDocument;

// Why the document cannot be saved as it stands: one line per goods whose
// name breaks the rules or is taken twice (only goods added or renamed: a
// name read from the file and left as it was is no obstacle). Empty when it
// can.
QStringList saveObstacles(const PrepDocument &document);

struct SaveOutcome {
    bool saved = false;
    // Why nothing was saved (Japanese); every file is then as it was.
    QString failure;
    // Files written, relative to the folder ("買う物/どうぶつ.csv").
    QStringList written;
    // Kinds added or renamed: the window program offers them at its next
    // start. Catalogues or pictures changed: at its next choice of the kind.
    bool kindsChanged = false;
    bool goodsChanged = false;
    // What happened to the files of removed kinds that did not go to the
    // trash (Japanese, one line each).
    QStringList notes;
};

// Asked for a file or folder of a removed kind that cannot go to the trash:
// whether to delete it outright.
using DeleteQuestion = std::function<bool(const QString &path)>;

// Saves the document (which must have no saveObstacles) into its folder and
// marks it saved. Kinds renamed take their catalogue and picture folder with
// them. Pictures are written as 24-bit bitmaps; goods renamed get a copy of
// their picture under the new name (the old file stays, as other kinds may
// share it). Catalogues and the kinds file are code page 932 with CR LF line
// ends; lines not edited keep their bytes.
SaveOutcome saveDocument(PrepDocument &document, const DeleteQuestion &deleteOutright);

} // namespace prep
