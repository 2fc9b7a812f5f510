#include "catalogue/CatalogueTable.h"

#include <algorithm>
#include <stdexcept>

namespace catalogue {

namespace {
const std::string emptyText;
}

void CatalogueTable::setRowCount(int rows) { m_rowCount = std::max(rows, 1); }

void CatalogueTable::setColCount(int cols) { m_colCount = std::max(cols, 2); }

const std::string &CatalogueTable::Cells(int col, int row) const
{
    if (row < 0 || col < 0 || static_cast<std::size_t>(row) >= m_rows.size())
        return emptyText;
    const std::vector<std::string> &columns = m_rows[static_cast<std::size_t>(row)];
    if (static_cast<std::size_t>(col) >= columns.size())
        return emptyText;
    return columns[static_cast<std::size_t>(col)];
}

void CatalogueTable::setCell(int col, int row, std::string text)
{
    if (row < 0 || col < 0)
        throw std::out_of_range("catalogue cell index below 0");
    const auto r = static_cast<std::size_t>(row);
    const auto c = static_cast<std::size_t>(col);
    if (text.empty() && (r >= m_rows.size() || c >= m_rows[r].size()))
        return; // an unstored cell already reads empty
    if (r >= m_rows.size())
        m_rows.resize(r + 1);
    std::vector<std::string> &columns = m_rows[r];
    if (c >= columns.size()) {
        if (columns.capacity() == 0)
            columns.reserve(std::max<std::size_t>(c + 1, 2)); // a row has a name and a price
        columns.resize(c + 1);
    }
    columns[c] = std::move(text);
}

} // namespace catalogue
