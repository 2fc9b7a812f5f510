// Renewals on the real window: which items are drawn, where they stand, and
// what a picture that cannot be loaded leaves behind.

#include "support/TestText.h"
#include "support/WindowFixture.h"
#include "support/WindowSupport.h"
#include "generation/Clock.h"
#include "generation/RandomGenerator.h"
#include "toolkit/Controls.h"
#include "toolkit/CountField.h"
#include "toolkit/Cp932.h"
#include "toolkit/KindSelector.h"

#include <QApplication>
#include <QTest>

#include <numeric>

using testing::writeKind;

namespace {

QByteArray bitmap(int width, int height) { return testing::solidBitmap(width, height, Qt::red); }

// Converts a report's bounds into a QRect so that they can be compared directly with a widget's
// geometry.
QRect rect(const generation::Bounds &b) { return QRect(b.left, b.top, b.width, b.height); }

// A control's rectangle in the sheet's coordinates.
QRect onSheet(const QWidget *control, const QWidget *sheet)
{
    return QRect(control->mapTo(sheet, QPoint()), control->size());
}

} // namespace

// Each test writes a catalogue for the kind "t" with writeKind, calls start and then renew, and
// reads the result back from rows 1 to 4. Each drawn item adds two widgets to its row, a picture
// followed by its price label, so a row of n items holds 2n widgets.
class GenerationTest : public QObject {
    Q_OBJECT

private:
    // Recreated in every init and destroyed in every cleanup, so no window or data carries over
    // from one test to the next.
    std::unique_ptr<testing::WindowFixture> m_fixture;
    // Cleared before the fixture is reset in cleanup, so it never points into a destroyed fixture.
    testing::DialogAnswerer *m_answerer = nullptr; // the fixture's

    // Only valid once start has created the window through the fixture.
    TFormPelvarin05 &window() { return m_fixture->window(); }

    // Starts the window on the sample data, then switches to the kind "t" and
    // the count range given, without drawing in between.
    void start(int lower, int upper)
    {
        TFormPelvarin05 &window = m_fixture->startWindow();
        window.SpinEditKazuMax->setText(QString::number(upper));
        window.SpinEditKazuMin->setText(QString::number(lower));
        window.ComboBoxKauMonoShurui->setKindText(QStringLiteral("t"));
        // Loads the catalogue for the kind "t" directly. The answerer is then cleared, so a later
        // texts() check sees only the messages of the renewal.
        window.CSVFileSelect(nullptr);
        m_answerer->clear();
    }

    // Renews as "更新(&N)" does, through the failure report.
    void renew() { window().ButtonNew->click(); }

    // Widgets in stacking order: picture, label, picture, label, and so on.
    QList<QWidget *> items(int row) const { return testing::itemsOf(m_fixture->window(), row); }

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<testing::WindowFixture>();
        m_answerer = &m_fixture->answerer();
    }
    void cleanup()
    {
        m_answerer = nullptr;
        m_fixture.reset();
        // An empty source restores the default clock, so a fixed millisecond set by one test does
        // not seed the next test's renewals.
        generation::setClockSource({});
    }

    void fullSheetIsReplacedWhole();
    void oneItemPerRow();
    void placementOfOneRowCatalogue();
    void sameMillisecondSameSheet();
    void emptyPriceAndZeroBytePicture();
    void pictureFailures_data();
    void pictureFailures();
    void reportTellsWhatIsOnTheSheet_data();
    void reportTellsWhatIsOnTheSheet();
    void missingPictureStopsAtItsItem();
    void componentCreateOnFullSheetChangesNothing();
    void nameLeavingDataFolderIsNotOpened();
};

