#pragma once

// Text of the sheet on one line, measured and drawn the same way by labels,
// group box captions, the answer keys and the lines of the class-set pages.
// Where the sheet's typeface asks for cells (SheetFont.h), each character
// takes a cell of its own: half the font's pixel size wide for a character of
// one code page 932 byte, the pixel size for one of two bytes (a character
// code page 932 lacks counts as two), none for a character the code page
// drops; there the widths of the layout hold whatever the family's advances.

#include <QFont>
#include <QPointF>
#include <QStringView>

#include <limits>

class QPainter;

namespace toolkit {

// The advance of the text in the font: the font's own, or the sum of the
// characters' cells.
qreal sheetTextAdvance(const QFont &font, QStringView text);

// The width of the text in whole pixels: QFontMetrics::horizontalAdvance, or
// the sum of the cells rounded to the nearest pixel.
int sheetTextWidth(const QFont &font, QStringView text);

// The baseline of the text in a box of the given height, counted from its
// top: the font's pixel size less its descent where the ink of the text's
// full-width characters (those of two code page 932 bytes; ink is where they
// cover at least a third of a pixel, as drawn) and the font's underline, when
// it has one, stay inside the box; otherwise the nearest
// baseline where they do. Where the underline cannot stay where the font puts
// it, the nearest baseline that keeps the ink inside (drawSheetText moves the
// underline up into the box); where not even the ink fits, the one that keeps
// its top inside.
int sheetBaseline(const QFont &font, QStringView text, int height);

// Draws the text in the font and the painter's pen, from the point on the
// baseline on; an underline that would reach below bottom (a y of the
// painter's) is moved up to end there. In cells each character is centred in
// its cell, narrowed where it is wider, and the underline runs across the
// cells.
void drawSheetText(QPainter &painter, const QFont &font, QPointF baselineStart, QStringView text,
                   qreal bottom = std::numeric_limits<qreal>::infinity());

} // namespace toolkit
