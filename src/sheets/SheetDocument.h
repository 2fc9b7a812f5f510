#pragma once

// The pages of a sheet set as a PDF document, written page by page.

#include "sheets/PageSetup.h"

#include <QPainter>
#include <QPdfWriter>
#include <QString>

class QIODevice;
class QImage;

namespace sheets {

// The band at the bottom of the printable area that carries the page's line,
// in points.
constexpr qreal BandPoints = 10;

// Keeps the memory that the pages free within the process for the next page.
// Qt's PDF engine takes and frees several megabytes for every page; the C
// library would hand them back to the system and fault them in again for
// each page, which costs a third of the time of a set. For the whole
// process: call once, before the first page. Raises nothing.
void keepPageMemory();

// Draws a page of a set on the painter: the sheet image fitted into the area
// above the band from its top-left corner as the window's print fits it, its
// pixels kept exactly, and the line in the band at the bottom of the area.
// The area is the page within its margins, in the painter's pixels, of
// which an inch holds dotsPerInch. Raises nothing.
void drawPage(QPainter &painter, const QRect &area, int dotsPerInch, const QImage &sheet, const QString &line);

// Takes the page (its paper turned to landscape, with its margins), a
// density, a sheet image and its line; gives the whole page as the document
// prints it (drawPage within the margins), on white, at that density.
// Raises only std::bad_alloc.
QImage pageImage(const PageSetup &page, int dotsPerInch, const QImage &sheet, const QString &line);

class SheetDocument {
public:
    // Takes the open device the PDF goes to (which must outlive the document),
    // the page (its paper turned to landscape, with its margins) and the
    // document title.
    SheetDocument(QIODevice *device, const PageSetup &page, const QString &title);
    ~SheetDocument();

    // Adds a page as drawPage draws it within the margins. Whether the page
    // could be begun.
    bool addPage(const QImage &sheet, const QString &line);
    // Ends the document; whether all of it was written.
    bool finish();

private:
    QPdfWriter m_writer;
    QPainter m_painter;
    int m_pages = 0;
};

} // namespace sheets