// With a count range of 5 to 5, each of the four rows gets 5 items of 2 widgets each: 4 × 5 × 2 =
// 40.
void GenerationTest::fullSheetIsReplacedWhole()
{
    writeKind("A,100\r\nB,200\r\n", {{QStringLiteral("A"), bitmap(40, 30)}, {QStringLiteral("B"), bitmap(50, 20)}});
    start(5, 5);
    renew();
    QCOMPARE(testing::itemCount(window()), 40);
    // QPointer becomes null when its widget is deleted, so after the second renewal it shows that
    // every old item was freed rather than reused.
    QList<QPointer<QWidget>> old;
    for (int row = 1; row <= 4; ++row)
        for (QWidget *item : items(row))
            old.append(item);
    renew();
    QCOMPARE(testing::itemCount(window()), 40);
    for (const QPointer<QWidget> &item : old)
        QVERIFY(item.isNull());
    // Names are those of the generation, found without regard to letter case.
    for (int p = 1; p <= 4; ++p)
        for (int n = 1; n <= 5; ++n) {
            QVERIFY(window().FindComponent(QStringLiteral("dynimage%1_%2").arg(p).arg(n)));
            QVERIFY(window().FindComponent(QStringLiteral("DYNLABEL%1_%2").arg(p).arg(n)));
        }
    // With every count at 5, no sixth item exists in any row.
    QVERIFY(!window().FindComponent(QStringLiteral("DynImage1_6")));
    QCOMPARE(window().LabelHyoudai->caption(), QStringLiteral("買う物の種類:t, 数:5～5"));
}

// Pictures stand on a common bottom line at y 132: the 30-pixel-high picture has its top at 132 −
// 30 = 102.
void GenerationTest::oneItemPerRow()
{
    writeKind("A,100\r\n", {{QStringLiteral("A"), bitmap(40, 30)}});
    start(1, 1);
    renew();
    for (int row = 1; row <= 4; ++row) {
        const QList<QWidget *> rowItems = items(row);
        QCOMPARE(rowItems.size(), 2);
        QCOMPARE(rowItems.at(0)->geometry(), QRect(10, 102, 40, 30));
        QCOMPARE(rowItems.at(0)->parentWidget(), window().itemBox(row));
    }
}

// Pictures start at x 10 and advance by their width plus a 10-pixel gap: 10 + 80 + 10 = 100, then
// 190. Each label is centred under its picture: 10 + (80 − 60) / 2 = 20. The label's top is the
// bottom line at 132.
void GenerationTest::placementOfOneRowCatalogue()
{
    // "120円" is 60 pixels wide at 24 pixels: three half-width digits and 円.
    writeKind("A,120\r\n", {{QStringLiteral("A"), bitmap(80, 60)}});
    start(3, 3);
    renew();
    for (int row = 1; row <= 4; ++row) {
        const QList<QWidget *> rowItems = items(row);
        QCOMPARE(rowItems.size(), 6);
        // Stacking: each item above the ones before it, the label above its picture.
        QCOMPARE(rowItems.at(0)->objectName(), QStringLiteral("DynImage%1_1").arg(row));
        QCOMPARE(rowItems.at(1)->objectName(), QStringLiteral("DynLabel%1_1").arg(row));
        QCOMPARE(rowItems.at(4)->objectName(), QStringLiteral("DynImage%1_3").arg(row));
        QCOMPARE(rowItems.at(0)->geometry(), QRect(10, 72, 80, 60));
        QCOMPARE(rowItems.at(2)->geometry(), QRect(100, 72, 80, 60));
        QCOMPARE(rowItems.at(4)->geometry(), QRect(190, 72, 80, 60));
        auto *label = qobject_cast<toolkit::SheetLabel *>(rowItems.at(1));
        QVERIFY(label);
        QCOMPARE(label->caption(), QStringLiteral("120円"));
        QCOMPARE(label->font().pixelSize(), 24);
        QCOMPARE(label->geometry(), QRect(20, 132, 60, 24));
        QCOMPARE(rowItems.at(3)->geometry(), QRect(110, 132, 60, 24));
        QCOMPARE(rowItems.at(5)->geometry(), QRect(200, 132, 60, 24));
    }
}

