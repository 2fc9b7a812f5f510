#pragma once

// Sheets made by the window itself: one worksheet window, built off the
// screen and never shown, renews its sheet from a given seed and gives the
// sheet image as its print takes it, over the sheet's extent.

#include "sheets/AnswerTotal.h"
#include "sheets/SheetFailure.h"
#include "toolkit/BaseFolder.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>

class TFormPelvarin05;

namespace sheets {

class SheetMaker {
public:
    // Builds the window and loads the catalogue of the kind with the count
    // range lower..upper (1 <= lower <= upper <= 5) from the data folder in
    // base (the current directory of each access unless given). The
    // window's own start runs on a stand-in data folder, so that the kind
    // "いろいろ" it starts with need not exist; the process's current
    // directory is never changed. Needs a QApplication prepared as the
    // window program's. Raises SheetFailure for a catalogue that cannot be
    // read (one that is not there with the kinds of the data folder as its
    // detail) and for a catalogue without items.
    SheetMaker(const QString &kind, int lower, int upper, toolkit::BaseFolder base = toolkit::BaseFolder());
    ~SheetMaker();

    // Renews the sheet with the generator seeded with seed and gives the sheet
    // image without the button panel and the settings box, over the sheet's
    // extent. Raises SheetFailure naming the picture that cannot be loaded.
    QImage sheet(std::uint32_t seed);

    // What the generation of the sheet last made drew.
    const generation::SheetReport &report() const;
    // The placement's gap between items, for pictureFit.
    static int itemGap();

    // Writes the key into the answer blanks of the image of the sheet last
    // made: each row's total followed by "円" in red, its "円" where the
    // blank's stands, on the underline; "?" for a row without a total.
    void writeAnswers(QImage &sheet, const std::array<RowKey, generation::ProblemRows> &key) const;

private:
    std::unique_ptr<TFormPelvarin05> m_window;
    QString m_kind;
};

} // namespace sheets
