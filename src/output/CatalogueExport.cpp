/*
 * Reads one table row into a buffer of views sized to cols, where a negative count gives none. It
 * then joins the cells and ends the line with CR LF.
 */
#include "output/CatalogueExport.h"

#include "catalogue/RowJoin.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <vector>

namespace output {

std::string exportLine(const catalogue::CatalogueTable &table, int row, int cols)
{
    std::vector<std::string_view> cells(std::size_t(std::max(cols, 0)));
    table.rowCells(row, cells);
    std::string line = catalogue::joinRow(std::span<const std::string_view>(cells));
    line += "\r\n";
    return line;
}

} // namespace output
