#include "catalogue/CatalogueLoad.h"
#include "catalogue/CatalogueTable.h"
#include "common/IoErrorMessages.h"
#include "common/Failure.h"

#include "support/TestText.h"

#include <QByteArrayList>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using testing::raw;


QByteArray sj(QStringView text) { return testing::sjBytes(text); }

// Bytes in memory, handed out at most chunk bytes per read. A read at
// failAt bytes raises EInOutError with code 1117; reads after the end of
// the bytes are counted, as the load must not make them.
class MemorySource : public common::ByteSource {
public:
    MemorySource(QByteArray bytes, std::size_t chunk,
                 std::size_t failAt = std::numeric_limits<std::size_t>::max(), std::size_t hint = 0)
        : m_bytes(std::move(bytes)), m_chunk(chunk), m_failAt(failAt), m_hint(hint)
    {
    }

    // The size told before the first read, as a file's size would be.
    std::size_t sizeHint() const override { return m_pos == 0 ? m_hint : 0; }

    std::size_t read(char *buffer, std::size_t capacity) override
    {
        if (m_pos == m_failAt)
            common::raiseInOutError(1117);
        const std::size_t left = std::size_t(m_bytes.size()) - m_pos;
        if (left == 0)
            ++m_readsAfterEnd;
        const std::size_t count = std::min({capacity, m_chunk, left, m_failAt - m_pos});
        std::memcpy(buffer, m_bytes.constData() + m_pos, count);
        m_pos += count;
        return count;
    }

    int readsAfterEnd() const { return m_readsAfterEnd; }

private:
    QByteArray m_bytes;
    std::size_t m_chunk;
    std::size_t m_failAt;
    std::size_t m_hint;
    std::size_t m_pos = 0;
    int m_readsAfterEnd = 0;
};

// The caller's part of the load: counts reset, then the lines.
void load(catalogue::CatalogueTable &table, common::ByteSource &source)
{
    table.setRowCount(1);
    table.setColCount(2);
    catalogue::loadCatalogueLines(source, table);
}

void load(catalogue::CatalogueTable &table, const QByteArray &file, std::size_t chunk = 64 * 1024)
{
    MemorySource source(file, chunk);
    load(table, source);
    QVERIFY2(source.readsAfterEnd() <= 1, "the source was read again after its end");
}

QByteArray cell(const catalogue::CatalogueTable &table, int col, int row)
{
    const std::string_view text = table.Cells(col, row);
    return QByteArray(text.data(), qsizetype(text.size()));
}

// Cells 0..ColCount-1 of rows 0..RowCount-1.
QList<QByteArrayList> rowsOf(catalogue::CatalogueTable &table)
{
    QList<QByteArrayList> rows;
    for (int r = 0; r < table.RowCount(); ++r) {
        QByteArrayList row;
        for (int c = 0; c < table.ColCount(); ++c)
            row << cell(table, c, r);
        rows << row;
    }
    return rows;
}

// Cells 0..cols-1 of rows 0..rows-1, inside the counts or not.
QList<QByteArrayList> gridOf(const catalogue::CatalogueTable &table, int cols, int rows)
{
    QList<QByteArrayList> grid;
    for (int r = 0; r < rows; ++r) {
        QByteArrayList row;
        for (int c = 0; c < cols; ++c)
            row << cell(table, c, r);
        grid << row;
    }
    return grid;
}

// Cells 0..cols-1 of rows 0..rows-1 as rowCells gives them, a row at a time.
QList<QByteArrayList> rowGridOf(const catalogue::CatalogueTable &table, int cols, int rows)
{
    QList<QByteArrayList> grid;
    std::vector<std::string_view> cells(std::size_t(cols), "unset");
    for (int r = 0; r < rows; ++r) {
        table.rowCells(r, cells);
        QByteArrayList row;
        for (const std::string_view text : cells)
            row << QByteArray(text.data(), qsizetype(text.size()));
        grid << row;
    }
    return grid;
}

// A table holding the given rows, as an earlier load would leave it.
void fill(catalogue::CatalogueTable &table, const QList<QByteArrayList> &rows)
{
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            table.setCell(c, r, testing::bytes(rows[r][c]));
}

