#pragma once

// Making a class set: the sheets of a kind, each the window's own sheet for
// its seed, then their answer keys, as one PDF file or one print job. The
// set is made one page at a time, so that a caller can make a page per turn
// of its event loop, show progress and cancel between pages; finishing and
// cancelling are steps of their own, and the warnings and the summary are
// plain values.

#include "sheets/AnswerTotal.h"
#include "sheets/PageSetup.h"
#include "sheets/SheetFailure.h"

#include <QPageSize>
#include <QSet>
#include <QSize>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace sheets {

// The most sheets a set may have.
constexpr int MostSheets = 1000;

struct SetRequest {
    QString kind = QStringLiteral("いろいろ");
    int lower = 1;             // fewest items per problem, 1 to upper
    int upper = 5;             // most items per problem, lower to 5
    int count = 1;             // sheets, 1 to MostSheets
    std::uint32_t seed = 0;    // the first sheet's seed, below SeedsPerDay
    bool answers = true;       // a key after the sheets for each sheet
    std::optional<QPageSize> paper; // nothing: A4 for a file, the queue's own paper for a printer
};

struct SetDestination {
    enum class Kind { File, Printer };
    Kind kind = Kind::File;
    // A file: its path, absolute or relative to the current directory. A
    // printer: the queue, empty for the print service's default printer.
    QString name;

    static SetDestination file(const QString &path) { return {Kind::File, path}; }
    static SetDestination printer(const QString &queue = QString()) { return {Kind::Printer, queue}; }
};

// Something about the set that its maker should know, found while making it.
struct SetWarning {
    enum class Kind {
        // An item a pupil can read whose price is no number: its row's
        // total shows "?".
        UncountedPrice,
        // A picture too wide or too tall for five in a row: what lies past
        // its box's edge is cut off, and prices cut off are left out of the
        // key.
        PictureTooLarge,
        // All pictures of the row fit, but the item's price label reaches
        // past the box's edge: its price is left out of the key.
        LabelCutOff,
    };
    Kind kind = Kind::UncountedPrice;
    QString setKind;     // the set's kind of goods
    QString item;        // the item's name
    QString price;       // the item's price text as the catalogue holds it
    QString pictureFile; // the item's picture, an absolute path
    QSize pictureSize;   // the picture's size in pixels
    bool tooWide = false;
    bool tooTall = false;
    QSize largestFit;    // the largest picture that fits five in a row
    int sheet = 0;       // the sheet it was first seen on, from 1

    // The warning as one line, in the language of the locale, without the
    // program's name. Raises only std::bad_alloc.
    QString text() const;
};

// The warnings of a set's sheets, each given once: an uncounted price once
// per item and price, a picture once per picture file, a label once per item
// and price.
class SetWarnings {
public:
    // Takes the set's kind and whether the set has keys (prices that do not
    // count matter only then).
    SetWarnings(QString kind, bool answers) : m_kind(std::move(kind)), m_answers(answers) {}

    // Takes the report of a sheet, its key, its number from 1 and the
    // placement's item gap; adds the warnings the sheet gives that were not
    // given before and counts the sheet when something on it is cut off.
    // Raises only std::bad_alloc.
    void addSheet(const generation::SheetReport &report, const std::array<RowKey, generation::ProblemRows> &key,
                  int sheet, int itemGap);

    // Every warning given, in the order found.
    const std::vector<SetWarning> &all() const { return m_warnings; }
    // The number of sheets on which something is cut off at a box's edge.
    int sheetsCutOff() const { return m_sheetsCutOff; }

private:
    void add(SetWarning warning, const QString &identity);

    QString m_kind;
    bool m_answers;
    std::vector<SetWarning> m_warnings;
    QSet<QString> m_given;
    int m_sheetsCutOff = 0;
};

// What a finished set is and where it went.
struct SetSummary {
    bool printed = false;
    QString destination; // the file's absolute path, or the queue
    int job = 0;         // the print job's number
    int pages = 0;
    std::uint32_t firstSeed = 0;
    int sheetsCutOff = 0; // sheets with something cut off at a box's edge

    // The summary as one line in the language of the locale, without the
    // program's name. Raises only std::bad_alloc.
    QString text() const;
};

// The line at the bottom of a page: the sheet's number in the set, the set's
// size, the kind and the sheet's seed, and a mark on a key. Raises only
// std::bad_alloc.
QString pageLine(int number, int count, const QString &kind, std::uint32_t seed, bool key);

// The title of a set's document and print job, which tells sets apart in a
// print queue: "ペルバリン くだもの 30枚". Raises only std::bad_alloc.
QString setTitle(const SetRequest &request);

class SetMaker {
public:
    // Takes what to make, where it goes, and the folder that holds the data
    // folder 買う物 (absolute, or relative to the current directory now; the
    // current directory is never changed). Checks all that can be checked
    // before the first page (the queue and its paper, the output's folder,
    // the data folder, the catalogue) and opens the output: a temporary file
    // beside the target file, or in a temporary folder of its own for a
    // print. Needs a QApplication prepared as the window program's.
    // Raises SheetFailure; nothing is left behind then. Raises
    // std::invalid_argument for a request outside its ranges.
    SetMaker(const SetRequest &request, const SetDestination &destination, const QString &dataFolder);
    // Cancels a set that was not finished.
    ~SetMaker();
    SetMaker(const SetMaker &) = delete;
    SetMaker &operator=(const SetMaker &) = delete;

    const SetRequest &request() const;
    // The page the set is made on.
    const PageSetup &page() const;
    // The number of pages of the set: its sheets, and as many keys.
    int pageCount() const;
    // The pages made so far.
    int pagesMade() const;
    // Whether the set is finished or cancelled.
    bool ended() const;

    // Makes the next page and adds it to the document: the sheets in order,
    // then the key of each in the same order. Raises SheetFailure for a
    // picture that cannot be loaded or a write that failed or stored fewer
    // bytes than it was given; the set is then cancelled. Raises
    // std::logic_error when all pages are made or the set has ended.
    void addPage();

    // Once all pages are made: ends the document and puts it where it goes.
    // A file replaces the file of its name, or becomes it, only when all of
    // it is stored; a print is submitted from the complete file as one job
    // (see submitPrintJob) and its temporary file removed. Gives the summary.
    // Raises SheetFailure; the set is then cancelled, and an existing file
    // of the target's name is as it was. Raises std::logic_error before all
    // pages are made or once the set has ended.
    SetSummary finish();

    // Ends a set that is not finished without leaving anything of it: no
    // file, no temporary file, no job. Does nothing once the set has ended.
    // Raises nothing.
    void cancel() noexcept;

    // The warnings of the sheets made so far; new ones are added at the end.
    const SetWarnings &warnings() const;

private:
    struct Parts;
    std::unique_ptr<Parts> m;
};

} // namespace sheets
