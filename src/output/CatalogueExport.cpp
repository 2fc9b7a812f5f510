#include "output/CatalogueExport.h"

#include "catalogue/RowJoin.h"

#include <span>
#include <string_view>
#include <vector>

namespace output {

std::string exportLine(const catalogue::CatalogueTable &table, int row)
{
    std::vector<std::string_view> cells;
    cells.reserve(std::size_t(table.ColCount()));
    for (int col = 0; col < table.ColCount(); ++col)
        cells.push_back(table.Cells(col, row));
    std::string line = catalogue::joinRow(std::span<const std::string_view>(cells));
    line += "\r\n";
    return line;
}

} // namespace output
