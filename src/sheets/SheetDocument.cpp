#include "sheets/SheetDocument.h"

#include "output/FitToPage.h"
#include "toolkit/SheetFont.h"
#include "toolkit/SheetText.h"

#include <QImage>
#include <QPageLayout>

#include <cmath>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace sheets {

void keepPageMemory()
{
#ifdef __GLIBC__
    // Blocks up to the largest threshold the library takes come from the heap
    // and stay there when freed, instead of being mapped and unmapped each time.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
#endif
}

void drawPage(QPainter &painter, const QRect &area, int dotsPerInch, const QImage &sheet, const QString &line)
{
    const int width = area.width();
    const int height = area.height();
    const int band = int(std::lround(BandPoints * dotsPerInch / 72.0));
    const output::PrintedSize size = output::fitToPage(sheet.width(), sheet.height(), width, height - band);
    painter.save();
    painter.translate(area.topLeft());
    if (size.width > 0 && size.height > 0) {
        painter.setRenderHint(QPainter::LosslessImageRendering);
        painter.drawImage(QRect(0, 0, size.width, size.height), sheet);
    }
    // The line in the sheet's font, its character height centred in the band.
    const QFont font = toolkit::sheetFont(band * 4 / 5);
    const int top = height - band + (band - font.pixelSize()) / 2;
    painter.setPen(Qt::black);
    toolkit::drawSheetText(painter, font, QPoint(0, top + toolkit::sheetBaseline(font, line, font.pixelSize())), line);
    painter.restore();
}

QImage pageImage(const PageSetup &page, int dotsPerInch, const QImage &sheet, const QString &line)
{
    const QPageLayout layout(page.paper, QPageLayout::Landscape, page.margins, QPageLayout::Millimeter);
    QImage image(layout.fullRectPixels(dotsPerInch).size(), QImage::Format_RGB32);
    const int dotsPerMetre = int(std::lround(dotsPerInch / 0.0254));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The document's painter starts at the printable area's corner, as here.
    drawPage(painter, layout.paintRectPixels(dotsPerInch), dotsPerInch, sheet, line);
    return image;
}

SheetDocument::SheetDocument(QIODevice *device, const PageSetup &page, const QString &title)
    : m_writer(device)
{
    m_writer.setPageLayout(QPageLayout(page.paper, QPageLayout::Landscape, page.margins, QPageLayout::Millimeter));
    m_writer.setTitle(title);
    m_writer.setCreator(QStringLiteral("pelvarin05-sheets"));
}

SheetDocument::~SheetDocument()
{
    if (m_painter.isActive())
        m_painter.end();
}

bool SheetDocument::addPage(const QImage &sheet, const QString &line)
{
    if (m_pages == 0) {
        if (!m_painter.begin(&m_writer))
            return false;
    } else if (!m_writer.newPage()) {
        return false;
    }
    ++m_pages;
    // (0, 0) is the printable area's top-left corner, inside the margins.
    drawPage(m_painter, QRect(0, 0, m_writer.width(), m_writer.height()), m_writer.resolution(), sheet, line);
    return true;
}

bool SheetDocument::finish() { return !m_painter.isActive() || m_painter.end(); }

} // namespace sheets
