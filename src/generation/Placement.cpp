/*
 * Computes where a problem row's items go, in whole pixels of the item box. Pictures stand on the
 * price line, and the cursor moves on by each picture's width and a gap. Labels are centred under
 * their pictures with halves rounded to even, and the price font's pixel size follows the dots per
 * inch. Where an int sum could overflow, it is taken in 64 bits.
 */
#include "generation/Placement.h"

#include <algorithm>
#include <cstdint>

namespace generation {

Bounds pictureBounds(int x, int boxHeight, int edgeMargin, int w, int h)
{
    return Bounds{x, labelTop(boxHeight, edgeMargin) - h, w, h};
}

bool liesWithin(const Bounds &rectangle, const Bounds &area)
{
    // Right and bottom edges are taken in 64 bits, so left plus width cannot overflow an int.
    const auto right = [](const Bounds &b) { return std::int64_t(b.left) + b.width; };
    const auto bottom = [](const Bounds &b) { return std::int64_t(b.top) + b.height; };
    return rectangle.left >= area.left && rectangle.top >= area.top && right(rectangle) <= right(area)
        && bottom(rectangle) <= bottom(area);
}

int advanceCursor(int x, int w, int itemGap) { return x + w + itemGap; }

int widestPictureInFullRow(int boxWidth, int itemGap)
{
    // For example, a box 809 wide with a gap of 10 allows pictures up to (809 - 50) / 5 = 151
    // pixels wide.
    return std::max(0, (boxWidth - MaxItemsPerRow * itemGap) / MaxItemsPerRow);
}

int labelTop(int boxHeight, int edgeMargin)
{
    return boxHeight - edgeMargin - PriceLineAllowance - edgeMargin;
}

int labelLeft(int xAfter, int w, int labelWidth, int itemGap)
{
    // Twice the exact centre position, so that the halves stay whole numbers.
    const std::int64_t doubled = 2 * std::int64_t(xAfter) - w - labelWidth;
    std::int64_t rounded = doubled >> 1; // floor of the half (arithmetic shift)
    // An odd doubled value is an exact half. Doubled 7 floors to 3 and moves to 4; doubled 5 stays
    // at 2; doubled -3 floors to -2 and stays there.
    if ((doubled & 1) != 0 && (rounded & 1) != 0)
        ++rounded; // exact half: go to the even neighbour
    return int(rounded - itemGap);
}

int priceFontPixels(int dotsPerInch)
{
    const std::int64_t product = std::int64_t(PriceFontPoints) * dotsPerInch;
    constexpr std::int64_t PointsPerInch = 72;
    std::int64_t quotient = product / PointsPerInch;
    const std::int64_t remainder = product % PointsPerInch;
    // For example, 97 dpi gives 1746 / 72, quotient 24 with remainder 18, staying 24. 98 dpi gives
    // 1764 with remainder 36, exactly half, rounding up to 25.
    if (2 * (remainder < 0 ? -remainder : remainder) >= PointsPerInch)
        quotient += product < 0 ? -1 : 1;
    return int(quotient);
}

} // namespace generation
