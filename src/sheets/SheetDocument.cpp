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

SheetDocument::SheetDocument(QIODevice *device, const QPageSize &paper, const QString &title)
    : m_writer(device)
{
    const qreal margin = PageMarginMillimetres;
    m_writer.setPageLayout(QPageLayout(paper, QPageLayout::Landscape, QMarginsF(margin, margin, margin, margin),
                                       QPageLayout::Millimeter));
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
    const int width = m_writer.width();
    const int height = m_writer.height();
    const int band = int(std::lround(BandPoints * m_writer.resolution() / 72.0));
    const output::PrintedSize size = output::fitToPage(sheet.width(), sheet.height(), width, height - band);
    if (size.width > 0 && size.height > 0) {
        m_painter.setRenderHint(QPainter::LosslessImageRendering);
        m_painter.drawImage(QRect(0, 0, size.width, size.height), sheet);
    }
    // The line in the sheet's font, its character height centred in the band.
    const QFont font = toolkit::sheetFont(band * 4 / 5);
    const int top = height - band + (band - font.pixelSize()) / 2;
    m_painter.setPen(Qt::black);
    toolkit::drawSheetText(m_painter, font,
                           QPoint(0, top + toolkit::sheetBaseline(font, line, font.pixelSize())), line);
    return true;
}

bool SheetDocument::finish() { return !m_painter.isActive() || m_painter.end(); }

} // namespace sheets
