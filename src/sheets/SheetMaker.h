#pragma once

// Sheets made by the window itself: one worksheet window, built off the
// screen and never shown, renews its sheet from a given seed and gives the
// sheet image as its print takes it, over the sheet's extent.

#include "toolkit/BaseFolder.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

class TFormPelvarin05;

namespace sheets {

// A failure of the window's operations: the window's own message (code page
// 932) and the file it concerns (a host path, empty when none).
class SheetFailure : public std::exception {
public:
    SheetFailure(std::string cp932Message, QString file)
        : m_message(std::move(cp932Message)), m_file(std::move(file)) {}
    const std::string &message() const noexcept { return m_message; }
    const QString &file() const noexcept { return m_file; }
    const char *what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
    QString m_file;
};

// An item whose price text does not count as a price.
struct UncountedPrice {
    QString item;
    QString price;
};

class SheetMaker {
public:
    // Builds the window and loads the catalogue of the kind with the count
    // range lower..upper (1 <= lower <= upper <= 5) from the data folder in
    // base (the current directory of each access unless given). The
    // window's own start runs on a stand-in data folder, so that the kind
    // "いろいろ" it starts with need not exist; the process's current
    // directory is never changed. Needs a QApplication prepared as the
    // window program's. Raises SheetFailure for a catalogue that cannot be
    // read.
    SheetMaker(const QString &kind, int lower, int upper, toolkit::BaseFolder base = toolkit::BaseFolder());
    ~SheetMaker();

    // Renews the sheet with the generator seeded with seed and gives the sheet
    // image without the button panel and the settings box, over the sheet's
    // extent. Raises SheetFailure naming the picture that cannot be loaded.
    QImage sheet(std::uint32_t seed);

    // Writes the totals of the sheet last made into its answer blanks of the
    // image: each row's total of the prices its generation drew, followed by
    // "円" in red, its "円" where the blank's stands, on the underline; "?"
    // for a row with an item whose price does not count, each such item
    // added to uncounted.
    void writeAnswers(QImage &sheet, std::vector<UncountedPrice> &uncounted) const;

private:
    std::unique_ptr<TFormPelvarin05> m_window;
    QString m_kind;
};

} // namespace sheets
