#include "catalogue/CatalogueLoad.h"
#include "catalogue/CatalogueTable.h"
#include "common/ByteSource.h"
#include "output/CatalogueExport.h"

#include "support/TestText.h"

#include <QStringList>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A table of the given rows; ColCount is the widest row, at least 2, unless
// colCount asks for more.
catalogue::CatalogueTable tableOf(const QList<QStringList> &rows, int colCount = 2)
{
    catalogue::CatalogueTable table;
    int cols = colCount;
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c)
            table.setCell(c, r, testing::sj(rows[r][c]));
        cols = std::max(cols, int(rows[r].size()));
    }
    table.setRowCount(std::max(1, int(rows.size())));
    table.setColCount(cols);
    return table;
}

// The whole export file of a table, line by line.
std::string exportOf(catalogue::CatalogueTable &table)
{
    std::string file;
    for (int r = 0; r < table.RowCount(); ++r)
        file += output::exportLine(table, r, table.ColCount());
    return file;
}

// A file's bytes in one read.
class FileBytes : public common::ByteSource {
public:
    explicit FileBytes(std::string_view bytes) : m_bytes(bytes) {}
    std::size_t read(char *buffer, std::size_t capacity) override
    {
        const std::size_t count = std::min(capacity, m_bytes.size());
        std::memcpy(buffer, m_bytes.data(), count);
        m_bytes.remove_prefix(count);
        return count;
    }

private:
    std::string_view m_bytes;
};

// The table as a catalogue load of the file leaves it.
catalogue::CatalogueTable loaded(const std::string &file)
{
    catalogue::CatalogueTable table;
    FileBytes source(file);
    catalogue::loadCatalogueLines(source, table);
    return table;
}

// The fields of a wide line, all as the export writes them: numbers, double-byte
// names, empty fields, and none empty at the end.
std::vector<std::string> wideFields(int count)
{
    std::vector<std::string> fields;
    for (int k = 0; k < count; ++k) {
        if (k % 7 == 3 && k + 1 < count)
            fields.emplace_back();
        else if (k % 11 == 5)
            fields.push_back(testing::sj(u"りんご") + std::to_string(k));
        else
            fields.push_back(std::to_string(k));
    }
    return fields;
}

// The texts joined by commas.
std::string joined(const std::vector<std::string> &fields)
{
    std::string line;
    for (std::size_t k = 0; k < fields.size(); ++k)
        line += (k > 0 ? "," : "") + fields[k];
    return line;
}

} // namespace

class TestExport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void exportFile_data()
    {
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<int>("colCount");
        QTest::addColumn<QString>("expected");

        QTest::newRow("three items in two columns")
            << QList<QStringList>{{u"りんご"_s, u"120"_s}, {u"みかん"_s, u"80"_s}, {u"メロン"_s, u"1000"_s}}
            << 2 << u"りんご,120\r\nみかん,80\r\nメロン,1000\r\n"_s;
        QTest::newRow("empty third column ends in a comma")
            << QList<QStringList>{{u"A"_s, u"1"_s, u"x"_s}, {u"B"_s, u"2"_s}}
            << 3 << u"A,1,x\r\nB,2,\r\n"_s;
        QTest::newRow("blank, comma and quote are quoted")
            << QList<QStringList>{{u"赤い りんご"_s, u"120"_s}, {u"a,b"_s, u"5"_s}, {u"7\"in"_s, u"\"\""_s}}
            << 2 << u"\"赤い りんご\",120\r\n\"a,b\",5\r\n\"7\"\"in\",\"\"\"\"\"\"\r\n"_s;
        QTest::newRow("ideographic space and 0x5C trail byte stay bare")
            << QList<QStringList>{{u"表　ソ"_s, u"90"_s}} << 2 << u"表　ソ,90\r\n"_s;
        QTest::newRow("table after a failed load: one empty row")
            << QList<QStringList>{} << 2 << u",\r\n"_s;
    }

    void exportFile()
    {
        QFETCH(QList<QStringList>, rows);
        QFETCH(int, colCount);
        QFETCH(QString, expected);
        catalogue::CatalogueTable table = tableOf(rows, colCount);
        const std::string file = exportOf(table);
        QCOMPARE(testing::fromSj(file), expected);
        QCOMPARE(file, testing::sj(expected));
    }

    void cellsOutsideTheCountsAreLeftOut()
    {
        catalogue::CatalogueTable table = tableOf({{u"A"_s, u"1"_s, u"old"_s}, {u"B"_s, u"2"_s}}, 3);
        table.setColCount(2);
        table.setRowCount(1);
        QCOMPARE(output::exportLine(table, 0, table.ColCount()), std::string("A,1\r\n"));
    }

    // A line of 40,000 fields and a short line after it, however the table
    // holds the wide line's cells: kept whole from the load, split at the load
    // (a field with doubled quotes), or written one by one. The short line is
    // written out to the wide line's number of columns.
    void wideLine_data()
    {
        QTest::addColumn<QString>("held");
        QTest::newRow("line kept whole") << QStringLiteral("whole");
        QTest::newRow("line split at the load") << QStringLiteral("split");
        QTest::newRow("cells written one by one") << QStringLiteral("written");
    }
    void wideLine()
    {
        QFETCH(QString, held);
        constexpr int Fields = 40000;
        // The cells, and their texts in the line.
        std::vector<std::string> cells = wideFields(Fields);
        std::vector<std::string> written = cells;
        if (held == QStringLiteral("split")) {
            cells[1] = "a\"b";
            written[1] = "\"a\"\"b\"";
        }
        const std::string wide = joined(written);

        catalogue::CatalogueTable table;
        if (held == QStringLiteral("written")) {
            for (std::size_t k = 0; k < cells.size(); ++k)
                table.setCell(int(k), 0, cells[k]);
            table.setCell(0, 1, "A");
            table.setCell(1, 1, "1");
            table.setRowCount(2);
            table.setColCount(Fields);
        } else {
            table = loaded(wide + "\r\nA,1\r\n");
        }
        QCOMPARE(table.RowCount(), 2);
        QCOMPARE(table.ColCount(), Fields);
        QCOMPARE(table.Cells(1, 0), cells[1]);
        QCOMPARE(table.Cells(Fields - 1, 0), cells.back());

        QCOMPARE(exportOf(table), wide + "\r\nA,1" + std::string(Fields - 2, ',') + "\r\n");
    }
};

QTEST_APPLESS_MAIN(TestExport)
#include "tst_export.moc"
