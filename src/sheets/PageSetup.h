#pragma once

// The page a class set is printed on: its paper and margins, for a PDF file
// or for a print queue and its paper.

#include <QMarginsF>
#include <QPageSize>
#include <QString>

#include <optional>

namespace sheets {

// The least margin around every page, in millimetres.
constexpr qreal PageMarginMillimetres = 10;

struct PageSetup {
    // The paper, named as a portrait sheet; the page is landscape on it.
    QPageSize paper{QPageSize::A4};
    // The margins of the landscape page, in millimetres.
    QMarginsF margins{PageMarginMillimetres, PageMarginMillimetres, PageMarginMillimetres,
                      PageMarginMillimetres};
};

// Takes the paper asked for, if any; gives the page of a PDF file that no
// printer has seen: that paper (A4 when none), PageMarginMillimetres on
// every side. Raises nothing.
PageSetup filePageSetup(const std::optional<QPageSize> &paper);

// A queue to print a set on, with its page.
struct PrintQueue {
    QString name;
    PageSetup page;
};

// Takes a queue (empty for the print service's default printer) and the
// paper asked for, if any; gives the queue with the paper of the set (the
// one asked for, or the queue's own default paper) and the page's margins:
// on each side the larger of PageMarginMillimetres and what the printer
// cannot print on that side of a landscape page of that paper. Raises
// SheetFailure with the window's printer messages for no default printer or
// a queue that is not installed, and one naming the papers the queue offers
// when it does not offer the paper asked for.
PrintQueue printQueue(const QString &queue, const std::optional<QPageSize> &paper);

// The name of the paper as a person types it for --paper (A4, B5, Letter).
// Raises only std::bad_alloc.
QString paperName(const QPageSize &paper);

} // namespace sheets
