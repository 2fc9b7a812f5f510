/*
 * Works out answer-key totals and which items to blame for cut-off rows, from the generation's
 * report. sheetKey runs rowKey on each problem row, and rowKey adds the readable prices with
 * rowTotal. cutOffItems measures each cut-off row's pictures against pictureFit.
 */
#include "sheets/AnswerTotal.h"

#include <algorithm>

namespace sheets {

std::optional<std::uint64_t> rowTotal(const std::vector<std::string_view> &cp932Prices)
{
    // The first price that does not count ends the sum with nothing. An empty list gives 0.
    std::uint64_t total = 0;
    for (std::string_view price : cp932Prices) {
        const std::optional<std::uint64_t> value = priceValue(price);
        if (!value)
            return std::nullopt;
        total += *value;
    }
    return total;
}

RowKey rowKey(const generation::DrawnRow &row)
{
    RowKey key;
    std::vector<std::string_view> prices;
    for (std::size_t i = 0; i < row.items.size(); ++i) {
        const generation::DrawnItem &item = row.items[i];
        // A picture cut off at the edge marks the row even when its label is inside and its price
        // is counted.
        key.cutOff = key.cutOff || !item.inside();
        if (!item.labelInside)
            continue;
        prices.push_back(item.price);
        // The indexes are into all of row.items. With labels inside only for items 0 and 2, an
        // uncountable price at item 2 gives {2}.
        if (!priceValue(item.price))
            key.uncounted.push_back(i);
    }
    key.total = rowTotal(prices);
    return key;
}

std::array<RowKey, generation::ProblemRows> sheetKey(const generation::SheetReport &report)
{
    std::array<RowKey, generation::ProblemRows> keys;
    for (std::size_t p = 0; p < keys.size(); ++p)
        keys[p] = rowKey(report.rows[p]);
    return keys;
}

PictureFit pictureFit(const generation::Bounds &box, int priceLine, int itemGap)
{
    const int most = generation::MaxItemsPerRow;
    // A box width of 1000 with a gap of 20 gives (1000 - 100) / 5 = 180. A box narrower than the
    // gaps gives 0, not a negative width.
    return {std::max(0, (box.width - most * itemGap) / most), std::max(0, priceLine)};
}

std::vector<CutOffItem> cutOffItems(const generation::SheetReport &report, int itemGap, PictureFit &fit)
{
    std::vector<CutOffItem> blamed;
    for (std::size_t p = 0; p < report.rows.size(); ++p) {
        const generation::DrawnRow &row = report.rows[p];
        const bool cutOff =
            std::any_of(row.items.begin(), row.items.end(), [](const generation::DrawnItem &item) { return !item.inside(); });
        if (!cutOff)
            continue;
        // Every label of a row stands on the price line.
        const PictureFit rowFit = pictureFit(row.box, row.items.front().label.top - row.box.top, itemGap);
        // fit ends as the last cut-off row's fit, and it is left untouched when no row is cut off.
        fit = rowFit;
        const std::size_t before = blamed.size();
        for (std::size_t i = 0; i < row.items.size(); ++i) {
            const generation::Bounds &picture = row.items[i].picture;
            CutOffItem item{p, i, picture.width > rowFit.width, picture.height > rowFit.height};
            if (!item.labelOnly())
                blamed.push_back(item);
        }
        // Labels are blamed only when no picture of the row is blamed.
        if (blamed.size() > before)
            continue;
        for (std::size_t i = 0; i < row.items.size(); ++i)
            if (!row.items[i].labelInside)
                blamed.push_back({p, i, false, false});
    }
    return blamed;
}

} // namespace sheets