// Row i has the price 10i + 5 and a picture of 20 + 3i by 20 + i, so either a label or a picture
// size identifies the catalogue row that was drawn.
void GenerationTest::sameMillisecondSameSheet()
{
    QByteArray catalogue;
    QList<QPair<QString, QByteArray>> pictures;
    for (int i = 0; i < 9; ++i) {
        catalogue += "P" + QByteArray::number(i) + "," + QByteArray::number(10 * i + 5) + "\r\n";
        pictures.append({QStringLiteral("P%1").arg(i), bitmap(20 + 3 * i, 20 + i)});
    }
    writeKind(catalogue, pictures);
    // A fixed clock makes both renewals seed the generator from the same millisecond. The value is
    // 12:34:56.789 given in milliseconds.
    generation::setClockSource([] { return 45296789u; });
    start(1, 5);
    // Records each widget's name, x position and, for labels, its caption, with "|" closing each
    // row. Two equal lists therefore mean the same items in the same places.
    auto sheet = [this] {
        QStringList shown;
        for (int row = 1; row <= 4; ++row) {
            for (QWidget *item : items(row)) {
                auto *label = qobject_cast<toolkit::SheetLabel *>(item);
                shown.append(item->objectName() + u'@' + QString::number(item->x())
                             + (label ? u'=' + label->caption() : QString()));
            }
            shown.append(QStringLiteral("|"));
        }
        return shown;
    };
    renew();
    const QStringList first = sheet();
    renew();
    QCOMPARE(sheet(), first);

    // The sheet follows the draws of the generator seeded from that millisecond:
    // four counts, then one catalogue row per item in placement order.
    generation::RandomGenerator random;
    // Mirrors the window's draws. draw(5) + 1 gives counts from 1 to 5, matching start(1, 5). Each
    // draw(9) then picks catalogue row r for the next item.
    random.reseed(45296789u);
    int counts[4];
    for (int &count : counts)
        count = random.draw(5) + 1;
    for (int row = 1; row <= 4; ++row) {
        const QList<QWidget *> rowItems = items(row);
        QCOMPARE(int(rowItems.size()), 2 * counts[row - 1]);
        for (int n = 0; n < counts[row - 1]; ++n) {
            const int r = random.draw(9);
            auto *label = qobject_cast<toolkit::SheetLabel *>(rowItems.at(2 * n + 1));
            QCOMPARE(label->caption(), QStringLiteral("%1円").arg(10 * r + 5));
            QCOMPARE(rowItems.at(2 * n)->size(), QSize(20 + 3 * r, 20 + r));
        }
    }
}

// A catalogue line with an empty quoted price and a zero-byte picture produces no message. The
// caption is "円" alone.
void GenerationTest::emptyPriceAndZeroBytePicture()
{
    writeKind("A,\"\"\r\n", {{QStringLiteral("A"), QByteArray()}});
    start(2, 2);
    renew();
    QCOMPARE(m_answerer->answered().size(), 0);
    const QList<QWidget *> rowItems = items(1);
    QCOMPARE(rowItems.size(), 4);
    auto *label = qobject_cast<toolkit::SheetLabel *>(rowItems.at(1));
    QCOMPARE(label->caption(), QStringLiteral("円"));
    // An empty picture stands at x 10 with no size; the cursor moves by the gap
    // alone and the label is centred on the empty picture: R(20 - 0 - 12) - 10.
    QCOMPARE(rowItems.at(0)->geometry(), QRect(10, 132, 0, 0));
    QCOMPARE(rowItems.at(2)->geometry(), QRect(20, 132, 0, 0));
    // The 24-pixel label is centred on a picture of width 0 at x 10, so it starts at 10 − 12 = −2.
    QCOMPARE(label->geometry(), QRect(-2, 132, 24, 24));
}

