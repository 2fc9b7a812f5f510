// Printing the sheet and setting up the printer.

#include "UnitPelvarin05.h"

#include "output/FitToPage.h"
#include "toolkit/Controls.h"
#include "toolkit/FocusHandOver.h"
#include "toolkit/PrinterObject.h"
#include "toolkit/PrinterSetupDialog.h"

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>

namespace {

// The window's print operation: one job of one page holding the sheet image,
// stretched from the printable area's top-left corner to the fitted size. The
// page keeps the image's pixels exactly (no lossy compression). The job is
// ended also when drawing fails, and that failure goes on.
void printWindow(const TFormPelvarin05 &window, toolkit::PrinterObject &printer)
{
    printer.beginDoc();
    try {
        const QImage image = window.sheetImage();
        const output::PrintedSize size =
            output::fitToPage(image.width(), image.height(), printer.pageWidth(), printer.pageHeight());
        if (size.width > 0 && size.height > 0) {
            QPainter &canvas = printer.canvas();
            canvas.setCompositionMode(QPainter::CompositionMode_Source);
            canvas.setRenderHint(QPainter::LosslessImageRendering);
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

QSize TFormPelvarin05::sheetImageSize() const
{
    return m_client->viewport()->size().expandedTo(m_sheet->size());
}

QImage TFormPelvarin05::sheetImage() const
{
    QImage image(sheetImageSize(), QImage::Format_RGB32);
    if (image.isNull())
        return image;
    image.fill(Qt::white);
    m_sheet->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return image;
}

void TFormPelvarin05::ButtonPrintOutClick(QObject *)
{
    const QPointer<QWidget> focused = focusWidget();
    // Hiding the focused button would let the focus run on to the settings
    // box and scroll the view there.
    toolkit::FocusHandOver fromButtons(PanelButtons);
    toolkit::FocusHandOver fromSettings(GroupBoxStart);
    auto showAgain = [&] {
        GroupBoxStart->show();
        PanelButtons->show();
        fromButtons.handTo(focused, Qt::OtherFocusReason);
        fromSettings.handTo(focused, Qt::OtherFocusReason);
    };

    PanelButtons->hide();
    GroupBoxStart->hide();
    try {
        // The program-wide printer, created at its first use; asked for at
        // every print, as it may have been freed since the last one.
        toolkit::PrinterObject &printer = toolkit::Printer();
        printer.setOrientation(toolkit::PrinterObject::Orientation::Landscape);
        printer.setTitle(windowTitle());
        printWindow(*this, printer);
    } catch (...) {
        showAgain();
        throw;
    }
    showAgain();
    Renew(this);
}

void TFormPelvarin05::ButtonPrinterSetupClick(QObject *) { PrinterSetupDialog1->Execute(); }