// A catalogue of at least the given size in whole lines: names of single-
// and double-byte characters, quoted fields with commas and doubled quotes,
// leading blanks, third fields.
QByteArray largeCatalogue(int bytes)
{
    const QByteArrayList names{sj(u"りんご"), sj(u"ソ表能"), "Apple", sj(u"ー十予申")};
    QByteArray file;
    for (int i = 0; file.size() < bytes; ++i) {
        const QByteArray &name = names[i % names.size()];
        const QByteArray price = QByteArray::number(i % 9973);
        switch (i % 7) {
        case 0: file += '"' + name + ',' + name + "\"," + price; break;
        case 1: file += '"' + name + "\"\"" + name + "\"," + price; break;
        case 2: file += name + ',' + price + ',' + name; break;
        case 3: file += "  " + name + " , " + price; break;
        default: file += name + ',' + price; break;
        }
        file += "\r\n";
    }
    return file;
}

// Every cell of the rows and columns in use, and one row and column beyond.
QList<QByteArrayList> allCells(catalogue::CatalogueTable &table)
{
    return gridOf(table, table.ColCount() + 1, table.RowCount() + 1);
}

// A file and the rows its load gives, for the tables of whole loads.
struct LoadCase {
    const char *name;
    QByteArray file;
    QList<QByteArrayList> rows;
};

// Adds the columns file, rows and chunk, and a row per case and read size.
void addLoadRows(const QList<LoadCase> &cases, std::initializer_list<std::size_t> chunks)
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QList<QByteArrayList>>("rows");
    QTest::addColumn<std::size_t>("chunk");
    for (const LoadCase &c : cases)
        for (std::size_t chunk : chunks)
            QTest::addRow("%s, chunks of %zu", c.name, chunk) << c.file << c.rows << chunk;
}

// The check of those tables: the file read in chunks gives the rows, and
// reading them again gives them again.
void loadGivesRows()
{
    QFETCH(QByteArray, file);
    QFETCH(QList<QByteArrayList>, rows);
    QFETCH(std::size_t, chunk);
    catalogue::CatalogueTable table;
    load(table, file, chunk);
    QCOMPARE(rowsOf(table), rows);
    QCOMPARE(rowsOf(table), rows);
    QCOMPARE(rowGridOf(table, table.ColCount() + 1, table.RowCount() + 1), allCells(table));
}

} // namespace

