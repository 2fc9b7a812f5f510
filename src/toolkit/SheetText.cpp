#include "toolkit/SheetText.h"

#include "toolkit/Cp932.h"
#include "toolkit/SheetFont.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <climits>

namespace toolkit {

namespace {

// Calls visit(character, bytes) for each character of the text (a surrogate
// pair is one) with the number of its code page 932 bytes.
template <typename Visit> void forEachCharacter(QStringView text, Visit visit)
{
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length =
            text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
        const QStringView character = text.mid(i, length);
        const int bytes = character.at(0).unicode() < 0x80 ? 1 : int(toCp932(character).size());
        visit(character, bytes);
        i += length;
    }
}

qreal cellAdvance(const QFont &font, QStringView text)
{
    const qreal half = font.pixelSize() / 2.0;
    qreal advance = 0;
    forEachCharacter(text, [&](QStringView, int bytes) { advance += bytes * half; });
    return advance;
}

// A pixel is ink where the text covers at least a third of it: the fainter
// edge a glyph's outline leaves on the row above or below is not.
constexpr int InkAlpha = 85;

// Pixel rows counted from the baseline down (negative above it).
struct Rows {
    int first = 0;
    int last = -1;
    bool any() const { return last >= first; }
    void unite(const Rows &other)
    {
        if (!any())
            *this = other;
        else if (other.any())
            *this = {std::min(first, other.first), std::max(last, other.last)};
    }
};

// The rows where the text drawn in the font has pixels of at least the
// alpha, as the painter draws it.
Rows drawnRows(const QFont &font, const QString &text, int alpha)
{
    const int size = std::max(QFontInfo(font).pixelSize(), 1);
    const int width = QFontMetrics(font).horizontalAdvance(text) + 2 * size;
    QImage image(std::max(width, 1), size * 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const int baseline = size * 2;
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPoint(size, baseline), text);
    }
    Rows rows;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        if (std::any_of(line, line + image.width(), [alpha](QRgb pixel) { return qAlpha(pixel) >= alpha; })) {
            if (!rows.any())
                rows.first = y - baseline;
            rows.last = y - baseline;
        }
    }
    return rows;
}

// The ink rows of the text's full-width characters in the font (without
// underline), each character's measured once per font: the union of its
// characters' rows does not depend on their number or order, so a long text
// costs no larger picture.
Rows fullWidthInk(const QFont &font, QStringView text)
{
    static QHash<QString, QHash<char32_t, Rows>> measured;
    QHash<char32_t, Rows> &ofFont = measured[font.key()];
    Rows ink;
    forEachCharacter(text, [&](QStringView character, int bytes) {
        if (bytes != 2)
            return;
        const char32_t code = character.size() == 2 ? QChar::surrogateToUcs4(character.at(0), character.at(1))
                                                    : char32_t(character.at(0).unicode());
        auto known = ofFont.constFind(code);
        if (known == ofFont.constEnd())
            known = ofFont.insert(code, drawnRows(font, character.toString(), InkAlpha));
        ink.unite(*known);
    });
    return ink;
}

// The rows of the font's underline, measured once per font; none for a font
// without one.
Rows underlineRows(const QFont &font)
{
    if (!font.underline())
        return {};
    static QHash<QString, Rows> measured;
    const QString key = font.key();
    auto known = measured.constFind(key);
    if (known == measured.constEnd())
        known = measured.insert(key, drawnRows(font, QStringLiteral("  "), 1));
    return *known;
}

} // namespace

qreal sheetTextAdvance(const QFont &font, QStringView text)
{
    if (sheetTypeface().cells)
        return cellAdvance(font, text);
    return QFontMetricsF(font).horizontalAdvance(text.toString());
}

int sheetTextWidth(const QFont &font, QStringView text)
{
    if (sheetTypeface().cells)
        return qRound(cellAdvance(font, text));
    return QFontMetrics(font).horizontalAdvance(text.toString());
}

int sheetBaseline(const QFont &font, QStringView text, int height)
{
    const QFontMetrics metrics(font);
    const int natural = font.pixelSize() - metrics.descent();
    // The baselines that keep the ink inside the box, and those that keep
    // the underline where the font puts it inside too.
    int lowest = INT_MIN;
    int highest = INT_MAX;
    QFont plain = font;
    plain.setUnderline(false);
    const Rows ink = fullWidthInk(plain, text);
    if (ink.any()) {
        lowest = -ink.first;
        highest = height - 1 - ink.last;
    }
    if (lowest > highest)
        return lowest;
    int underlined = highest;
    const Rows underline = underlineRows(font);
    if (underline.any())
        underlined = std::min(highest, height - 1 - underline.last);
    if (lowest <= underlined)
        return std::clamp(natural, lowest, underlined);
    return std::clamp(natural, lowest, highest);
}

void drawSheetText(QPainter &painter, const QFont &font, QPointF baselineStart, QStringView text,
                   qreal bottom)
{
    const Rows rows = underlineRows(font);
    const bool underline = rows.any();
    // The underline as the font puts it, or moved up to end on the box's
    // last row where it would fall below it.
    const qreal underlineTop =
        std::min(baselineStart.y() + rows.first, bottom - (rows.last - rows.first + 1));
    const bool ownUnderline =
        underline && (sheetTypeface().cells || underlineTop < baselineStart.y() + rows.first);
    QFont shownFont = font;
    if (ownUnderline)
        shownFont.setUnderline(false);
    painter.setFont(shownFont);

    qreal x = baselineStart.x();
    if (!sheetTypeface().cells) {
        const QString shown = text.toString();
        painter.drawText(baselineStart, shown);
        if (ownUnderline)
            x += QFontMetricsF(shownFont).horizontalAdvance(shown);
    } else {
        const QFontMetricsF metrics(shownFont);
        const qreal half = font.pixelSize() / 2.0;
        forEachCharacter(text, [&](QStringView character, int bytes) {
            const qreal cell = bytes * half;
            const QString shown = character.toString();
            const qreal advance = metrics.horizontalAdvance(shown);
            if (cell > 0 && advance > 0) {
                if (advance <= cell) {
                    painter.drawText(QPointF(x + (cell - advance) / 2, baselineStart.y()), shown);
                } else {
                    painter.save();
                    painter.translate(x, baselineStart.y());
                    painter.scale(cell / advance, 1);
                    painter.drawText(QPointF(0, 0), shown);
                    painter.restore();
                }
            }
            x += cell;
        });
    }
    if (ownUnderline)
        painter.fillRect(
            QRectF(baselineStart.x(), underlineTop, x - baselineStart.x(), rows.last - rows.first + 1),
            painter.pen().color());
}

} // namespace toolkit
