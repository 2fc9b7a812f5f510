#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace catalogue {

// The catalogue table: text cells addressed by (column, row) from 0, with
// counts of the rows and columns in use; it has no header rows or columns. Cells do not depend on the counts:
// lowering a count erases nothing, and a cell outside the counts keeps its
// text. A cell never written, or last written with empty text, reads empty.
// Storage is a list of rows grown on demand up to the last row written with
// text; a row holds its name and price cells in place and further columns in
// a list of its own, made only for a row that has them. The rows are kept in
// blocks, so that a large catalogue is never moved or copied as it grows.
class CatalogueTable {
public:
    // Gives the rows in use, at least 1.
    int RowCount() const { return m_rowCount; }
    // Takes the rows in use; a value below 1 is taken as 1.
    void setRowCount(int rows);

    // Gives the columns in use, at least 2.
    int ColCount() const { return m_colCount; }
    // Takes the columns in use; a value below 2 is taken as 2.
    void setColCount(int cols);

    // Takes a column and a row, inside or outside the counts; gives the
    // cell's text (empty for a cell never written and for negative indexes).
    // The reference is valid until the next setCell. Raises nothing.
    const std::string &Cells(int col, int row) const;

    // Takes a column and a row (non-negative, inside or outside the counts)
    // and the cell's new text. Raises std::out_of_range for a negative index,
    // std::bad_alloc when memory runs out.
    void setCell(int col, int row, std::string text);

private:
    int m_rowCount = 1;
    int m_colCount = 2;
    struct Row {
        Row() = default;
        Row(const Row &other)
            : first{other.first[0], other.first[1]},
              further(other.further ? std::make_unique<std::vector<std::string>>(*other.further) : nullptr)
        {
        }
        Row &operator=(const Row &other)
        {
            if (this != &other)
                *this = Row(other);
            return *this;
        }
        Row(Row &&) noexcept = default;
        Row &operator=(Row &&) noexcept = default;
        ~Row() = default;

        std::string first[2];
        std::unique_ptr<std::vector<std::string>> further;
    };
    std::deque<Row> m_rows;
};

} // namespace catalogue
