#include "catalogue/CatalogueTable.h"
#include "output/CatalogueExport.h"

#include "support/TestText.h"

#include <QStringList>
#include <QTest>

#include <algorithm>
#include <string>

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
std::string exportOf(const catalogue::CatalogueTable &table)
{
    std::string file;
    for (int r = 0; r < table.RowCount(); ++r)
        file += output::exportLine(table, r);
    return file;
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
        const std::string file = exportOf(tableOf(rows, colCount));
        QCOMPARE(testing::fromSj(file), expected);
        QCOMPARE(file, testing::sj(expected));
    }

    void cellsOutsideTheCountsAreLeftOut()
    {
        catalogue::CatalogueTable table = tableOf({{u"A"_s, u"1"_s, u"old"_s}, {u"B"_s, u"2"_s}}, 3);
        table.setColCount(2);
        table.setRowCount(1);
        QCOMPARE(output::exportLine(table, 0), std::string("A,1\r\n"));
    }
};

QTEST_APPLESS_MAIN(TestExport)
#include "tst_export.moc"
