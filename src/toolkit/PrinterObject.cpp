#include "toolkit/PrinterObject.h"

#include "toolkit/Cp932.h"
#include "common/Failure.h"
#include "toolkit/PrintServiceKeys.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QPageLayout>
#include <QPainter>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>
#include <string>

namespace toolkit {

namespace {

// "デフォルト プリンタが存在しません"
const char noDefaultPrinter[] = "\x83\x66\x83\x74\x83\x48\x83\x8b\x83\x67 \x83\x76\x83\x8a\x83\x93\x83\x5e"
                                "\x82\xaa\x91\xb6\x8d\xdd\x82\xb5\x82\xdc\x82\xb9\x82\xf1";
// "選択されたプリンタではサポートされていない機能です"
const char notSupported[] = "\x91\x49\x91\xf0\x82\xb3\x82\xea\x82\xbd\x83\x76\x83\x8a\x83\x93\x83\x5e\x82\xc5"
                            "\x82\xcd\x83\x54\x83\x7c\x81\x5b\x83\x67\x82\xb3\x82\xea\x82\xc4\x82\xa2\x82\xc8"
                            "\x82\xa2\x8b\x40\x94\x5c\x82\xc5\x82\xb7";
// "選択したプリンタは有効ではありません"
const char invalidPrinter[] = "\x91\x49\x91\xf0\x82\xb5\x82\xbd\x83\x76\x83\x8a\x83\x93\x83\x5e\x82\xcd\x97\x4c"
                              "\x8c\xf8\x82\xc5\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1";
// "現在印刷中です"
const char printingNow[] = "\x8c\xbb\x8d\xdd\x88\xf3\x8d\xfc\x92\x86\x82\xc5\x82\xb7";
// "プリンタに印刷できる状態ではありません"
const char notPrinting[] = "\x83\x76\x83\x8a\x83\x93\x83\x5e\x82\xc9\x88\xf3\x8d\xfc\x82\xc5\x82\xab\x82\xe9"
                           "\x8f\xf3\x91\xd4\x82\xc5\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1";
// "印刷ジョブは受け付けられませんでした"
const char jobRefused[] = "\x88\xf3\x8d\xfc\x83\x57\x83\x87\x83\x75\x82\xcd\x8e\xf3\x82\xaf\x95\x74\x82\xaf"
                          "\x82\xe7\x82\xea\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd";
// "Win32 エラー。コード : "
const char systemErrorCode[] = "Win32 \x83\x47\x83\x89\x81\x5b\x81\x42\x83\x52\x81\x5b\x83\x68 : ";
// "Win32 API 呼び出しに失敗しました"
const char systemCallFailed[] = "Win32 API \x8c\xc4\x82\xd1\x8f\x6f\x82\xb5\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc"
                                "\x82\xb5\x82\xbd";

// Status codes of the print service (IPP): errors start at bad-request.
constexpr int StatusErrorFirst = 0x0400;
constexpr int StatusNotFound = 0x0406;
constexpr int StatusServiceUnavailable = 0x0502;

// The print service's answer to this thread's last request: its status code
// and text. Qt keeps them to itself, so they are read from the service's
// client library that Qt's print support has loaded; code 0 when it is absent.
struct ServiceStatus {
    int code = 0;
    QString text;
};

ServiceStatus lastServiceStatus()
{
    using LastError = int (*)();
    using LastErrorString = const char *(*)();
    static QLibrary library(QStringLiteral("cups"), 2);
    static const auto lastError = reinterpret_cast<LastError>(library.resolve("cupsLastError"));
    static const auto lastErrorString = reinterpret_cast<LastErrorString>(library.resolve("cupsLastErrorString"));
    ServiceStatus status;
    if (lastError)
        status.code = lastError();
    if (lastErrorString) {
        if (const char *text = lastErrorString())
            status.text = QString::fromUtf8(text);
    }
    return status;
}

EWin32Error systemError(const ServiceStatus &status)
{
    if (status.code == 0)
        return EWin32Error(0, systemCallFailed);
    return EWin32Error(status.code, systemErrorCode + std::to_string(status.code) + ".\n" + toCp932(status.text));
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
        throw EPrinter(notPrinting);
}

void PrinterObject::requireNotPrinting() const
{
    if (printing())
        throw EPrinter(printingNow);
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
        throw EPrinter(noDefaultPrinter);
    }
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (info.isNull())
        throw EPrinter(noDefaultPrinter);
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
        throw EPrinter(notSupported);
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
        throw EPrinter(invalidPrinter);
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
    QPageLayout layout = m_printer->pageLayout();
    // Qt gives the printer's hardware margins as for portrait paper whatever
    // the orientation, in the layout's unit.
    layout.setUnits(QPageLayout::Point);
    const QMarginsF portrait = layout.minimumMargins();
    const QMarginsF margins =
        layout.orientation() == QPageLayout::Landscape ? landscapeMargins(portrait) : portrait;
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
        std::string message = jobRefused;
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
