#pragma once

#include "catalogue/LineSplit.h"
#include "catalogue/RowList.h"
#include "catalogue/TableCell.h"
#include "catalogue/TextBlock.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace catalogue {

// The catalogue table: text cells addressed by (column, row) from 0, with
// counts of the rows and columns in use; it has no header rows or columns. Cells do not depend on the counts:
// lowering a count erases nothing, and a cell outside the counts keeps its
// text. A cell never written, or last written with empty text, reads empty.
// Storage: the text of a loaded catalogue stays in one block, and a loaded
// cell is a piece of it (8 bytes); a cell written by setCell holds a string
// of its own. The name and price cells are kept in a list of rows grown on
// demand, in chunks, so that a large catalogue is never moved or copied as it
// grows; further columns are kept apart, ordered by row and column, for the
// few rows that have them. A loaded line with no two double quotes side by
// side, whose fields are all pieces of it as they stand, is kept whole in its
// row and split when its cells are read; setCell splits it into cells first.
// A copy of the table shares its text blocks, which never change once
// loaded; reading a table through its const functions changes nothing.
class CatalogueTable {
public:
    CatalogueTable() = default;
    CatalogueTable(const CatalogueTable &other) = default;
    CatalogueTable(CatalogueTable &&other) = default;
    // On a failure (std::bad_alloc) the table is left as it was.
    CatalogueTable &operator=(const CatalogueTable &other);
    CatalogueTable &operator=(CatalogueTable &&other) = default;
    ~CatalogueTable() = default;

    // Gives the rows in use, at least 1.
    int RowCount() const { return m_rowCount; }
    // Takes the rows in use; a value below 1 is taken as 1.
    void setRowCount(int rows);

    // Gives the columns in use, at least 2. Not const: the first call after a
    // load counts the fields of the lines the load kept whole, in time linear
    // in their length, and keeps the count.
    int ColCount()
    {
        if (m_unmeasuredRows > 0)
            measureLines();
        return m_colCount;
    }
    // Takes the columns in use; a value below 2 is taken as 2.
    void setColCount(int cols);

    // Takes a column and a row, inside or outside the counts; gives the
    // cell's text (empty for a cell never written and for negative indexes).
    // The text is valid until the table next changes (setCell, a load, an
    // assignment). Raises nothing; for a line kept whole, it scans the line
    // from its start up to the cell, in time in proportion to that part.
    std::string_view Cells(int col, int row) const;

    // Takes a row, inside or outside the counts, and a list; fills place c of
    // the list with the text of cell (c, row), as Cells gives it, for every
    // place of the list. Reads the row once: it takes time in proportion to
    // the list's size and the row's stored text, so it is the way to read
    // many cells of a row. The texts are valid as those of Cells. Raises
    // nothing.
    void rowCells(int row, std::span<std::string_view> cells) const;

    // Takes a column and a row (non-negative, inside or outside the counts)
    // and the cell's new text. Raises std::out_of_range for a negative index,
    // std::bad_alloc when memory runs out. Writing a column from 2 on costs
    // time in proportion to the further cells after it.
    void setCell(int col, int row, std::string text);

private:
    struct Row {
        TableCell first[2];
    };
    // A cell from column 2 on; key is the row in the high and the column in
    // the low 32 bits.
    struct FurtherCell {
        std::uint64_t key;
        TableCell cell;
    };
    static std::uint64_t keyOf(std::size_t col, std::size_t row) { return (std::uint64_t(row) << 32) | col; }
    static bool keyBelow(const FurtherCell &cell, std::uint64_t key);

public:
    // Writes a load's lines into the table, as pieces of the load's text
    // block. Made with the table and the block; rows are written in order
    // from 0, and finish() ends the load. Cells the load does not write keep
    // their text: those that were pieces of the previous load's block are
    // copied to the new block's end, and the previous block is freed, so a
    // table holds one block after each load.
    // When a call raises (std::bad_alloc), or the object goes without
    // finish(), every cell of the table is left empty and the counts at 1 and
    // 2.
    class Loading {
    public:
        Loading(CatalogueTable &table, TextBlock block);
        Loading(const Loading &) = delete;
        Loading &operator=(const Loading &) = delete;
        ~Loading();

        // The load's block, which the caller fills; its bytes may move
        // (growing) and be rewritten up to the row they belong to. The
        // pieces of each row must lie within its size when finish() comes.
        TextBlock &block() { return *m_block; }

