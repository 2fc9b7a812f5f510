#pragma once

// The pages of a sheet set as a PDF document, written page by page.

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

class QIODevice;
class QImage;

namespace sheets {

// The margin around every page, in millimetres.
constexpr qreal PageMarginMillimetres = 10;
// The band at the bottom of the printable area that carries the page's line,
// in points.
constexpr qreal BandPoints = 10;

// Keeps the memory that the pages free within the process for the next page.
// Qt's PDF engine takes and frees several megabytes for every page; the C
// library would hand them back to the system and fault them in again for
// each page, which costs a third of the time of a set. For the whole
// process: call once, before the first page. Raises nothing.
void keepPageMemory();

class SheetDocument {
public:
    // Takes the open device the PDF goes to (which must outlive the document),
    // the paper, turned to landscape, and the document title.
    SheetDocument(QIODevice *device, const QPageSize &paper, const QString &title);
    ~SheetDocument();

    // Adds a page: the sheet image fitted into the printable area above the
    // band from its top-left corner as the window's print fits it, its pixels
    // kept exactly, and the line in the band. Whether the page could be drawn.
    bool addPage(const QImage &sheet, const QString &line);
    // Ends the document; whether all of it was written.
    bool finish();

private:
    QPdfWriter m_writer;
    QPainter m_painter;
    int m_pages = 0;
};

} // namespace sheets
