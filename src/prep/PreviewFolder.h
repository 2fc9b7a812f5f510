#pragma once

// A data folder for a sheet of a kind as it is being edited, before it is
// saved: the kind's catalogue and pictures as the save would write them,
// every other file of the folder linked to where it is.

#include <QString>

namespace prep {

class PrepDocument;
struct Kind;

// Takes the document, one of its kinds and an empty folder; makes 買う物 in
// the folder so that the window program reads the kind there as the save
// would leave it. Gives an empty text, or why it could not (Japanese).
QString makePreviewFolder(const PrepDocument &document, const Kind &kind, const QString &folder);

// Whether the kind's files on disk are what the save would leave, so that a
// sheet of it can be made from the document's own folder.
bool kindIsSaved(const PrepDocument &document, const Kind &kind);

} // namespace prep
