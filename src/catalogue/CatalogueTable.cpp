/*
 * Stores the catalogue's cells and loads new text into them while keeping what the load leaves.
 * Each row holds its first two columns in place, or its whole unsplit line in column 0; cells from
 * column 2 on live in m_further, sorted by key, with the row in the upper 32 bits and the column
 * in the lower. Cell text points into one of two text blocks by slot, or is owned. A Loading fills
 * the other slot. Rows and further cells must come in ascending order, and finish() must run last.
 * It copies the surviving old text after the new block's text, frees the old block and switches
 * m_slot.
 */
#include "catalogue/CatalogueTable.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

namespace catalogue {

namespace {
// Columns 0 and 1 sit in each Row; higher columns go to m_further.
constexpr std::size_t InPlaceColumns = 2;
}

CatalogueTable &CatalogueTable::operator=(const CatalogueTable &other)
{
    // Assignment copies into a temporary first, so a throwing copy leaves this table unchanged.
    if (this != &other)
        *this = CatalogueTable(other);
    return *this;
}

void CatalogueTable::setRowCount(int rows) { m_rowCount = std::max(rows, 1); }

void CatalogueTable::setColCount(int cols)
{
    // Setting the count by hand drops the pending widening of unmeasured line rows, so
    // measureLines cannot widen it again.
    m_colCount = std::max(cols, 2);
    m_unmeasuredRows = 0;
    m_unmeasuredWidest = 0;
}

void CatalogueTable::measureLines()
{
    // Starts from the field counts of line rows already split by splitLineRow while still
    // unmeasured, so splitting them does not lose their width.
    std::size_t widest = m_unmeasuredWidest;
    // Only rows still stored as lines add their field count; rows split since then are covered by
    // m_unmeasuredWidest.
    const std::size_t rows = std::min(m_unmeasuredRows, m_rows.size());
    for (std::size_t r = 0; r < rows; ++r) {
        const TableCell &first = m_rows[r].first[0];
        if (first.isLine())
            widest = std::max(widest, undoubledLineFieldCount(textOf(first)));
    }
    // Clamps to int, so a field count beyond int's range gives the largest int rather than
    // wrapping.
    const auto cols = static_cast<int>(std::min<std::size_t>(widest, std::numeric_limits<int>::max()));
    m_colCount = std::max(m_colCount, cols);
    m_unmeasuredRows = 0;
    m_unmeasuredWidest = 0;
}

// Turns the line stored in a row into cells: columns 0 and 1 in the returned Row, higher columns
// appended to further with their keys in column order. Empty fields make no cell.
CatalogueTable::Row CatalogueTable::splitLineCells(std::size_t row, std::vector<FieldSpan> &fields,
                                                   std::vector<FurtherCell> &further) const
{
    const TableCell &line = m_rows[row].first[0];
    const std::string_view text = textOf(line);
    // A line has no doubled quote, so the split leaves its bytes as they are.
    splitLineInPlace(const_cast<char *>(text.data()), text.size(), fields);
    Row cells;
    for (std::size_t c = 0; c < fields.size(); ++c) {
        const FieldSpan &field = fields[c];
        if (field.length == 0)
            continue;
        const std::size_t offset = line.offset() + field.start;
        // A field whose offset and length fit a piece cell stays a view into the same block; any
        // other is copied into a string of its own.
        TableCell cell = TableCell::holdsPiece(offset, field.length)
            ? TableCell::piece(line.slot(), offset, field.length)
            : TableCell::ownText(std::string(text.substr(field.start, field.length)));
        if (c < InPlaceColumns)
            cells.first[c] = std::move(cell);
        else
            further.push_back(FurtherCell{keyOf(c, row), std::move(cell)});
    }
    return cells;
}

std::size_t CatalogueTable::insertFurtherOfLine(std::size_t row, std::vector<FurtherCell> &further)
{
    // A row kept as a line has no further cells of its own: they all go
    // before those of the rows after it.
    const auto at = std::lower_bound(m_further.begin(), m_further.end(), keyOf(0, row), keyBelow);
    // The index of the first inserted cell, which keepRow needs to shift the saved indices after
    // it.
    const auto first = std::size_t(at - m_further.begin());
    m_further.insert(at, std::make_move_iterator(further.begin()), std::make_move_iterator(further.end()));
    return first;
}

// Replaces a line row by its split cells, so the row can be changed cell by cell.
void CatalogueTable::splitLineRow(std::size_t row)
{
    std::vector<FieldSpan> fields;
    std::vector<FurtherCell> further;
    Row cells = splitLineCells(row, fields, further);
    insertFurtherOfLine(row, further);
    // For example, a line row 3 of 7 fields, split while rows 0 to 4 are unmeasured, still widens
    // ColCount to 7 at the next measureLines.
    if (row < m_unmeasuredRows)
        m_unmeasuredWidest = std::max(m_unmeasuredWidest, fields.size());
    m_rows[row] = std::move(cells);
}

// Cells that are neither pieces, lines nor owned text read as the empty view.
std::string_view CatalogueTable::textOf(const TableCell &cell) const
{
    if (cell.isPiece() || cell.isLine())
        return std::string_view(m_blocks[cell.slot()]->data() + cell.offset(), cell.length());
    if (cell.ownsText())
        return cell.ownedText();
    return {};
}

bool CatalogueTable::keyBelow(const FurtherCell &cell, std::uint64_t key) { return cell.key < key; }

// Gives a view valid until the table or its blocks change.
std::string_view CatalogueTable::Cells(int col, int row) const
{
    if (row < 0 || col < 0)
        return {};
    const auto r = static_cast<std::size_t>(row);
    const auto c = static_cast<std::size_t>(col);
    // Rows beyond m_rows can still own further cells: writeRow stores the higher fields of a line
    // whose first two fields are empty without making the row.
    if (r < m_rows.size()) {
        const Row &stored = m_rows[r];
        if (stored.first[0].isLine())
            return undoubledLineField(textOf(stored.first[0]), c);
        if (c < InPlaceColumns)
            return textOf(stored.first[c]);
    } else if (c < InPlaceColumns) {
        return {};
    }
    // Looks the cell up by binary search over the sorted further cells; a missing key reads as
    // empty.
    const std::uint64_t key = keyOf(c, r);
    const auto at = std::lower_bound(m_further.begin(), m_further.end(), key, keyBelow);
    return at != m_further.end() && at->key == key ? textOf(at->cell) : std::string_view();
}

void CatalogueTable::rowCells(int row, std::span<std::string_view> cells) const
{
    // Cells the row does not fill read empty.
    std::fill(cells.begin(), cells.end(), std::string_view());
    if (row < 0 || cells.empty())
        return;
    const auto r = static_cast<std::size_t>(row);
    if (r < m_rows.size()) {
        const Row &stored = m_rows[r];
        if (stored.first[0].isLine()) {
            undoubledLineFields(textOf(stored.first[0]), cells);
            return;
        }
        for (std::size_t c = 0; c < InPlaceColumns && c < cells.size(); ++c)
            cells[c] = textOf(stored.first[c]);
    }
    if (cells.size() <= InPlaceColumns)
        return;
    // The row's further cells lie together, in column order.
    const std::uint64_t rowEnd = keyOf(0, r + 1);
    // Walks the row's keys from column 2 up to keyOf(0, r + 1), the first key of the next row;
    // column order lets the loop stop at the first column past the span.
    for (auto at = std::lower_bound(m_further.begin(), m_further.end(), keyOf(InPlaceColumns, r), keyBelow);
         at != m_further.end() && at->key < rowEnd; ++at) {
        const auto c = std::size_t(at->key & 0xFFFFFFFFu);
        if (c >= cells.size())
            break;
        cells[c] = textOf(at->cell);
    }
}

// Negative indices throw std::out_of_range; an empty text removes the cell rather than storing it.
void CatalogueTable::setCell(int col, int row, std::string text)
{
    if (row < 0 || col < 0)
        throw std::out_of_range("catalogue cell index below 0");
    const auto r = static_cast<std::size_t>(row);
    const auto c = static_cast<std::size_t>(col);
    TableCell cell = TableCell::ownText(std::move(text));
    // A line row is split first, so that writing one cell keeps the row's other fields.
    if (r < m_rows.size() && m_rows[r].first[0].isLine())
        splitLineRow(r);
    if (c < InPlaceColumns) {
        // An unstored cell already reads empty.
        if (r >= m_rows.size()) {
            if (cell.isEmpty())
                return;
            m_rows.resize(r + 1);
        }
        m_rows[r].first[c] = std::move(cell);
        return;
    }
    const std::uint64_t key = keyOf(c, r);
    const auto at = std::lower_bound(m_further.begin(), m_further.end(), key, keyBelow);
    const bool stored = at != m_further.end() && at->key == key;
    // An empty text erases a stored further cell, so m_further never holds an empty one from here.
    if (cell.isEmpty()) {
        if (stored)
            m_further.erase(at);
    } else if (stored) {
        at->cell = std::move(cell);
    } else {
        m_further.insert(at, FurtherCell{key, std::move(cell)});
    }
}

void CatalogueTable::clearAll() noexcept
{
    m_rows.clear();
    // Swapping with an empty vector gives back the further cells' memory, which clear() alone
    // keeps.
    std::vector<FurtherCell>().swap(m_further);
    m_blocks[0].reset();
    m_blocks[1].reset();
    m_rowCount = 1;
    m_colCount = 2;
    m_unmeasuredRows = 0;
    m_unmeasuredWidest = 0;
}

// m_newSlot is the slot not in use, so the old block stays readable for the whole load.
CatalogueTable::Loading::Loading(CatalogueTable &table, TextBlock block)
    : m_table(table), m_newSlot(table.m_slot ^ 1u)
{
    // The lines this load overwrites are counted while they are there.
    if (table.m_unmeasuredRows > 0)
        table.measureLines();
    // The table owns the block through the shared pointer; m_block is only a handle to it for this
    // load.
    auto shared = std::make_shared<TextBlock>(std::move(block));
    m_block = shared.get();
    m_oldFurther = std::move(table.m_further);
    // A moved-from vector is in an unspecified state, so it is cleared before the new cells are
    // pushed.
    table.m_further.clear();
    table.m_blocks[m_newSlot] = std::move(shared);
}

CatalogueTable::Loading::~Loading()
{
    // A load that did not reach finish(), such as one ended by std::bad_alloc, empties the table
    // and sets the counts to 1 and 2.
    if (!m_finished)
        m_table.clearAll();
}

TableCell CatalogueTable::Loading::ownedPiece(std::size_t offset, std::size_t length) const
{
    return TableCell::ownText(std::string(m_block->data() + offset, length));
}

inline TableCell CatalogueTable::Loading::pieceCell(std::size_t offset, std::size_t length) const
{
    if (!TableCell::holdsPiece(offset, length))
        return ownedPiece(offset, length);
    // A zero-length field makes an empty cell, so it overwrites the old cell with nothing.
    return length == 0 ? TableCell() : TableCell::piece(m_newSlot, offset, length);
}

// True for cells that still point into the previous block, which finish() frees.
bool CatalogueTable::Loading::isOld(const TableCell &cell) const
{
    return (cell.isPiece() || cell.isLine()) && cell.slot() != m_newSlot;
}

// A piece of the previous block: its bytes go after the new block's text, as
// a piece of the new block. Only in finish(), when that text is complete.
void CatalogueTable::Loading::keep(TableCell &cell)
{
    if (!isOld(cell))
        return;
    const std::string_view text = m_table.textOf(cell);
    // The offset is where the copy will lie once m_kept is appended after the block's text, so it
    // is right only when the block's size is final.
    const std::size_t offset = m_block->size() + m_kept.size();
    if (TableCell::holdsPiece(offset, text.size())) {
        m_kept.append(text);
        cell = TableCell::piece(m_newSlot, offset, text.size());
    } else {
        cell = TableCell::ownText(std::string(text));
    }
}

// A row the load leaves as it was: its cells, or its line whole, kept.
void CatalogueTable::Loading::keepRow(std::size_t row)
{
    Row &stored = m_table.m_rows[row];
    if (!stored.first[0].isLine()) {
        for (TableCell &cell : stored.first)
            keep(cell);
        return;
    }
    // A line already in the new block needs no copy.
    if (!isOld(stored.first[0]))
        return;
    const std::string_view text = m_table.textOf(stored.first[0]);
    const std::size_t offset = m_block->size() + m_kept.size();
    if (TableCell::holdsLine(offset, text.size())) {
        m_kept.append(text);
        stored.first[0] = TableCell::line(m_newSlot, offset, text.size());
        return;
    }
    // Beyond where a line can be held: its cells as strings of their own.
    std::vector<FieldSpan> fields;
    std::vector<FurtherCell> further;
    Row cells = m_table.splitLineCells(row, fields, further);
    for (TableCell &cell : cells.first)
        keep(cell);
    for (FurtherCell &cell : further)
        keep(cell.cell);
    // keepRow runs in finish() before the saved further indices are used, so the cells it inserts
    // push those indices up by their count.
    const std::size_t first = m_table.insertFurtherOfLine(row, further);
    // The kept further cells after them have moved up.
    for (std::size_t &index : m_keptFurther)
        if (index >= first)
            index += further.size();
    stored = std::move(cells);
}

// Takes a row whose line of the previous load the load overwrites with
// count fields: the line's cells in their columns, those from column 2 on set
// apart for writeRow; none when its bytes show it has no more fields.
void CatalogueTable::Loading::splitOldLine(std::size_t row, std::size_t count)
{
    m_oldLineFurther.clear();
    Row &stored = m_table.m_rows[row];
    const TableCell &line = stored.first[0];
    const TextBlock &block = *m_table.m_blocks[line.slot()];
    // When the line cannot have more than count fields, the new row overwrites them all and the
    // old line is dropped unsplit.
    if (showsAtMostFields(m_table.textOf(line), count, block.size() - line.offset()))
        stored = Row();
    else
        stored = m_table.splitLineCells(row, m_oldLineFields, m_oldLineFurther);
}

void CatalogueTable::Loading::takeOldFurtherBefore(std::uint64_t key)
{
    for (; m_nextOldFurther < m_oldFurther.size() && m_oldFurther[m_nextOldFurther].key < key; ++m_nextOldFurther)
        takeOldFurther(m_oldFurther[m_nextOldFurther]);
}

// Records the index of an old-block cell in the new m_further, so finish() can move its text into
// the new block.
void CatalogueTable::Loading::takeOldFurther(FurtherCell &old)
{
    if (isOld(old.cell))
        m_keptFurther.push_back(m_table.m_further.size());
    m_table.m_further.push_back(std::move(old));
}

void CatalogueTable::Loading::widenTo(int cols) { m_table.m_colCount = std::max(m_table.m_colCount, cols); }

// Stores a line unsplit only for a row past every stored row whose offset and length fit a line
// cell. It refuses, so the caller splits the line, when the row still has further cells of the
// previous load, since a line row can own none.
bool CatalogueTable::Loading::writeLineApart(int row, std::size_t lineStart, std::size_t length)
{
    const auto r = static_cast<std::size_t>(row);
    RowList<Row> &rows = m_table.m_rows;
    if (r < rows.size() || !TableCell::holdsLine(lineStart, length))
        return false;
    // Every old row left before this one is untouched by the load and is kept in finish().
    for (; m_nextRow < rows.size(); ++m_nextRow)
        m_keptRows.push_back(m_nextRow);
    if (m_nextOldFurther < m_oldFurther.size()) {
        takeOldFurtherBefore(keyOf(0, r));
        if (m_nextOldFurther < m_oldFurther.size() && (m_oldFurther[m_nextOldFurther].key >> 32) == r)
            return false;
    }
    // Rows skipped between the stored ones and r are added as empty rows.
    rows.resize(r);
    rows.pushBack(Row{{TableCell::line(m_newSlot, lineStart, length), TableCell()}});
    m_nextRow = r + 1;
    // Rows are written in ascending order, so r + 1 covers every line row of this load for
    // measureLines.
    m_table.m_unmeasuredRows = r + 1;
    return true;
}

// Writes row r from its split fields, keeping the old cells of the row from column count on. Rows
// must come in ascending order.
void CatalogueTable::Loading::writeRow(int row, std::size_t lineStart, std::span<const FieldSpan> fields)
{
    const auto r = static_cast<std::size_t>(row);
    const std::size_t count = fields.size();
    RowList<Row> &rows = m_table.m_rows;
    // Old rows skipped between the previous write and r are kept whole.
    for (; m_nextRow < r && m_nextRow < rows.size(); ++m_nextRow)
        m_keptRows.push_back(m_nextRow);
    if (m_nextOldFurther < m_oldFurther.size())
        takeOldFurtherBefore(keyOf(0, r));
    m_oldLineFurther.clear();
    if (r < rows.size() && rows[r].first[0].isLine())
        splitOldLine(r, count);

    if (r >= rows.size()) {
        // A new row: made with its cells, and only when it has text.
        const std::size_t name = count > 0 ? fields[0].length : 0;
        const std::size_t price = count > 1 ? fields[1].length : 0;
        // A row with empty name and price is not made; its higher fields still go to m_further.
        if (name > 0 || price > 0) {
            rows.resize(r);
            rows.pushBack(Row{{name > 0 ? pieceCell(lineStart + fields[0].start, name) : TableCell(),
                               price > 0 ? pieceCell(lineStart + fields[1].start, price) : TableCell()}});
        }
    } else {
        Row &stored = rows[r];
        bool kept = false;
        for (std::size_t c = 0; c < InPlaceColumns; ++c) {
            if (c < count)
                stored.first[c] = pieceCell(lineStart + fields[c].start, fields[c].length);
            else
                kept = kept || isOld(stored.first[c]);
        }
        // Columns beyond count keep their old cells; those pointing into the old block are marked
        // for finish() to copy.
        if (kept)
            m_keptRows.push_back(r);
    }
    // Keeps the row from being treated as untouched in finish().
    m_nextRow = std::max(m_nextRow, r + 1);

    std::vector<FurtherCell> &further = m_table.m_further;
    for (std::size_t c = InPlaceColumns; c < count; ++c)
        if (fields[c].length > 0)
            further.push_back(FurtherCell{keyOf(c, r), pieceCell(lineStart + fields[c].start, fields[c].length)});
    // A line the row held before has no further cells of its own: its fields
    // from column count on keep their text.
    for (FurtherCell &old : m_oldLineFurther)
        if ((old.key & 0xFFFFFFFFu) >= count)
            takeOldFurther(old);
    m_oldLineFurther.clear();
    // The row's earlier cells from column count on keep their text.
    const std::uint64_t nextRowKey = keyOf(0, r + 1);
    // Old further cells of this row below column count are passed over, which drops them as
    // overwritten; those from count on are kept after the new cells, which keeps m_further sorted.
    for (; m_nextOldFurther < m_oldFurther.size() && m_oldFurther[m_nextOldFurther].key < nextRowKey;
         ++m_nextOldFurther) {
        FurtherCell &old = m_oldFurther[m_nextOldFurther];
        if ((old.key & 0xFFFFFFFFu) >= count)
            takeOldFurther(old);
    }
}

void CatalogueTable::Loading::finish()
{
    // Old further cells after the last written row keep their place.
    takeOldFurtherBefore(std::numeric_limits<std::uint64_t>::max());
    RowList<Row> &rows = m_table.m_rows;
    // Rows come before further cells, since keepRow may insert further cells and shift the saved
    // indices.
    for (const std::size_t r : m_keptRows)
        keepRow(r);
    for (std::size_t r = m_nextRow; r < rows.size(); ++r)
        keepRow(r);
    for (const std::size_t index : m_keptFurther)
        keep(m_table.m_further[index].cell);
    // The kept text follows the new text, matching the offsets keep() gave.
    m_block->append(m_kept);
    m_block->shrinkToFit();
    // Only now is the previous block freed, once no cell points into it.
    m_table.m_blocks[m_newSlot ^ 1u].reset();
    m_table.m_slot = m_newSlot;
    std::vector<FurtherCell>().swap(m_oldFurther);
    m_finished = true;
}

} // namespace catalogue
