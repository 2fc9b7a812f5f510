#pragma once

namespace generation {

// Pixels reserved for the price line below the pictures.
constexpr int PriceLineAllowance = 24;
// The price label's font size in points.
constexpr int PriceFontPoints = 18;
// The number of problem rows on the sheet.
constexpr int ProblemRows = 4;
// The most items a problem row can hold (the top of the count range).
constexpr int MaxItemsPerRow = 5;
// A problem row's item box as the sheet lays it out, at 96 pixels per inch.
constexpr int ItemBoxWidth = 809;
constexpr int ItemBoxHeight = 166;
// The text height of the window font the layout is drawn for (96 pixels
// per inch); the layout is scaled by the measured text height over it.
constexpr int LayoutTextHeight = 12;
// The item gap and the edge margin that start-up sets.
constexpr int ItemGapAtStart = 10;
constexpr int EdgeMarginAtStart = 5;

// A control's rectangle in whole pixels of its parent's coordinates (placement
// gives them in the item box's).
struct Bounds {
    int left, top, width, height;
    friend bool operator==(const Bounds &, const Bounds &) = default;
};

// Takes a rectangle and an area, in the same coordinates; gives whether the
// rectangle lies wholly inside the area (an empty rectangle on its edge
// does). Raises nothing.
bool liesWithin(const Bounds &rectangle, const Bounds &area);

// Takes the row cursor x, the item box's height, the edge margin and the
// picture's size w x h. Gives the picture's bounds: left at x, bottom edge on
// the price line (top = boxHeight - edgeMargin - 24 - edgeMargin - h, negative
// for a picture higher than the space above the line). Raises nothing.
Bounds pictureBounds(int x, int boxHeight, int edgeMargin, int w, int h);

// Takes the row cursor x, the picture's width w and the item gap. Gives the
// cursor for the next picture, x + w + itemGap. Raises nothing.
int advanceCursor(int x, int w, int itemGap);

// Takes the item box's width and the item gap. Gives the widest picture of
// which a full row (MaxItemsPerRow pictures, the first one gap in, a gap after
// each) stays inside the box: (boxWidth - MaxItemsPerRow * itemGap) /
// MaxItemsPerRow rounded down, 0 when not even that fits. Raises nothing.
int widestPictureInFullRow(int boxWidth, int itemGap);

// Takes the item box's height and the edge margin. Gives the price labels'
// top edge, boxHeight - edgeMargin - 24 - edgeMargin (the price line).
// Raises nothing.
int labelTop(int boxHeight, int edgeMargin);

// Takes the cursor as advanced past the picture (xAfter), the picture's width
// w, the label's width and the item gap. Gives the label's left edge
// R(xAfter - w / 2 - labelWidth / 2) - itemGap with the halves kept exact,
// R rounding to the nearest integer and an exact half to the even neighbour.
// Raises nothing.
int labelLeft(int xAfter, int w, int labelWidth, int itemGap);

// Takes the screen's vertical pixels per inch. Gives the price font's height in
// pixels, 18 * dotsPerInch / 72 rounded to the nearest integer, halves away
// from zero: 24 at 96, 30 at 120. Raises nothing.
int priceFontPixels(int dotsPerInch);

} // namespace generation
