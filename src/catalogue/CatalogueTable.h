#pragma once

#include <string>
#include <vector>

namespace catalogue {

// The catalogue table: text cells addressed by (column, row) from 0, with
// counts of the rows and columns in use. Cells do not depend on the counts:
// lowering a count erases nothing, and a cell outside the counts keeps its
// text. A cell never written, or last written with empty text, reads empty.
// Storage is a list of rows, each a list of its columns, grown on demand
// up to the last cell written with text.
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

    // Gives or takes the header rows and columns; stored only, 0 throughout
    // the program.
    int FixedRows() const { return m_fixedRows; }
    void setFixedRows(int rows) { m_fixedRows = rows; }
    int FixedCols() const { return m_fixedCols; }
    void setFixedCols(int cols) { m_fixedCols = cols; }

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
    int m_fixedRows = 0;
    int m_fixedCols = 0;
    std::vector<std::vector<std::string>> m_rows;
};

} // namespace catalogue
