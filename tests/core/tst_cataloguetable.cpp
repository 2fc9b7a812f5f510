// The catalogue table's storage: the name and price columns are held apart
// from further columns, and a copy of the table is a table of its own.

#include "catalogue/CatalogueTable.h"

#include <QTest>

#include <string>

namespace {
QByteArray cell(const catalogue::CatalogueTable &table, int col, int row)
{
    const std::string_view text = table.Cells(col, row);
    return QByteArray(text.data(), qsizetype(text.size()));
}
} // namespace

class TestCatalogueTable : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // One cell written in a row never written before: it alone reads back,
    // its neighbours on either side of the name and price columns read empty.
    void oneCellInANewRow_data()
    {
        QTest::addColumn<int>("col");
        for (int col : {0, 1, 2, 3})
            QTest::addRow("column %d", col) << col;
    }
    void oneCellInANewRow()
    {
        QFETCH(int, col);
        catalogue::CatalogueTable table;
        table.setCell(0, 0, "before");
        table.setCell(col, 5, "text");
        for (int c = 0; c <= 4; ++c)
            QCOMPARE(cell(table, c, 5), c == col ? QByteArray("text") : QByteArray());
        QCOMPARE(cell(table, col, 4), QByteArray());
        QCOMPARE(cell(table, 0, 0), QByteArray("before"));
    }

    void copyIsATableOfItsOwn()
    {
        catalogue::CatalogueTable table;
        table.setRowCount(2);
        table.setColCount(4);
        table.setCell(0, 0, "name");
        table.setCell(1, 0, "100");
        table.setCell(3, 1, "note");

        catalogue::CatalogueTable copy(table);
        catalogue::CatalogueTable assigned;
        assigned.setCell(2, 9, "gone");
        assigned = table;
        table.setCell(0, 0, "changed");
        table.setCell(3, 1, "changed");
        table.setCell(2, 1, "added");

        for (catalogue::CatalogueTable *other : {&copy, &assigned}) {
            QCOMPARE(other->RowCount(), 2);
            QCOMPARE(other->ColCount(), 4);
            QCOMPARE(cell(*other, 0, 0), QByteArray("name"));
            QCOMPARE(cell(*other, 1, 0), QByteArray("100"));
            QCOMPARE(cell(*other, 3, 1), QByteArray("note"));
            QCOMPARE(cell(*other, 2, 1), QByteArray());
        }
        QCOMPARE(cell(assigned, 2, 9), QByteArray());

        const catalogue::CatalogueTable &same = copy;
        copy = same;
        QCOMPARE(cell(copy, 3, 1), QByteArray("note"));
    }
};

QTEST_APPLESS_MAIN(TestCatalogueTable)
#include "tst_cataloguetable.moc"
