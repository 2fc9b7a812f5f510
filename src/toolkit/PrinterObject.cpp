#include "toolkit/PrinterObject.h"

#include "common/Failure.h"
#include "common/Messages.h"
#include "toolkit/Cp932.h"
#include "toolkit/PrintServiceAccess.h"

#include <QCoreApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>
#include <string>

namespace toolkit {

namespace {

namespace messages = common::messages;

EWin32Error systemError(const ServiceStatus &status)
{
    if (status.code == 0)
        return EWin32Error(0, messages::SystemCallFailed);
    return EWin32Error(status.code,
                       messages::SystemErrorCode + std::to_string(status.code) + ".\n" + toCp932(status.text));
}

PrinterObject *programPrinter = nullptr;

// The print service's options that would put more than one page on a sheet of
// paper, which shrinks the one page of a job; the set-up dialog offers them.
const QStringList pagesPerSheetOptions = {QStringLiteral("number-up"), QStringLiteral("number-up-layout")};

void dropPagesPerSheet(QPrinter &printer)
{
    QStringList options = printer.printEngine()->property(CupsOptionsKey).toStringList();
    for (qsizetype i = 0; i + 1 < options.size();) {
        if (pagesPerSheetOptions.contains(options.at(i)))
            options.remove(i, 2);
        else
            i += 2;
    }
    printer.printEngine()->setProperty(CupsOptionsKey, options);
}

// Device pixels of a length in points, rounded up so that a margin never
// reaches into the band the printer cannot print.
int marginPixels(qreal points, int resolution) { return int(std::ceil(points * resolution / 72.0 - 1e-9)); }

} // namespace

QMarginsF landscapeMargins(const QMarginsF &portrait)
{
    const qreal sides = qMax(portrait.top(), portrait.bottom());
    const qreal ends = qMax(portrait.left(), portrait.right());
    return QMarginsF(sides, ends, sides, ends);
}

QMarginsF unprintableMargins(const QPageLayout &layout)
{
    QPageLayout points = layout;
    points.setUnits(QPageLayout::Point);
    const QMarginsF portrait = points.minimumMargins();
    return points.orientation() == QPageLayout::Landscape ? landscapeMargins(portrait) : portrait;
}

PrinterObject::PrinterObject() = default;

PrinterObject::~PrinterObject()
{
    if (m_canvas)
        m_canvas->end();
}

QString PrinterObject::printerName() const { return m_printer ? m_printer->printerName() : QString(); }

void PrinterObject::requirePrinting() const
{
    if (!printing())
        throw EPrinter(messages::NotPrinting);
}

void PrinterObject::requireNotPrinting() const
{
    if (printing())
        throw EPrinter(messages::PrintingNow);
}

void PrinterObject::selectPrinterIfNone()
{
    if (m_printer)
        return;
    const QString name = QPrinterInfo::defaultPrinterName();
    if (name.isEmpty()) {
        // No default, no printer at all, or no print service running read as
        // "no default printer"; any other answer is the service's own error.
        const ServiceStatus status = lastServiceStatus();
        if (status.code >= StatusErrorFirst && status.code != StatusNotFound
            && status.code != StatusServiceUnavailable)
            throw systemError(status);
        throw EPrinter(messages::NoDefaultPrinter);
    }
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (info.isNull())
        throw EPrinter(messages::NoDefaultPrinter);
    auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    // The page is drawn on the whole paper; printableArea() keeps the drawing
    // off the printer's hardware margins.
    printer->setFullPage(true);
    const bool hasSettings = printer->isValid() && printer->printerName() == name;
    // Qt starts every printer on A4: the queue's own paper is its default.
    if (hasSettings && info.defaultPageSize().isValid())
        printer->setPageSize(info.defaultPageSize());
    m_printer = std::move(printer);
    m_hasSettings = hasSettings;
}

void PrinterObject::setOrientation(Orientation orientation)
{
    requireNotPrinting();
    selectPrinterIfNone();
    if (!m_hasSettings)
        throw EPrinter(messages::NotSupported);
    m_printer->setPageOrientation(orientation == Orientation::Landscape ? QPageLayout::Landscape
                                                                        : QPageLayout::Portrait);
}

PrinterObject::Orientation PrinterObject::orientation() const
{
    if (m_printer && m_hasSettings && m_printer->pageLayout().orientation() == QPageLayout::Landscape)
        return Orientation::Landscape;
    return Orientation::Portrait;
}

void PrinterObject::beginDoc()
{
    requireNotPrinting();
    selectPrinterIfNone();
    m_printer->setDocName(m_title);
    m_printer->setFullPage(true);
    const QRect area = m_hasSettings ? printableArea() : QRect();
    if (m_hasSettings)
        dropPagesPerSheet(*m_printer);
    auto canvas = std::make_unique<QPainter>();
    if (!m_hasSettings || !canvas->begin(m_printer.get()))
        throw EPrinter(messages::InvalidPrinter);
    canvas->translate(area.topLeft());
    m_canvas = std::move(canvas);
}

QPainter &PrinterObject::canvas()
{
    requirePrinting();
    return *m_canvas;
}

QRect PrinterObject::printableArea()
{
    selectPrinterIfNone();
    const QPageLayout layout = m_printer->pageLayout();
    const QMarginsF margins = unprintableMargins(layout);
    const int resolution = m_printer->resolution();
    const QRect paper = layout.fullRectPixels(resolution);
    return paper.adjusted(marginPixels(margins.left(), resolution), marginPixels(margins.top(), resolution),
                          -marginPixels(margins.right(), resolution), -marginPixels(margins.bottom(), resolution));
}

int PrinterObject::pageWidth() { return qMax(0, printableArea().width()); }

int PrinterObject::pageHeight() { return qMax(0, printableArea().height()); }

void PrinterObject::endDoc()
{
    requirePrinting();
    const std::unique_ptr<QPainter> canvas = std::move(m_canvas);
    // Ending the painter hands the page to the print service, whose answer
    // tells whether it took the job.
    const bool ended = canvas->end();
    const ServiceStatus status = lastServiceStatus();
    if (!ended || status.code >= StatusErrorFirst) {
        std::string message = messages::JobRefused;
        if (!status.text.isEmpty())
            message += "\n" + toCp932(status.text);
        throw EPrinter(message);
    }
}

std::unique_ptr<QPrinter> PrinterObject::settingsCopy() const
{
    if (!m_printer)
        return nullptr;
    auto copy = std::make_unique<QPrinter>(QPrinter::HighResolution);
    copy->setPrinterName(m_printer->printerName());
    copy->setFullPage(m_printer->fullPage());
    // Paper and orientation one by one: Qt refuses a whole layout whose
    // margins lie inside the printer's hardware margins, and the set-up
    // dialog would then show its own default paper.
    const QPageLayout layout = m_printer->pageLayout();
    copy->setPageSize(layout.pageSize());
    copy->setPageOrientation(layout.orientation());
    copy->setDuplex(m_printer->duplex());
    copy->setColorMode(m_printer->colorMode());
    copy->setDocName(m_title);
    copy->printEngine()->setProperty(CupsOptionsKey, m_printer->printEngine()->property(CupsOptionsKey));
    return copy;
}

void PrinterObject::replaceSettings(std::unique_ptr<QPrinter> printer)
{
    requireNotPrinting();
    if (!printer)
        return;
    m_hasSettings = printer->isValid() && !printer->printerName().isEmpty();
    m_printer = std::move(printer);
}

PrinterObject &Printer()
{
    if (!programPrinter) {
        static const bool freedAtEnd = [] {
            qAddPostRoutine(freePrinter);
            return true;
        }();
        Q_UNUSED(freedAtEnd);
        programPrinter = new PrinterObject;
    }
    return *programPrinter;
}

bool printerCreated() { return programPrinter != nullptr; }

void freePrinter()
{
    delete programPrinter;
    programPrinter = nullptr;
}

} // namespace toolkit