// present says whether A.bmp is written at all. message is the single text expected from the
// renewal.
void GenerationTest::pictureFailures_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << QByteArray() << false << QStringLiteral("ファイル 買う物\\t\\A.bmp は開けません.");
    QTest::newRow("13 bytes") << QByteArray("BM12345678901") << true
                              << QStringLiteral("ストリームからの読み込みエラー.");
    QTest::newRow("1 byte") << QByteArray("B") << true << QStringLiteral("ストリームからの読み込みエラー.");
    QTest::newRow("no BM") << QByteArray(64, 'x') << true << QStringLiteral("ビットマップイメージが不正です.");
    QTest::newRow("PNG") << QByteArray("\x89PNG\r\n\x1a\n0000000000000000", 24) << true
                         << QStringLiteral("ビットマップイメージが不正です.");
    // Bytes 18–19 and 22–23 are the low halves of the BMP header's width and height fields.
    // Setting them to 0xFF gives the size named by the row.
    QByteArray huge = bitmap(4, 4);
    huge[18] = char(0xFF); huge[19] = char(0xFF); huge[22] = char(0xFF); huge[23] = char(0xFF);
    QTest::newRow("65535 x 65535") << huge << true << QStringLiteral("ビットマップイメージが不正です.");
    QByteArray offsetPastEnd = bitmap(4, 4);
    // Bytes 10–11 are the low half of the BMP header's pixel-data offset, which is pushed beyond
    // the end of the file.
    offsetPastEnd[10] = char(0xFF); offsetPastEnd[11] = char(0xFF);
    QTest::newRow("pixels past the end") << offsetPastEnd << true
                                         << QStringLiteral("ビットマップイメージが不正です.");
}

void GenerationTest::pictureFailures()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, present);
    QFETCH(QString, message);
    // No pictures are written here, so A.bmp exists only when the row's content is present.
    writeKind("A,100\r\n", {});
    if (present)
        testing::writeFile(QStringLiteral("買う物/t/A.bmp"), content);
    start(1, 1);
    renew();
    QCOMPARE(m_answerer->texts(), QStringList{message});
    QCOMPARE(testing::itemCount(window()), 0);
    // The window stays usable.
    testing::writeFile(QStringLiteral("買う物/t/A.bmp"), bitmap(10, 10));
    renew();
    // One item in each of the four rows, two widgets each: 8.
    QCOMPARE(testing::itemCount(window()), 8);
}

void GenerationTest::reportTellsWhatIsOnTheSheet_data()
{
    QTest::addColumn<uint>("clock");
    // Clock values in milliseconds since midnight: the first and last of the day (86399999 is 24 h
    // minus 1 ms), and 12:34:56.789.
    QTest::newRow("midnight") << 0u;
    QTest::newRow("12:34:56.789") << 45296789u;
    QTest::newRow("last millisecond") << 86399999u;
}

