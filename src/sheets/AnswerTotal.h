#pragma once

// The totals written into an answer key, and what a sheet's rows show of
// their items.

#include "common/PriceValue.h"
#include "generation/SheetReport.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace sheets {

using common::priceValue;

// Takes the price texts of a row's items; gives the sum of their values, or
// nothing when any of them does not count as a price (common::priceValue).
// Raises nothing.
std::optional<std::uint64_t> rowTotal(const std::vector<std::string_view> &cp932Prices);

// The key of one problem row: what a pupil can read in it and must add.
struct RowKey {
    // The sum of the prices whose label lies wholly inside the row's box;
    // nothing when one of those prices does not count as a price.
    std::optional<std::uint64_t> total;
    // The items (indexes into the row's items) whose label lies inside the
    // box and whose price does not count as a price.
    std::vector<std::size_t> uncounted;
    // Whether any item of the row is cut off at the box's edge, its picture
    // or its label.
    bool cutOff = false;
};

// Takes a row as the generation drew it; gives its key. A price whose label
// lies partly or wholly outside the box is left out of the total: the pupil
// cannot read it. Raises only std::bad_alloc.
RowKey rowKey(const generation::DrawnRow &row);

// Takes the generation's report; gives the keys of its rows. Raises only
// std::bad_alloc.
std::array<RowKey, generation::ProblemRows> sheetKey(const generation::SheetReport &report);

// The largest picture, in pixels, of which five stand in a row wholly inside
// the row's box with the gaps of the placement: width
// (box width - 5 * itemGap) / 5 rounded down, height the room above the
// price line.
struct PictureFit {
    int width = 0;
    int height = 0;
};

// An item of a sheet that is to blame for what is cut off in its row.
struct CutOffItem {
    std::size_t row = 0;  // index into the report's rows
    std::size_t item = 0; // index into the row's items
    bool tooWide = false; // its picture is wider than PictureFit allows
    bool tooTall = false; // its picture is taller than PictureFit allows
    // Neither: all the row's pictures fit, and this item's price label is
    // wider than its picture and its gaps and is cut off itself.
    bool labelOnly() const { return !tooWide && !tooTall; }
};

// Takes the box and the price line of a row (the line in the box's own
// coordinates) and the placement's item gap; gives the largest picture that
// fits five in a row. Raises nothing.
PictureFit pictureFit(const generation::Bounds &box, int priceLine, int itemGap);

// Takes the generation's report and the placement's item gap; gives, for
// each row in which something is cut off at the box's edge, the items to
// blame: the items whose picture does not fit (pictureFit), or, where every
// picture fits, the items whose label is cut off. Rows with nothing cut off
// give nothing. fit is set to the row boxes' fit when any item is to blame.
// Raises only std::bad_alloc.
std::vector<CutOffItem> cutOffItems(const generation::SheetReport &report, int itemGap, PictureFit &fit);

} // namespace sheets
