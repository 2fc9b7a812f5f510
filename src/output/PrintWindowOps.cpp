// Printing the sheet and setting up the printer.

#include "UnitPelvarin05.h"

#include "output/FitToPage.h"
#include "toolkit/Controls.h"
#include "toolkit/PrinterObject.h"
#include "toolkit/PrinterSetupDialog.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>

namespace {

// The sheet image: the client area drawn into an off-screen raster of its
// size, on white, as its controls draw themselves; hidden controls and all
// they contain are left out.
QImage sheetImage(QWidget *clientArea)
{
    QImage image(clientArea->size(), QImage::Format_RGB32);
    if (image.isNull())
        return image;
    image.fill(Qt::white);
    clientArea->render(&image, QPoint(), QRegion(),
                       QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return image;
}

// The window's print operation: one job of one page holding the sheet image,
// stretched from the printable area's top-left corner to the fitted size. The
// job is ended also when drawing fails, and that failure goes on.
void printWindow(QWidget *clientArea, toolkit::PrinterObject &printer)
{
    printer.beginDoc();
    try {
        const QImage image = sheetImage(clientArea);
        const output::PrintedSize size =
            output::fitToPage(image.width(), image.height(), printer.pageWidth(), printer.pageHeight());
        if (size.width > 0 && size.height > 0) {
            QPainter &canvas = printer.canvas();
            canvas.setCompositionMode(QPainter::CompositionMode_Source);
            canvas.drawImage(QRect(0, 0, size.width, size.height), image);
        }
    } catch (...) {
        try {
            printer.endDoc();
        } catch (...) {
        }
        throw;
    }
    printer.endDoc();
}

} // namespace

void TFormPelvarin05::ButtonPrintOutClick(QObject *)
{
    const QPointer<QWidget> focused = QApplication::focusWidget();
    auto showAgain = [&] {
        GroupBoxStart->show();
        PanelButtons->show();
        if (focused && focused->isVisible())
            focused->setFocus(Qt::OtherFocusReason);
    };

    PanelButtons->hide();
    GroupBoxStart->hide();
    try {
        // The window's handle on the program-wide printer, created at first use.
        if (!m_printer)
            m_printer = &toolkit::Printer();
        m_printer->setOrientation(toolkit::PrinterObject::Orientation::Landscape);
        m_printer->setTitle(windowTitle());
        printWindow(clientArea(), *m_printer);
    } catch (...) {
        showAgain();
        throw;
    }
    showAgain();
    Renew(this);
}

void TFormPelvarin05::ButtonPrinterSetupClick(QObject *) { PrinterSetupDialog1->Execute(); }