void GenerationTest::reportTellsWhatIsOnTheSheet()
{
    QFETCH(uint, clock);
    // A wide price under a narrow picture reaches left of the box, a tall
    // picture above it, and wide pictures run past its right edge.
    writeKind("N,123456\r\nT,80\r\nW,1500\r\nA,120\r\nB,35\r\n",
              {{QStringLiteral("N"), bitmap(8, 20)},
               {QStringLiteral("T"), bitmap(40, 150)},
               {QStringLiteral("W"), bitmap(300, 40)},
               {QStringLiteral("A"), bitmap(60, 50)},
               {QStringLiteral("B"), bitmap(90, 70)}});
    generation::setClockSource([clock] { return std::uint32_t(clock); });
    start(3, 5);
    renew();
    QCOMPARE(m_answerer->answered().size(), 0);
    // The panels are hidden before the sheet image is taken, so that only the sheet's contents
    // appear in it.
    window().PanelButtons->hide();
    window().GroupBoxStart->hide();
    const QImage image = window().sheetImage();
    const QWidget *sheet = window().findChild<QWidget *>(QStringLiteral("Sheet"));
    QVERIFY(sheet);

    const generation::SheetReport &report = window().generationReport();
    QCOMPARE(report.end, generation::GenerationEnd::Complete);
    QVERIFY(!report.failure);
    int cutOff = 0;
    for (int row = 1; row <= 4; ++row) {
        const generation::DrawnRow &drawn = report.rows[std::size_t(row - 1)];
        const QWidget *box = window().itemBox(row);
        // The report's box must equal the item box mapped onto the sheet, and so must each item's
        // picture and label rectangles below.
        QCOMPARE(rect(drawn.box), onSheet(box, sheet));
        const QList<QWidget *> rowItems = items(row);
        QCOMPARE(int(drawn.items.size()), drawn.count);
        QCOMPARE(int(rowItems.size()), 2 * drawn.count);
        std::uint64_t shownTotal = 0;
        for (int n = 0; n < drawn.count; ++n) {
            const generation::DrawnItem &item = drawn.items[std::size_t(n)];
            const QWidget *picture = rowItems.at(2 * n);
            const auto *label = qobject_cast<const toolkit::SheetLabel *>(rowItems.at(2 * n + 1));
            QVERIFY(label);
            const QString name = testing::fromSj(item.name);
            QCOMPARE(picture->accessibleName(), name);
            QCOMPARE(label->caption(), testing::fromSj(item.price) + QStringLiteral("円"));
            QCOMPARE(testing::fromSj(item.picturePath), QStringLiteral("買う物\\t\\%1.bmp").arg(name));
            QCOMPARE(QString::fromStdString(item.pictureFile), QStringLiteral("買う物/t/%1.bmp").arg(name));
            QCOMPARE(rect(item.picture), onSheet(picture, sheet));
            QCOMPARE(rect(item.label), onSheet(label, sheet));
            const QRect boxArea(QPoint(), box->size());
            // pictureInside and labelInside must agree with whether the widget's geometry lies
            // wholly within the box's own rectangle.
            QCOMPARE(item.pictureInside, boxArea.contains(picture->geometry()));
            QCOMPARE(item.labelInside, boxArea.contains(label->geometry()));
            // Counts the items that the report does not mark as inside. This catalogue's wide,
            // tall and narrow pictures make such items likely.
            cutOff += !item.inside();
            // The sheet image shows the picture where the report puts it.
            if (item.pictureInside)
                QCOMPARE(image.pixel(rect(item.picture).center()), qRgb(255, 0, 0));
            // Dropping the trailing 円 leaves the digits of the price. Summing them in 64 bits
            // keeps the total exact for prices such as 123456.
            shownTotal += label->caption().chopped(1).toULongLong();
        }
        const std::uint64_t reportedTotal =
            std::accumulate(drawn.items.begin(), drawn.items.end(), std::uint64_t(0),
                            [](std::uint64_t sum, const generation::DrawnItem &item) {
                                return sum + std::stoull(item.price);
                            });
        QCOMPARE(reportedTotal, shownTotal);
    }
    // Each sheet of the table has items that are cut off.
    QVERIFY(cutOff > 0);
}

