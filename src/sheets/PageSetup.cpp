/*
 * Chooses the paper and margins for printing a class set. printQueue finds the queue, checks
 * through offers that it takes the paper asked for, and reads the printer's unprintable margins on
 * a landscape page of that paper. filePageSetup gives a file's page, with the fixed margin only.
 */
#include "sheets/PageSetup.h"

#include "common/Failure.h"
#include "common/Messages.h"
#include "sheets/SheetFailure.h"
#include "toolkit/Console.h"
#include "toolkit/PrinterObject.h"

#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

namespace sheets {

using toolkit::byLocale;

namespace {

// Whether the queue takes the paper: one of its listed papers, or a size its
// own sizes allow.
bool offers(const QPrinterInfo &info, const QPageSize &paper)
{
    const QList<QPageSize> papers = info.supportedPageSizes();
    // Equivalent sizes match even when listed under another name or key.
    if (std::any_of(papers.begin(), papers.end(),
                    [&paper](const QPageSize &offered) { return offered.isEquivalentTo(paper); }))
        return true;
    if (!info.supportsCustomPageSizes())
        return false;
    // Sizes are compared in points. A custom paper is taken only when both its sides lie within
    // the queue's least and greatest sizes.
    const QSizeF size = paper.size(QPageSize::Point);
    const QSizeF least = info.minimumPhysicalPageSize().size(QPageSize::Point);
    const QSizeF most = info.maximumPhysicalPageSize().size(QPageSize::Point);
    return size.width() >= least.width() && size.height() >= least.height() && size.width() <= most.width()
        && size.height() <= most.height();
}

QString offeredPapers(const QPrinterInfo &info)
{
    QStringList names;
    for (const QPageSize &paper : info.supportedPageSizes()) {
        const QString name = paperName(paper);
        // Several listed sizes can share a key, so each name appears only once in the message.
        if (!names.contains(name))
            names.append(name);
    }
    return names.join(QStringLiteral(", "));
}

} // namespace

QString paperName(const QPageSize &paper) { return paper.key(); }

PageSetup filePageSetup(const std::optional<QPageSize> &paper)
{
    PageSetup page;
    if (paper)
        page.paper = *paper;
    return page;
}

PrintQueue printQueue(const QString &queue, const std::optional<QPageSize> &paper)
{
    PrintQueue chosen;
    if (queue.isEmpty()) {
        toolkit::PrinterObject printer;
        try {
            // With no queue named, the default printer is selected. A failure there keeps the
            // window's own message and names no queue.
            printer.selectPrinterIfNone();
        } catch (const Failure &failure) {
            throw SheetFailure::fromWindow(failure.message(), QString());
        }
        chosen.name = printer.printerName();
    } else {
        chosen.name = queue;
    }
    const QPrinterInfo info = QPrinterInfo::printerInfo(chosen.name);
    if (info.isNull())
        throw SheetFailure::fromWindow(common::messages::InvalidPrinter, chosen.name);

    if (paper) {
        if (!offers(info, *paper))
            throw SheetFailure(byLocale(QStringLiteral("このプリンタには用紙 %1 がありません (あるのは %2)"),
                                        QStringLiteral("the printer does not offer the paper %1 (it offers %2)"))
                                   .arg(paperName(*paper), offeredPapers(info)),
                               chosen.name);
        chosen.page.paper = *paper;
    } else if (info.defaultPageSize().isValid()) {
        chosen.page.paper = info.defaultPageSize();
    }

    // The printer's own margins for that paper, turned with the page.
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setPageSize(chosen.page.paper);
    // The page is turned to landscape before the layout is read, so left and right are the sides
    // of the turned page.
    printer.setPageOrientation(QPageLayout::Landscape);
    // This turns points into millimetres: 18 points unprintable give 6.35 mm, which is raised to
    // 10, while 36 points give 12.7 mm, which stays.
    const QMarginsF unprintable = toolkit::unprintableMargins(printer.pageLayout()) * (25.4 / 72.0);
    const qreal least = PageMarginMillimetres;
    chosen.page.margins = QMarginsF(std::max(least, unprintable.left()), std::max(least, unprintable.top()),
                                    std::max(least, unprintable.right()), std::max(least, unprintable.bottom()));
    return chosen;
}

} // namespace sheets
