#include "catalogue/CatalogueTable.h"

#include <algorithm>
#include <stdexcept>

namespace catalogue {

namespace {
const std::string emptyText;
constexpr std::size_t InPlaceColumns = 2;
}

void CatalogueTable::setRowCount(int rows) { m_rowCount = std::max(rows, 1); }

void CatalogueTable::setColCount(int cols) { m_colCount = std::max(cols, 2); }

const std::string &CatalogueTable::Cells(int col, int row) const
{
    if (row < 0 || col < 0 || static_cast<std::size_t>(row) >= m_rows.size())
        return emptyText;
    const Row &stored = m_rows[static_cast<std::size_t>(row)];
    const auto c = static_cast<std::size_t>(col);
    if (c < InPlaceColumns)
        return stored.first[c];
    if (!stored.further || c - InPlaceColumns >= stored.further->size())
        return emptyText;
    return (*stored.further)[c - InPlaceColumns];
}

void CatalogueTable::setCell(int col, int row, std::string text)
{
    if (row < 0 || col < 0)
        throw std::out_of_range("catalogue cell index below 0");
    const auto r = static_cast<std::size_t>(row);
    const auto c = static_cast<std::size_t>(col);
    if (text.empty()) {
        // An unstored cell already reads empty.
        if (r >= m_rows.size())
            return;
        const Row &stored = m_rows[r];
        if (c >= InPlaceColumns && (!stored.further || c - InPlaceColumns >= stored.further->size()))
            return;
    }
    if (r >= m_rows.size())
        m_rows.resize(r + 1);
    Row &stored = m_rows[r];
    if (c < InPlaceColumns) {
        stored.first[c] = std::move(text);
        return;
    }
    if (!stored.further)
        stored.further = std::make_unique<std::vector<std::string>>();
    std::vector<std::string> &further = *stored.further;
    if (c - InPlaceColumns >= further.size())
        further.resize(c - InPlaceColumns + 1);
    further[c - InPlaceColumns] = std::move(text);
}

} // namespace catalogue