void GenerationTest::missingPictureStopsAtItsItem()
{
    // Find a millisecond whose draws give row 1 only "A"s and make item 3 of
    // row 2 the first "B", whose picture is missing.
    writeKind("A,100\r\nB,200\r\n", {{QStringLiteral("A"), bitmap(30, 30)}});
    std::uint32_t clock = 0;
    int firstRowCount = 0;
    // The search tries up to 200000 milliseconds. A clock of 0 doubles as "not found", so the
    // first fitting candidate above 0 is kept and ends the loop.
    for (std::uint32_t candidate = 0; candidate < 200000 && clock == 0; ++candidate) {
        generation::RandomGenerator random;
        random.reseed(candidate);
        int counts[4];
        for (int &count : counts)
            count = random.draw(5) + 1;
        // Row 2 must hold at least 3 items for its third item to exist.
        if (counts[1] < 3)
            continue;
        QList<int> rows;
        // Items are drawn row by row, so draws 0 to counts[0] − 1 fill row 1 and the next three
        // are items 1 to 3 of row 2. Draw 1 picks "B".
        for (int i = 0; i < counts[0] + 3; ++i)
            rows.append(random.draw(2));
        if (!rows.mid(0, counts[0] + 2).contains(1) && rows.last() == 1) {
            clock = candidate;
            firstRowCount = counts[0];
        }
    }
    QVERIFY(clock != 0);
    generation::setClockSource([clock] { return clock; });
    start(1, 5);
    window().ComboBoxKauMonoShurui->setKindText(QStringLiteral("t"));
    renew();
    // The renewal stops at the first "B", which is the only picture missing.
    QCOMPARE(m_answerer->texts(), QStringList{QStringLiteral("ファイル 買う物\\t\\B.bmp は開けません.")});
    QCOMPARE(int(items(1).size()), 2 * firstRowCount);
    // Items 1 and 2 of row 2 were placed before the failure, two widgets each. Rows 3 and 4 are
    // never reached.
    QCOMPARE(items(2).size(), 4);
    QCOMPARE(items(3).size(), 0);
    QCOMPARE(items(4).size(), 0);
    // The report names the item and its file, and holds what was placed.
    const generation::SheetReport &report = window().generationReport();
    QCOMPARE(report.end, generation::GenerationEnd::PictureFailed);
    QVERIFY(report.failure);
    QCOMPARE(report.failure->row, 2);
    QCOMPARE(report.failure->item, 3);
    QCOMPARE(report.failure->name, std::string("B"));
    QCOMPARE(report.failure->price, std::string("200"));
    QCOMPARE(testing::fromSj(report.failure->picturePath), QStringLiteral("買う物\\t\\B.bmp"));
    QCOMPARE(report.failure->pictureFile, std::string("買う物/t/B.bmp"));
    QCOMPARE(int(report.rows[0].items.size()), firstRowCount);
    QCOMPARE(report.rows[1].items.size(), std::size_t(2));
    QCOMPARE(report.rows[2].items.size(), std::size_t(0));
    QCOMPARE(report.rows[3].items.size(), std::size_t(0));
    // The heading shows the kind and the count range even though the renewal stopped early.
    QCOMPARE(window().LabelHyoudai->caption(), QStringLiteral("買う物の種類:t, 数:1～5"));
}

// On a sheet that is already full, creating keeps the very same widget pointers and shows no
// message.
void GenerationTest::componentCreateOnFullSheetChangesNothing()
{
    writeKind("A,100\r\nB,200\r\n", {{QStringLiteral("A"), bitmap(30, 30)}, {QStringLiteral("B"), bitmap(20, 20)}});
    start(1, 5);
    renew();
    QList<QWidget *> before;
    for (int row = 1; row <= 4; ++row)
        before += items(row);
    window().ButtonComponentCreate->click();
    QList<QWidget *> after;
    for (int row = 1; row <= 4; ++row)
        after += items(row);
    QCOMPARE(after, before);
    QCOMPARE(m_answerer->answered().size(), 0);
    // Clearing by itself frees every item; creating then fills the sheet again.
    window().ButtonComponentDelete->click();
    QCOMPARE(testing::itemCount(window()), 0);
    window().ButtonComponentCreate->click();
    // Every row gets at least one item of two widgets: 4 × 2 = 8.
    QVERIFY(testing::itemCount(window()) >= 8);
}

void GenerationTest::nameLeavingDataFolderIsNotOpened()
{
    // A picture outside the data folder, named by a catalogue line.
    testing::writeFile(QStringLiteral("secret.bmp"), bitmap(10, 10));
    // The catalogue names a picture by a relative path that climbs two folders up, out of the
    // kind's folder.
    writeKind("..\\..\\secret,100\r\n", {});
    start(1, 1);
    renew();
    // The message quotes the name as written, joined to the data folder with backslashes.
    QCOMPARE(m_answerer->texts(),
             QStringList{QStringLiteral("ファイル 買う物\\t\\..\\..\\secret.bmp は開けません.")});
    QCOMPARE(testing::itemCount(window()), 0);
    // No file was opened for it.
    const generation::SheetReport &report = window().generationReport();
    QVERIFY(report.failure);
    // The report holds an empty file path for the failed item, which shows that no host path was
    // built for the name.
    QCOMPARE(report.failure->pictureFile, std::string());
}

PELVARIN_TEST_MAIN(GenerationTest)
#include "tst_generation.moc"