        // Takes the next row (0, then 1 and so on), where its line starts in
        // the block and its length; the line must have no two double quotes
        // side by side.
        // Gives true when the line is kept whole as the row's cells (the row
        // was never stored and holds no cell of an earlier load or setCell);
        // else writeRow must write it. Its fields are counted into ColCount
        // when that is next asked for.
        bool writeLine(int row, std::size_t lineStart, std::size_t length)
        {
            // The usual case, a row after the last one stored, at once.
            const auto r = static_cast<std::size_t>(row);
            if (r != m_table.m_rows.size() || r != m_nextRow || m_nextOldFurther < m_oldFurther.size()
                || !TableCell::holdsLine(lineStart, length))
                return writeLineApart(row, lineStart, length);
            m_table.m_rows.pushBack(Row{{TableCell::line(m_newSlot, lineStart, length), TableCell()}});
            m_nextRow = r + 1;
            m_table.m_unmeasuredRows = r + 1;
            return true;
        }

        // Takes a column count; raises ColCount to it when it is higher.
        void widenTo(int cols);

        // Takes the next row (0, then 1 and so on), where its line starts in
        // the block and its fields in column order, their starts counted
        // from the line's; writes field k into cell (k, row). The row's cells after its
        // fields keep their text; the counts are the caller's.
        void writeRow(int row, std::size_t lineStart, std::span<const FieldSpan> fields);

        // Takes the remaining cells of the previous block into the new one.
        void finish();

    private:
        bool writeLineApart(int row, std::size_t lineStart, std::size_t length);
        TableCell pieceCell(std::size_t offset, std::size_t length) const;
        TableCell ownedPiece(std::size_t offset, std::size_t length) const;
        bool isOld(const TableCell &cell) const;
        void keep(TableCell &cell);
        void keepRow(std::size_t row);
        void splitOldLine(std::size_t row, std::size_t count);
        void takeOldFurther(FurtherCell &old);
        void takeOldFurtherBefore(std::uint64_t key);

        CatalogueTable &m_table;
        TextBlock *m_block;
        unsigned m_newSlot;
        // The further cells before the load, taken over in order.
        std::vector<FurtherCell> m_oldFurther;
        std::size_t m_nextOldFurther = 0;
        std::size_t m_nextRow = 0;
        // Where cells of the previous block are left, to be kept at the end:
        // rows written by the load, further cells by their index.
        std::vector<std::size_t> m_keptRows;
        std::vector<std::size_t> m_keptFurther;
        // The kept cells' bytes, to go after the block's text.
        std::string m_kept;
        // The fields of a row's line of the previous load from column 2 on,
        // split by writeRow as it overwrites the row, while it writes it.
        std::vector<FurtherCell> m_oldLineFurther;
        std::vector<FieldSpan> m_oldLineFields;
        bool m_finished = false;
    };

private:
    std::string_view textOf(const TableCell &cell) const;
    // Takes a row kept as a line and a list for its fields, which it fills;
    // gives its cells, those from column 2 on appended to further in column
    // order. The cells are pieces of the line's block where they can be.
    // Raises std::bad_alloc.
    Row splitLineCells(std::size_t row, std::vector<FieldSpan> &fields, std::vector<FurtherCell> &further) const;
    // Takes a row kept as a line and its further cells in column order;
    // moves them into their place among the table's further cells and gives
    // the index of the first. Raises std::bad_alloc.
    std::size_t insertFurtherOfLine(std::size_t row, std::vector<FurtherCell> &further);
    // Takes a row kept as a line; stores its cells in their columns instead.
    // Raises std::bad_alloc, leaving the row as it was.
    void splitLineRow(std::size_t row);
    void measureLines();
    void clearAll() noexcept;

    int m_rowCount = 1;
    // The columns in use are the higher of m_colCount and the field counts
    // of the rows below m_unmeasuredRows kept as lines and of such rows
    // split since (m_unmeasuredWidest).
    int m_colCount = 2;
    std::size_t m_unmeasuredRows = 0;
    std::size_t m_unmeasuredWidest = 0;
    RowList<Row> m_rows;
    std::vector<FurtherCell> m_further;
    std::shared_ptr<TextBlock> m_blocks[2];
    unsigned m_slot = 0;
};

} // namespace catalogue
