// A whole catalogue file loaded into the table. The first input byte picks
// how many bytes the source hands out per read (1 to 256) and the size it
// tells before the first read (none, the file's size, less or more), the
// rest is the file. The load must give the same table whatever the source's
// chunking and told size,
// read the source no further than once past its end, keep every cell within
// the file's bytes, and hand a read error on with the whole lines before it
// kept. The file cut in two and loaded part after part into one table, with a
// cell written after each load, must give the cells and counts of a plain
// model that splits each line with the former character-by-character
// scanner.

#include "FuzzCheck.h"
#include "ReferenceLineSplit.h"

#include "catalogue/CatalogueLoad.h"
#include "catalogue/CatalogueTable.h"
#include "common/IoErrorMessages.h"
#include "common/Failure.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

namespace {

// The bytes handed out at most chunk bytes per read; a read at failAt bytes
// raises EInOutError. The size told before the first read, as a file's size
// would be, follows the chunk: none, the bytes' number, half of it, or more.
class MemorySource : public common::ByteSource {
public:
    MemorySource(std::string_view bytes, std::size_t chunk,
                 std::size_t failAt = std::numeric_limits<std::size_t>::max())
        : m_bytes(bytes), m_chunk(chunk), m_failAt(failAt)
    {
    }

    std::size_t sizeHint() const override
    {
        if (m_pos > 0)
            return 0;
        switch (m_chunk % 4) {
        case 1: return m_bytes.size();
        case 2: return m_bytes.size() / 2;
        case 3: return m_bytes.size() + m_chunk;
        default: return 0;
        }
    }

    std::size_t read(char *buffer, std::size_t capacity) override
    {
        FUZZ_REQUIRE(capacity > 0);
        if (m_pos == m_failAt)
            common::raiseInOutError(1117);
        const std::size_t left = m_bytes.size() - m_pos;
        if (left == 0)
            ++m_readsAfterEnd;
        const std::size_t count = std::min({capacity, m_chunk, left, m_failAt - m_pos});
        std::memcpy(buffer, m_bytes.data() + m_pos, count);
        m_pos += count;
        return count;
    }

    int readsAfterEnd() const { return m_readsAfterEnd; }

private:
    std::string_view m_bytes;
    std::size_t m_chunk;
    std::size_t m_failAt;
    std::size_t m_pos = 0;
    int m_readsAfterEnd = 0;
};

void load(catalogue::CatalogueTable &table, common::ByteSource &source)
{
    catalogue::loadCatalogueLines(source, table);
}

// Every cell of rows 0..RowCount-1, columns 0..ColCount-1, in order, read a
// row at a time.
std::vector<std::string> cellsOf(catalogue::CatalogueTable &table)
{
    std::vector<std::string> cells;
    std::vector<std::string_view> row(std::size_t(table.ColCount()));
    for (int r = 0; r < table.RowCount(); ++r) {
        table.rowCells(r, row);
        cells.insert(cells.end(), row.begin(), row.end());
    }
    return cells;
}

// The table as the load's rules describe it: cells by (column, row), the
// lines found and split one by one.
struct ModelTable {
    std::map<std::pair<std::size_t, std::size_t>, std::string> cells;
    std::size_t rows = 1;
    std::size_t cols = 2;

    void set(std::size_t col, std::size_t row, std::string text)
    {
        if (text.empty())
            cells.erase({col, row});
        else
            cells[{col, row}] = std::move(text);
    }

