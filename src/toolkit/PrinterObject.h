#pragma once

// The program's printer: the current printer of the print service with its
// device settings, the title under which jobs are listed, and the one job that
// may be open. Failures raise EPrinter (or EWin32Error when the print service
// cannot be asked), with the message as code page 932 bytes.

#include <QMarginsF>
#include <QRect>
#include <QString>

#include <memory>

class QPageLayout;
class QPainter;
class QPrinter;

namespace toolkit {

// The margins that a printer cannot print on a landscape page, in the unit of
// its portrait margins: left and right the larger of the portrait top and
// bottom, top and bottom the larger of the portrait left and right. Exact for
// drivers whose opposite margins are equal, and on the safe side whichever way
// a driver turns the page.
QMarginsF landscapeMargins(const QMarginsF &portrait);

// Takes a printer's page layout; gives the margins, in points, that the
// printer cannot print on a page of that paper as the layout turns it: Qt's
// minimum margins, which it gives as for portrait paper whatever the
// orientation, turned by landscapeMargins for a landscape page. Raises
// nothing.
QMarginsF unprintableMargins(const QPageLayout &layout);

class PrinterObject {
public:
    enum class Orientation { Portrait, Landscape };

    // No current printer yet, no job.
    PrinterObject();
    // Ends a job that is still open.
    ~PrinterObject();
    PrinterObject(const PrinterObject &) = delete;
    PrinterObject &operator=(const PrinterObject &) = delete;

    // Whether a printer is current.
    bool hasPrinter() const { return m_printer != nullptr; }
    // The current printer's name in the print service; empty while none is.
    QString printerName() const;

    // Printer selection at the first need: when no printer is current, makes
    // the print service's default printer current with its default device
    // settings, its own default paper among them; otherwise does nothing. A printer that gives no device settings
    // still becomes current, without settings.
    // Raises EPrinter "デフォルト プリンタが存在しません" when the service names no
    // default printer, names one that is not installed, or is not running;
    // EWin32Error with the service's status code and text when the service
    // answers the question with another error.
    void selectPrinterIfNone();

    // Sets the orientation of the current printer's device settings, selecting
    // a printer first if none is current.
    // Raises EPrinter "現在印刷中です" while a job is open; the failures of
    // printer selection; EPrinter "選択されたプリンタではサポートされていない機能です"
    // when the current printer has no device settings.
    void setOrientation(Orientation orientation);
    // The orientation in the device settings; Portrait while there are none.
    Orientation orientation() const;

    // The document title, passed whole to the print service with every job.
    void setTitle(const QString &title) { m_title = title; }
    const QString &title() const { return m_title; }

    // True from the beginning of a job to its end.
    bool printing() const { return m_canvas != nullptr; }

    // Begins a job of one page under the document title on the current
    // printer (selected first if none is current) with its settings.
    // Raises EPrinter "現在印刷中です" while a job is open; the failures of
    // printer selection; EPrinter "選択したプリンタは有効ではありません" when the
    // printer cannot be opened, and then no job exists.
    void beginDoc();
    // The drawing surface of the open job's page, in device pixels with (0, 0)
    // at the printable area's top-left corner.
    // The printable area is the paper less the printer's hardware margins,
    // turned with the page (landscapeMargins); margins typed in the set-up
    // dialog do not move or shrink it.
    // Raises EPrinter "プリンタに印刷できる状態ではありません" when no job is open.
    QPainter &canvas();
    // The printable area's width and height in device pixels, under the
    // current settings. Selects a printer first if none is current, with its
    // failures.
    int pageWidth();
    int pageHeight();
    // The printable area in device pixels of the whole paper, as the page is
    // turned. Selects a printer first if none is current, with its failures.
    QRect printableArea();
    // Ends the open job, handing the page to the print service, and clears
    // the printing flag.
    // Raises EPrinter "プリンタに印刷できる状態ではありません" when no job is open;
    // EPrinter "印刷ジョブは受け付けられませんでした" (with the service's reason on a
    // new line) when the service refused the job; the job is ended either way.
    void endDoc();

    // A new printer object of the print system on the current printer with a
    // copy of its device settings (paper, orientation, duplex, colour and the
    // printer's own options), for the set-up dialog to change; nullptr while
    // no printer is current. Raises nothing.
    std::unique_ptr<QPrinter> settingsCopy() const;
    // Makes the printer and settings that the set-up dialog returned current,
    // replacing the previous ones.
    // Raises EPrinter "現在印刷中です" while a job is open, and then keeps the
    // previous printer.
    void replaceSettings(std::unique_ptr<QPrinter> printer);

private:
    void requirePrinting() const;
    void requireNotPrinting() const;

    std::unique_ptr<QPrinter> m_printer;
    bool m_hasSettings = false;
    std::unique_ptr<QPainter> m_canvas;
    QString m_title;
};

// The program-wide printer object, created at its first use and freed when
// the application object is destroyed (a job still open is ended first).
// Raises nothing.
PrinterObject &Printer();
// Whether the program-wide printer object exists.
bool printerCreated();
// Frees the program-wide printer object at once, ending an open job; the next
// use creates a new one without a current printer. Raises nothing.
void freePrinter();

} // namespace toolkit