class TestCatalogueLoad : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void table()
    {
        catalogue::CatalogueTable table;
        QCOMPARE(table.RowCount(), 1);
        QCOMPARE(table.ColCount(), 2);
        table.setRowCount(0);
        table.setColCount(1);
        QCOMPARE(table.RowCount(), 1);
        QCOMPARE(table.ColCount(), 2);
        table.setRowCount(-5);
        QCOMPARE(table.RowCount(), 1);

        table.setCell(3, 7, "x");
        table.setRowCount(2);
        QCOMPARE(cell(table, 3, 7), QByteArray("x"));
        QCOMPARE(cell(table, 2, 7), QByteArray());
        QCOMPARE(cell(table, 4, 7), QByteArray());
        QCOMPARE(cell(table, 3, 8), QByteArray());
        QCOMPARE(cell(table, 0, 1000000), QByteArray());
        table.setCell(3, 7, "");
        QCOMPARE(cell(table, 3, 7), QByteArray());
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, table.setCell(-1, 0, "x"));
    }

    void lines_data()
    {
        const QList<QByteArrayList> three{
            {sj(u"りんご"), "120"}, {sj(u"バナナ"), "98"}, {sj(u"みかん"), "50"}};
        const QList<LoadCase> cases{
            {"CR LF", sj(u"りんご,120\r\nバナナ,98\r\nみかん,50\r\n"), three},
            {"CR only", sj(u"りんご,120\rバナナ,98\rみかん,50"), three},
            {"LF only is one line", raw("A,1\nB,2\nC,3\n"), {{"A", "1", "B", "2", "C", "3"}}},
            {"blank lines and leading blanks", raw("\r\n \t\r\n  A,1\r\n\r\n\0\x01\x1f B,2\r\n \r\n"),
             {{"A", "1"}, {"B", "2"}}},
            {"CR LF LF and CR CR", raw("A,1\r\n\nB,2\r\rC,3"), {{"A", "1"}, {"B", "2"}, {"C", "3"}}},
            {"LF CR", raw("A,1\n\rB,2"), {{"A", "1"}, {"B", "2"}}},
            {"0x1A ends the data", raw("A,1\r\nB,2\x1a\r\nC,3\r\n"), {{"A", "1"}, {"B", "2"}}},
            {"0x1A after a line end", raw("A,1\r\n\x1a\x1a" "B,2"), {{"A", "1"}}},
            {"0x00 inside a line", raw("A\0B,1\r\nC,2"), {{"A", ""}, {"C", "2"}}},
            {"missing closing quote", raw("\"A,1\r\nB,2"), {{"A,", ""}, {"B", "2"}}},
            {"three fields widen the table", raw("A,1\r\nB,2,x\r\nC,3"),
             {{"A", "1", ""}, {"B", "2", "x"}, {"C", "3", ""}}},
            {"the widest line counts", raw("A,1,x,y\r\nB,2,z"), {{"A", "1", "x", "y"}, {"B", "2", "z", ""}}},
            {"name only", raw("A\r\n"), {{"A", ""}}},
            {"empty file", raw(""), {{"", ""}}},
            {"blanks only", raw(" \r\n\t\r\n"), {{"", ""}}},
            {"quoted line ends stay", raw("\"A\nB\",1\r\n"), {{"A\nB", "1"}}},
        };
        addLoadRows(cases, {1, 3, 64 * 1024});
    }

    void lines() { loadGivesRows(); }

    void emptyFileKeepsRowZero()
    {
        catalogue::CatalogueTable table;
        fill(table, {{"X", "10", "z"}});
        load(table, raw("\r\n  \r\n"));
        QCOMPARE(table.RowCount(), 1);
        QCOMPARE(table.ColCount(), 2);
        QCOMPARE(cell(table, 0, 0), QByteArray("X"));
        QCOMPARE(cell(table, 1, 0), QByteArray("10"));
        QCOMPARE(cell(table, 2, 0), QByteArray("z"));
    }

    void nameOnlyKeepsColumnOne()
    {
        catalogue::CatalogueTable table;
        fill(table, {{"X", "10"}, {"Y", "20"}});
        load(table, raw("A\r\nB,2"));
        QCOMPARE(rowsOf(table), (QList<QByteArrayList>{{"A", "10"}, {"B", "2"}}));
    }

    void wideLineShowsOldCells()
    {
        catalogue::CatalogueTable table;
        fill(table, {{"X", "10", "old"}, {"Y", "20", "old2"}});
        load(table, raw("A,1\r\nB,2,3"));
        QCOMPARE(rowsOf(table), (QList<QByteArrayList>{{"A", "1", "old"}, {"B", "2", "3"}}));
    }

    void shorterCatalogueKeepsRowsOutsideTheCount()
    {
        catalogue::CatalogueTable table;
        QByteArray twenty, five;
        for (int i = 0; i < 20; ++i)
            twenty += "old" + QByteArray::number(i) + "," + QByteArray::number(i * 10) + "\r\n";
        for (int i = 0; i < 5; ++i)
            five += "new" + QByteArray::number(i) + "," + QByteArray::number(i) + "\r\n";
        load(table, twenty);
        QCOMPARE(table.RowCount(), 20);
        load(table, five);
        QCOMPARE(table.RowCount(), 5);
        QCOMPARE(table.ColCount(), 2);
        QCOMPARE(cell(table, 0, 4), QByteArray("new4"));
        for (int r = 5; r < 20; ++r) {
            QCOMPARE(cell(table, 0, r), "old" + QByteArray::number(r));
            QCOMPARE(cell(table, 1, r), QByteArray::number(r * 10));
        }
    }

    void longLine()
    {
        const QByteArray name(10 * 1024 * 1024 + 7, 'x');
        catalogue::CatalogueTable table;
        load(table, name + ",5\r\nB,6");
        QCOMPARE(table.RowCount(), 2);
        QCOMPARE(cell(table, 0, 0), name);
        QCOMPARE(cell(table, 1, 0), QByteArray("5"));
        QCOMPARE(cell(table, 0, 1), QByteArray("B"));
    }

    // A field with doubled quotes is rewritten within the loaded text: the
    // fields after it, on its line and the next, keep their bytes.
    void doubledQuotes_data()
    {
        const QList<LoadCase> cases{
            {"one inside", raw("\"A\"\"B\",1"), {{"A\"B", "1"}}},
            {"quotes only", raw("\"\"\"\",\"\"\"\"\"\""), {{"\"", "\"\""}}},
            {"fields after it", raw("\"a\"\"\",x,\"\"\"b\"\"\",y"), {{"a\"", "x", "\"b\"", "y"}}},
            {"line after it", raw("\"A\"\"B\",1\r\n\"C\"\"D\"\"\",2\r\nE,3"),
             {{"A\"B", "1"}, {"C\"D\"", "2"}, {"E", "3"}}},
            {"double-byte text", sj(u"\"り\"\"ん\"\"\" ご,\"ソ\"\"表\""),
             {{sj(u"り\"ん\""), sj(u"ご"), sj(u"ソ\"表")}}},
            {"no closing quote", raw("\"A\"\"B\r\nC,\"\"\"D"), {{"A\"", ""}, {"C", "\""}}},
            // The file is looked at 64 bytes at a time: a doubled quote on
            // both sides of byte 64, and one just after it.
            {"across 64 bytes", "\"" + QByteArray(62, 'x') + "\"\"y\",1",
             {{QByteArray(62, 'x') + "\"y", "1"}}},
            {"after 64 bytes", "A,1\r\n\"" + QByteArray(58, 'x') + "\"\"y\",2",
             {{"A", "1"}, {QByteArray(58, 'x') + "\"y", "2"}}},
        };
        addLoadRows(cases, {1, 2, 64 * 1024});
    }

    void doubledQuotes() { loadGivesRows(); }

    // Loads one after the other into one table: the cells a load does not
    // write keep the text of the load that wrote them, over any number of
    // loads, and cells written by other code keep theirs.
    void cellsKeptOverLoads_data()
    {
        QTest::addColumn<QByteArrayList>("files");
        QTest::addColumn<QList<QByteArrayList>>("grid");

        const QByteArray first = raw("A,1,x,y\r\nB,2,z\r\n\"C\"\"c\",3\r\nD,4,w");
        QTest::newRow("shorter lines, fewer rows")
            << QByteArrayList{first, raw("E\r\nF,6,\"q\"\"r\"")}
            << QList<QByteArrayList>{{"E", "1", "x", "y"}, {"F", "6", "q\"r", ""}, {"C\"c", "3", "", ""},
                                     {"D", "4", "w", ""}, {"", "", "", ""}};
        QTest::newRow("kept twice")
            << QByteArrayList{first, raw("E\r\nF,6,\"q\"\"r\""), raw("G,7")}
            << QList<QByteArrayList>{{"G", "7", "x", "y"}, {"F", "6", "q\"r", ""}, {"C\"c", "3", "", ""},
                                     {"D", "4", "w", ""}, {"", "", "", ""}};
        QTest::newRow("empty fields overwrite")
            << QByteArrayList{first, raw(",,,\r\n\"\",\"\",\"\",\"\"")}
            << QList<QByteArrayList>{{"", "", "", "y"}, {"", "", "", ""}, {"C\"c", "3", "", ""},
                                     {"D", "4", "w", ""}, {"", "", "", ""}};
        QTest::newRow("longer file")
            << QByteArrayList{raw("A,1,x"), raw("B\r\nC,3\r\nD,4,5,6\r\nE")}
            << QList<QByteArrayList>{{"B", "1", "x", ""}, {"C", "3", "", ""}, {"D", "4", "5", "6"},
                                     {"E", "", "", ""}, {"", "", "", ""}};
        QTest::newRow("two fields over three and over two")
            << QByteArrayList{raw("A,1,x\r\nB,2\r\nC 3"), raw("D,4\r\nE,5\r\nF,6")}
            << QList<QByteArrayList>{{"D", "4", "x", ""}, {"E", "5", "", ""}, {"F", "6", "", ""},
                                     {"", "", "", ""}, {"", "", "", ""}};
        QTest::newRow("two fields over three, 16 bytes and more")
            << QByteArrayList{"A,1," + QByteArray(40, 'x') + "\r\nB 2 " + QByteArray(20, 'y'), raw("C,3\r\nD,4")}
            << QList<QByteArrayList>{{"C", "3", QByteArray(40, 'x'), ""}, {"D", "4", QByteArray(20, 'y'), ""},
                                     {"", "", "", ""}, {"", "", "", ""}, {"", "", "", ""}};
        // One comma that ends no field: the price of the row before stays.
        QTest::newRow("one field with a comma")
            << QByteArrayList{raw("A,1\r\nB,2\r\nC,3\r\nD,4"), raw("E,\r\nF\x81,x\r\n,7\r\nH\x81\x81,8")}
            << QList<QByteArrayList>{{"E", "1", "", ""}, {"F\x81,x", "2", "", ""}, {"", "7", "", ""},
                                     {"H\x81\x81", "8", "", ""}, {"", "", "", ""}};
        QTest::newRow("empty file between")
            << QByteArrayList{first, raw(""), raw("H")}
            << QList<QByteArrayList>{{"H", "1", "x", "y"}, {"B", "2", "z", ""}, {"C\"c", "3", "", ""},
                                     {"D", "4", "w", ""}, {"", "", "", ""}};
    }

    void cellsKeptOverLoads()
    {
        QFETCH(QByteArrayList, files);
        QFETCH(QList<QByteArrayList>, grid);
        for (std::size_t chunk : {std::size_t(1), std::size_t(64 * 1024)}) {
            catalogue::CatalogueTable table;
            for (const QByteArray &file : files)
                load(table, file, chunk);
            QCOMPARE(gridOf(table, 4, 5), grid);
            QCOMPARE(rowGridOf(table, 4, 5), grid);
        }
    }

    // Cells written over loaded ones, and a copy of the table made before
    // the next load, which goes on reading the text it had.
    void writtenCellsAndCopiesOverLoads()
    {
        catalogue::CatalogueTable table;
        load(table, raw("A,1,x\r\nB,2\r\nC,3,\"z\"\"\""));
        table.setCell(0, 0, "own");
        table.setCell(2, 0, "");
        table.setCell(1, 1, "two");
        table.setCell(3, 1, "far");
        table.setCell(0, 3, "new row");
        const QList<QByteArrayList> written{
            {"own", "1", "", ""}, {"B", "two", "", "far"}, {"C", "3", "z\"", ""}, {"new row", "", "", ""}};
        QCOMPARE(gridOf(table, 4, 4), written);
        QCOMPARE(rowGridOf(table, 4, 4), written);
        QCOMPARE(rowGridOf(table, 1, 4), gridOf(table, 1, 4));

        const catalogue::CatalogueTable copy(table);
        load(table, raw("D\r\nE,5,6"));
        QCOMPARE(gridOf(table, 4, 4), (QList<QByteArrayList>{{"D", "1", "", ""}, {"E", "5", "6", "far"},
                                                              {"C", "3", "z\"", ""}, {"new row", "", "", ""}}));
        QCOMPARE(gridOf(copy, 4, 4), written);

        table.setCell(2, 2, "over");
        load(table, raw("F"));
        QCOMPARE(gridOf(table, 4, 4), (QList<QByteArrayList>{{"F", "1", "", ""}, {"E", "5", "6", "far"},
                                                              {"C", "3", "over", ""}, {"new row", "", "", ""}}));
        QCOMPARE(gridOf(copy, 4, 4), written);
    }

    // A line without quotes is kept whole until its cells are read; its
    // fields count into ColCount as a split line's do: after the load, after
    // a cell written into it, over a second load with the counts left as they
    // were, and no more once the count is set.
    void columnCountOfLinesKeptWhole()
    {
        const QByteArray file = raw("A,1,x,y\r\nB,2");
        catalogue::CatalogueTable table;
        load(table, file);
        QCOMPARE(table.ColCount(), 4);

        catalogue::CatalogueTable written;
        load(written, file);
        written.setCell(0, 0, "own");
        QCOMPARE(written.ColCount(), 4);
        QCOMPARE(gridOf(written, 5, 2), (QList<QByteArrayList>{{"own", "1", "x", "y", ""}, {"B", "2", "", "", ""}}));

        catalogue::CatalogueTable twice;
        for (const QByteArray &part : {file, raw("C,3")}) {
            MemorySource source(part, 64);
            catalogue::loadCatalogueLines(source, twice);
        }
        QCOMPARE(twice.ColCount(), 4);
        QCOMPARE(gridOf(twice, 4, 2), (QList<QByteArrayList>{{"C", "3", "x", "y"}, {"B", "2", "", ""}}));

        table.setColCount(2);
        table.setCell(1, 0, "own");
        QCOMPARE(table.ColCount(), 2);
    }

    // A file told by its size is read into a block of that size: the table
    // is the one a load without the size gives, when the file ends as told,
    // ends at a 0x1A, turns out longer or shorter than told, or fails part
    // way.
    void sizedBlockGivesTheSameTable_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<std::size_t>("hint");
        QTest::addColumn<std::size_t>("failAt");
        const QByteArray file = largeCatalogue(1 << 20);
        const auto size = std::size_t(file.size());
        const std::size_t never = std::numeric_limits<std::size_t>::max();
        QTest::newRow("as told") << file << size << never;
        QByteArray ended = file;
        ended[qsizetype(size / 2)] = '\x1a';
        QTest::newRow("0x1A half way") << ended << size << never;
        QTest::newRow("longer than told") << file << size / 3 + 1000 << never;
        QTest::newRow("one byte longer than told") << file << size - 1 << never;
        QTest::newRow("shorter than told") << file << 2 * size << never;
        QTest::newRow("failing half way") << file << size << size / 2 + 3;
        QTest::newRow("failing after the told size") << file << size / 2 << size / 2 + 3;
    }
    void sizedBlockGivesTheSameTable()
    {
        QFETCH(QByteArray, file);
        QFETCH(std::size_t, hint);
        QFETCH(std::size_t, failAt);
        catalogue::CatalogueTable told;
        catalogue::CatalogueTable untold;
        for (auto [table, sizeHint] : {std::pair(&told, hint), std::pair(&untold, std::size_t(0))}) {
            MemorySource source(file, 64 * 1024, failAt, sizeHint);
            bool raised = false;
            try {
                load(*table, source);
            } catch (const EInOutError &error) {
                QCOMPARE(error.code(), 1117);
                raised = true;
            }
            QCOMPARE(raised, failAt < std::size_t(file.size()));
            QVERIFY2(source.readsAfterEnd() <= 1, "the source was read again after its end");
        }
        QVERIFY(told.RowCount() > 1000);
        QCOMPARE(told.RowCount(), untold.RowCount());
        QCOMPARE(told.ColCount(), untold.ColCount());
        QCOMPARE(allCells(told), allCells(untold));
    }

    // Nothing after the first 0x1A is read: the failing read is never made.
    void noReadAfterEndOfData()
    {
        const QByteArray file = raw("A,1\r\nB,2\x1a");
        for (std::size_t chunk : {std::size_t(1), std::size_t(64 * 1024)}) {
            catalogue::CatalogueTable table;
            MemorySource source(file + "C,3", chunk, std::size_t(file.size()));
            load(table, source);
            QCOMPARE(rowsOf(table), (QList<QByteArrayList>{{"A", "1"}, {"B", "2"}}));
        }
    }

    void readError_data()
    {
        QTest::addColumn<int>("failAt");
        QTest::addColumn<std::size_t>("chunk");
        QTest::addColumn<QList<QByteArrayList>>("rows");

        // The file is "A,1\r\nB,2,3\r\nC,3"; the table held two old rows.
        const QList<QByteArrayList> none{{"old0", "o0"}};
        const QList<QByteArrayList> first{{"A", "1"}};
        const QList<QByteArrayList> two{{"A", "1", "old2"}, {"B", "2", "3"}};
        QTest::newRow("first read") << 0 << std::size_t(64) << none;
        QTest::newRow("inside line 0") << 2 << std::size_t(1) << none;
        QTest::newRow("looking for LF after CR") << 4 << std::size_t(1) << none;
        QTest::newRow("passing leading bytes") << 5 << std::size_t(1) << first;
        QTest::newRow("inside line 1") << 7 << std::size_t(3) << first;
        QTest::newRow("inside line 2") << 13 << std::size_t(64) << two;
    }

    void readError()
    {
        QFETCH(int, failAt);
        QFETCH(std::size_t, chunk);
        QFETCH(QList<QByteArrayList>, rows);
        catalogue::CatalogueTable table;
        fill(table, {{"old0", "o0", "old2"}, {"old1", "o1"}});
        MemorySource source(raw("A,1\r\nB,2,3\r\nC,3"), chunk, std::size_t(failAt));
        try {
            load(table, source);
            QFAIL("the read error did not pass on");
        } catch (const EInOutError &error) {
            QCOMPARE(error.code(), 1117);
            QCOMPARE(error.message(), common::ioErrorMessage(1117));
        }
        QCOMPARE(rowsOf(table), rows);
        if (rows.size() < 2)
            QCOMPARE(cell(table, 0, 1), QByteArray("old1"));
    }
};

QTEST_APPLESS_MAIN(TestCatalogueLoad)
#include "tst_catalogueload.moc"