    void load(std::string_view file)
    {
        const std::string_view text = file.substr(0, file.find('\x1A'));
        std::size_t pos = 0;
        std::size_t row = 0;
        while (true) {
            while (pos < text.size() && static_cast<unsigned char>(text[pos]) <= 0x20)
                ++pos;
            if (pos == text.size())
                break;
            const std::size_t cr = std::min(text.find('\r', pos), text.size());
            std::string line(text.substr(pos, cr - pos));
            pos = cr < text.size() ? cr + 1 : cr;
            if (pos < text.size() && text[pos] == '\n')
                ++pos;
            std::vector<catalogue::FieldSpan> fields;
            reference::splitLineInPlace(line.data(), line.size(), fields);
            for (std::size_t k = 0; k < fields.size(); ++k)
                set(k, row, line.substr(fields[k].start, fields[k].length));
            cols = std::max(cols, fields.size());
            rows = ++row;
        }
    }
};

// The table and the model agree on the counts and on every cell up to one
// row and column past the counts, read one by one and a row at a time.
void requireSame(catalogue::CatalogueTable &table, const ModelTable &model)
{
    FUZZ_REQUIRE(std::size_t(table.RowCount()) == model.rows);
    FUZZ_REQUIRE(std::size_t(table.ColCount()) == model.cols);
    std::vector<std::string_view> cells(model.cols + 1);
    for (std::size_t row = 0; row <= model.rows; ++row) {
        table.rowCells(int(row), cells);
        for (std::size_t col = 0; col <= model.cols; ++col) {
            const auto at = model.cells.find({col, row});
            const std::string_view expected = at == model.cells.end() ? std::string_view() : at->second;
            FUZZ_REQUIRE(table.Cells(int(col), int(row)) == expected);
            FUZZ_REQUIRE(cells[col] == expected);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t chunk = std::size_t(data[0]) + 1;
    const std::string_view file(reinterpret_cast<const char *>(data) + 1, size - 1);

    // Read in one piece, told no size.
    catalogue::CatalogueTable whole;
    MemorySource wholeSource(file, 4 * (file.size() / 4 + 1));
    load(whole, wholeSource);
    FUZZ_REQUIRE(wholeSource.readsAfterEnd() <= 1);

    catalogue::CatalogueTable chunked;
    MemorySource chunkedSource(file, chunk);
    load(chunked, chunkedSource);
    FUZZ_REQUIRE(chunkedSource.readsAfterEnd() <= 1);
    FUZZ_REQUIRE(chunked.RowCount() == whole.RowCount());
    FUZZ_REQUIRE(chunked.ColCount() == whole.ColCount());
    const std::vector<std::string> cells = cellsOf(whole);
    FUZZ_REQUIRE(cellsOf(chunked) == cells);

    // A row per line at most, and cells that are pieces of a line.
    const std::string_view text = file.substr(0, file.find('\x1A'));
    const auto lines = std::count(text.begin(), text.end(), '\r') + 1;
    FUZZ_REQUIRE(whole.RowCount() <= std::max<std::ptrdiff_t>(lines, 1));
    FUZZ_REQUIRE(whole.ColCount() >= 2);
    FUZZ_REQUIRE(std::size_t(whole.ColCount()) <= std::max<std::size_t>(text.size(), 2));
    std::size_t cellBytes = 0;
    for (const std::string &cell : cells) {
        FUZZ_REQUIRE(cell.find_first_of(std::string_view("\r\0\x1A", 3)) == std::string::npos);
        cellBytes += cell.size();
    }
    FUZZ_REQUIRE(cellBytes <= text.size());
    FUZZ_REQUIRE(whole.Cells(0, whole.RowCount()).empty());
    FUZZ_REQUIRE(whole.Cells(whole.ColCount(), 0).empty());

    // The file in two parts, one loaded after the other, each followed by a
    // cell written into a row the load wrote.
    {
        const std::size_t cut = file.size() * chunk / 257;
        catalogue::CatalogueTable parts;
        ModelTable model;
        for (const std::string_view part : {file.substr(0, cut), file.substr(cut)}) {
            MemorySource partSource(part, chunk);
            load(parts, partSource);
            model.load(part);
            requireSame(parts, model);
            const std::size_t row = (part.size() + chunk) % model.rows;
            parts.setCell(int(chunk % 3), int(row), "w");
            model.set(chunk % 3, row, "w");
            requireSame(parts, model);
        }
    }

    // A read error part way: raised on, with no more rows than the whole load.
    catalogue::CatalogueTable broken;
    MemorySource failingSource(file, chunk, file.size() / 2);
    bool raised = false;
    try {
        load(broken, failingSource);
    } catch (const EInOutError &) {
        raised = true;
    }
    FUZZ_REQUIRE(raised || text.size() <= file.size() / 2);
    FUZZ_REQUIRE(broken.RowCount() <= whole.RowCount());
    FUZZ_REQUIRE(broken.ColCount() <= whole.ColCount());
    // Each stored row is its whole line; the last row may be none at all.
    const auto cols = std::size_t(whole.ColCount());
    std::vector<std::string_view> brokenRow(cols);
    for (int row = 0; row < broken.RowCount(); ++row) {
        broken.rowCells(row, brokenRow);
        const bool same =
            std::equal(brokenRow.begin(), brokenRow.end(), cells.begin() + std::ptrdiff_t(row * cols));
        const bool empty =
            std::all_of(brokenRow.begin(), brokenRow.end(), [](std::string_view t) { return t.empty(); });
        FUZZ_REQUIRE(same || (empty && row + 1 == broken.RowCount()));
    }
    return 0;
}
