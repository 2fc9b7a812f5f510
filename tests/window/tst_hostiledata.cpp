// Hostile data in the data folder, driven through the real window: huge and
// malformed catalogues and kinds files, broken bitmaps, and names that try to
// reach outside the data folder. Each case checks what the user is told and
// that the window works afterwards.

#include "support/TestText.h"
#include "support/WindowFixture.h"
#include "support/WindowSupport.h"
#include "common/ByteSource.h"
#include "catalogue/CatalogueLoad.h"
#include "common/DataPaths.h"
#include "catalogue/KindList.h"
#include "common/BitmapFile.h"
#include "toolkit/Controls.h"
#include "toolkit/CountField.h"
#include "toolkit/Cp932.h"
#include "toolkit/Dialogs.h"
#include "toolkit/HostFiles.h"
#include "toolkit/KindSelector.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>

#include <cstdint>
#include <cstring>

using namespace Qt::StringLiterals;
using testing::raw;

using testing::putU16;
using testing::putU32;
using testing::writeKind;

namespace {

// A 24-bit bitmap file with an info header of infoSize bytes (12: the core
// header with 16-bit sizes), the sizes given and pixelBytes bytes of pixels
// (all the pixels a w x |h| picture needs when -1), the pixel offset right
// after the headers.
QByteArray bitmap(std::uint32_t infoSize, std::int32_t width, std::int32_t height, int pixelBytes = -1)
{
    if (pixelBytes < 0)
        pixelBytes = ((width * 3 + 3) / 4 * 4) * (height < 0 ? -height : height);
    return testing::bitmapFile(infoSize, width, height, pixelBytes, char(0x7F));
}

QByteArray picture(int width, int height) { return bitmap(40, width, height); }

// Random bytes of a fixed seed, so that every run sees the same file.
QByteArray randomBytes(std::uint32_t seed, int size)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, '\0');
    random.fillRange(reinterpret_cast<std::uint32_t *>(bytes.data()), size / 4);
    return bytes;
}

class MemorySource : public common::ByteSource {
public:
    explicit MemorySource(const QByteArray &bytes) : m_bytes(bytes) {}
    std::size_t read(char *buffer, std::size_t capacity) override
    {
        const std::size_t count = std::min<std::size_t>(capacity, std::size_t(m_bytes.size()) - m_pos);
        std::memcpy(buffer, m_bytes.constData() + m_pos, count);
        m_pos += count;
        return count;
    }

private:
    QByteArray m_bytes;
    std::size_t m_pos = 0;
};

QStringList entriesOf(const QComboBox *box)
{
    QStringList entries;
    for (int i = 0; i < box->count(); ++i)
        entries.append(box->itemText(i));
    return entries;
}

const QString BrokenKindsFile = u"'買い物の種類.txt'が無いか、または壊れています。"_s;

} // namespace

class HostileDataTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testing::WindowFixture> m_fixture;
    testing::DialogAnswerer *m_answerer = nullptr; // the fixture's

    TFormPelvarin05 &window() { return m_fixture->window(); }
    TFormPelvarin05 &startWindow() { return m_fixture->startWindow(); }

    // Loads the catalogue of a kind with the test panel's button.
    void loadKind(const QString &kind)
    {
        window().ComboBoxKauMonoShurui->setKindText(kind);
        window().ButtonCSVFileSelect->click();
    }

    // Sets the count range (each change renews, as the user's would), the
    // lower end kept below the upper throughout.
    void setCounts(int lower, int upper)
    {
        window().SpinEditKazuMin->setText(u"1"_s);
        window().SpinEditKazuMax->setText(QString::number(upper));
        window().SpinEditKazuMin->setText(QString::number(lower));
    }

    // The window is usable: a good catalogue of the kind "t" loads and a
    // renewal fills every row, without a message.
    void checkUsable()
    {
        writeKind("OK,7\r\n", {{u"OK"_s, picture(9, 9)}});
        loadKind(u"t"_s);
        setCounts(1, 1);
        m_answerer->clear();
        window().ButtonNew->click();
        QCOMPARE(m_answerer->texts(), QStringList());
        QCOMPARE(window().StringGridKauMono.RowCount(), 1);
        QCOMPARE(testing::itemCount(window()), 8);
        QCOMPARE(qobject_cast<toolkit::SheetLabel *>(testing::itemsOf(window(), 4).at(1))->caption(), u"7円"_s);
    }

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
    }

    void largeCatalogue();
    void hugeLine_data();
    void hugeLine();
    void millionCommas();
    void randomCatalogueBytes();
    void leadByteLast_data();
    void leadByteLast();
    void kindsFile_data();
    void kindsFile();
    void kindEndingInLeadByteNamesNoOtherKind();
    void brokenPictures_data();
    void brokenPictures();
    void catalogueNames_data();
    void catalogueNames();
    void pictureNames_data();
    void pictureNames();
};

// 200,000 items: every row is loaded, and a renewal draws items whose names
// and prices belong together.
void HostileDataTest::largeCatalogue()
{
    constexpr int Items = 200000;
    QByteArray catalogue;
    for (int i = 0; i < Items; ++i)
        catalogue += "P" + QByteArray::number(i % 3) + "," + QByteArray::number(i) + "\r\n";
    writeKind(catalogue, {{u"P0"_s, picture(10, 10)}, {u"P1"_s, picture(11, 11)}, {u"P2"_s, picture(12, 12)}});
    startWindow();
    setCounts(5, 5);

    QElapsedTimer timer;
    timer.start();
    loadKind(u"t"_s);
    window().ButtonNew->click();
    qInfo("load and renewal of %d items: %lld ms", Items, timer.elapsed());
    QCOMPARE(m_answerer->texts(), QStringList());
    QCOMPARE(window().StringGridKauMono.RowCount(), Items);
    QCOMPARE(window().StringGridKauMono.ColCount(), 2);
    QCOMPARE(window().StringGridKauMono.Cells(0, Items - 1), "P" + std::to_string((Items - 1) % 3));
    QCOMPARE(window().StringGridKauMono.Cells(1, Items - 1), std::to_string(Items - 1));
    QCOMPARE(testing::itemCount(window()), 40);
    for (int row = 1; row <= 4; ++row) {
        const QList<QWidget *> items = testing::itemsOf(window(), row);
        for (int n = 0; n < 5; ++n) {
            const QString caption = qobject_cast<toolkit::SheetLabel *>(items.at(2 * n + 1))->caption();
            QVERIFY2(caption.endsWith(u"円"_s), qPrintable(caption));
            bool number = false;
            const int price = caption.chopped(1).toInt(&number);
            QVERIFY2(number && price >= 0 && price < Items, qPrintable(caption));
            // The picture of row "price" is P<price % 3>, 10 + price % 3 wide.
            QCOMPARE(items.at(2 * n)->width(), 10 + price % 3);
        }
    }
}

void HostileDataTest::hugeLine_data()
{
    QTest::addColumn<bool>("inName");
    QTest::newRow("10 MB name") << true;
    QTest::newRow("10 MB price") << false;
}

// One line of 10 MB: as a name its picture path is far too long for the host
// and the report shows the start of that path; as a price the label shows it
// whole.
void HostileDataTest::hugeLine()
{
    QFETCH(bool, inName);
    const QByteArray huge(10 * 1024 * 1024, 'x');
    writeKind(inName ? huge + ",5\r\n" : "A," + huge + "\r\n", {{u"A"_s, picture(20, 10)}});
    startWindow();
    setCounts(1, 1);
    loadKind(u"t"_s);
    QCOMPARE(m_answerer->texts(), QStringList());
    QCOMPARE(window().StringGridKauMono.Cells(inName ? 0 : 1, 0).size(), std::size_t(huge.size()));

    QElapsedTimer timer;
    timer.start();
    window().ButtonNew->click();
    qInfo("renewal with a 10 MB %s: %lld ms", inName ? "name" : "price", timer.elapsed());
    if (inName) {
        QCOMPARE(m_answerer->answered().size(), 1);
        // The report shows the start of the message, cut where it would keep
        // the window busy laying it out.
        const QString message = u"ファイル 買う物\\t\\"_s + QString::fromLatin1(huge) + u".bmp は開けません."_s;
        const QString shown = m_answerer->texts().first();
        QCOMPARE(shown.size(), toolkit::longestShownText + 1);
        QVERIFY2(shown == message.left(toolkit::longestShownText) + u"…"_s, "the report shows the message's start");
        QCOMPARE(testing::itemCount(window()), 0);
    } else {
        QCOMPARE(m_answerer->texts(), QStringList());
        QCOMPARE(testing::itemCount(window()), 8);
        auto *label = qobject_cast<toolkit::SheetLabel *>(testing::itemsOf(window(), 1).at(1));
        QCOMPARE(label->caption().size(), huge.size() + 1);
        QVERIFY(label->caption().endsWith(u"円"_s));
    }
    checkUsable();
}

// A line of a million commas: a million fields in the line's row, the name
// and price where they belong.
void HostileDataTest::millionCommas()
{
    writeKind("A,120" + QByteArray(1000000, ',') + "\r\nA,80\r\n", {{u"A"_s, picture(20, 10)}});
    startWindow();
    setCounts(2, 2);
    loadKind(u"t"_s);
    QCOMPARE(m_answerer->texts(), QStringList());
    // A, 120 and one empty field per comma but the last.
    QCOMPARE(window().StringGridKauMono.ColCount(), 2 + 999999);
    QCOMPARE(window().StringGridKauMono.RowCount(), 2);
    QCOMPARE(window().StringGridKauMono.Cells(1, 0), std::string("120"));
    QCOMPARE(window().StringGridKauMono.Cells(1, 1), std::string("80"));
    window().ButtonNew->click();
    QCOMPARE(m_answerer->texts(), QStringList());
    QCOMPARE(testing::itemCount(window()), 16);
    for (int row = 1; row <= 4; ++row)
        for (int n : {1, 3}) {
            const QString caption = qobject_cast<toolkit::SheetLabel *>(testing::itemsOf(window(), row).at(n))->caption();
            QVERIFY2(caption == u"120円"_s || caption == u"80円"_s, qPrintable(caption));
        }
    checkUsable();
}

// Random bytes (fixed seed) as a catalogue: a line is never a failure; the
// window holds what the loader makes of the bytes, and the renewal reports
// the picture of one of its names.
void HostileDataTest::randomCatalogueBytes()
{
    // The data ends at the one 0x1A, past the first chunks the load reads.
    QByteArray bytes = randomBytes(20240611u, 300000);
    bytes.replace('\x1a', '\x1b');
    bytes[250000] = '\x1a';
    writeKind(bytes);
    startWindow();
    setCounts(1, 1);
    loadKind(u"t"_s);
    QCOMPARE(m_answerer->texts(), QStringList());

    // The table as the start-up load of いろいろ and then this load leave it:
    // a line of one field keeps the price of the earlier load.
    catalogue::CatalogueTable expected;
    MemorySource startUp(testing::readFile(u"買う物/いろいろ.csv"_s));
    catalogue::loadCatalogueLines(startUp, expected);
    expected.setRowCount(1);
    expected.setColCount(2);
    MemorySource source(bytes);
    catalogue::loadCatalogueLines(source, expected);
    catalogue::CatalogueTable &table = window().StringGridKauMono;
    QVERIFY(expected.RowCount() > 10);
    QCOMPARE(table.RowCount(), expected.RowCount());
    QCOMPARE(table.ColCount(), expected.ColCount());
    QStringList reports;
    for (int r = 0; r < table.RowCount(); ++r) {
        QCOMPARE(table.Cells(0, r), expected.Cells(0, r));
        QCOMPARE(table.Cells(1, r), expected.Cells(1, r));
        reports.append(toolkit::fromCp932(toolkit::withClosingPeriod(
            common::cannotOpenMessage(common::picturePath("t", table.Cells(0, r))))));
    }

    window().ButtonNew->click();
    QCOMPARE(m_answerer->answered().size(), 1);
    QVERIFY2(reports.contains(m_answerer->texts().first()), qPrintable(m_answerer->texts().first()));
    QCOMPARE(testing::itemCount(window()), 0);
    checkUsable();
}

void HostileDataTest::leadByteLast_data()
{
    QTest::addColumn<QByteArray>("catalogue");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("price");
    QTest::addColumn<QString>("caption");
    // A lead byte whose character the line or the file cuts off is kept in
    // the cell; shown, it is a character that cannot be read.
    // A name alone keeps the price of the start-up catalogue's first row.
    QTest::newRow("last byte of a line") << raw("B\x81\r\n") << raw("B\x81") << QByteArray("120") << u"120円"_s;
    QTest::newRow("last byte of the file") << raw("C,2\x81") << raw("C") << raw("2\x81") << u"2\uFFFD円"_s;
    QTest::newRow("last byte of a quoted field") << raw("C,\"2\x81\"\r\n") << raw("C") << raw("2\x81")
                                                 << u"2\uFFFD円"_s;
}

void HostileDataTest::leadByteLast()
{
    QFETCH(QByteArray, catalogue);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, price);
    QFETCH(QString, caption);
    writeKind(catalogue);
    // The picture where the host finds the path that the name gives.
    const std::string host = toolkit::hostFileName(common::picturePath("t", testing::bytes(name)));
    testing::writeFile(QString::fromStdString(host), picture(13, 13));
    startWindow();
    setCounts(1, 1);
    loadKind(u"t"_s);
    QCOMPARE(testing::qbytes(window().StringGridKauMono.Cells(0, 0)), name);
    QCOMPARE(testing::qbytes(window().StringGridKauMono.Cells(1, 0)), price);
    window().ButtonNew->click();
    QCOMPARE(m_answerer->texts(), QStringList());
    QCOMPARE(testing::itemCount(window()), 8);
    const QList<QWidget *> items = testing::itemsOf(window(), 2);
    QCOMPARE(items.at(0)->size(), QSize(13, 13));
    QCOMPARE(qobject_cast<toolkit::SheetLabel *>(items.at(1))->caption(), caption);
    checkUsable();
}

void HostileDataTest::kindsFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("atLeast"); // entries
    QTest::addColumn<int>("atMost");
    QByteArray noZero = randomBytes(7u, 100000);
    noZero.replace('\0', '\x01');
    // Its first 0x00 ends the text early.
    QTest::newRow("random bytes") << randomBytes(8u, 100000) << 0 << 1000;
    QTest::newRow("random bytes without 0x00") << noZero << 100 << 100000;
    QTest::newRow("lead byte last in a line and in the file") << raw("A\x81\r\nB\x81\nC\x81") << 3 << 3;
}

// A kinds file of binary bytes loads as lines like any other; the kind and
// the sheet stay, and the window goes on.
void HostileDataTest::kindsFile()
{
    QFETCH(QByteArray, content);
    QFETCH(int, atLeast);
    QFETCH(int, atMost);
    startWindow();
    const QString title = window().LabelHyoudai->caption();
    const QPointer<QWidget> item = testing::itemsOf(window(), 1).value(0);
    QVERIFY(item);

    // Replaced while the program runs, then read again with the test panel's
    // button.
    testing::writeFile(u"買う物/買う物の種類.txt"_s, content);
    window().ButtonKauMonoShuruiYomikomi->click();
    QCOMPARE(m_answerer->texts(), QStringList());

    QStringList expected;
    for (const std::string &line : catalogue::splitKindLines(testing::bytes(content)))
        expected.append(toolkit::fromCp932(line));
    QVERIFY2(expected.size() >= atLeast && expected.size() <= atMost, qPrintable(QString::number(expected.size())));
    QCOMPARE(entriesOf(window().ComboBoxKauMonoShurui), expected);
    QCOMPARE(window().ComboBoxKauMonoShurui->currentText(), u"いろいろ"_s);
    QCOMPARE(window().LabelHyoudai->caption(), title);
    QVERIFY(item);
    checkUsable();
}

// A kinds-file line that ends in a lead byte names the file with that byte;
// chosen, it must not load the catalogue of the kind without it.
void HostileDataTest::kindEndingInLeadByteNamesNoOtherKind()
{
    testing::writeFile(u"買う物/買う物の種類.txt"_s, testing::sjBytes(u"くだもの") + "\x81\r\n" + testing::sjBytes(u"くだもの"));
    startWindow();
    const QStringList entries = entriesOf(window().ComboBoxKauMonoShurui);
    QCOMPARE(entries.size(), 2);
    QVERIFY(entries.at(0) != entries.at(1));
    const std::string firstName(window().StringGridKauMono.Cells(0, 0));

    loadKind(entries.at(0));
    QCOMPARE(m_answerer->texts(), QStringList{u"ファイルが見つかりません."_s});
    QCOMPARE(window().StringGridKauMono.RowCount(), 1);
    QCOMPARE(window().StringGridKauMono.Cells(0, 0), firstName);

    m_answerer->clear();
    loadKind(entries.at(1));
    QCOMPARE(m_answerer->texts(), QStringList());
    QVERIFY(window().StringGridKauMono.RowCount() > 1);
}

void HostileDataTest::brokenPictures_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message"); // empty: the picture shows
    QTest::addColumn<QSize>("size");

    const QString read = u"ストリームからの読み込みエラー."_s;
    const QString invalid = u"ビットマップイメージが不正です."_s;
    const QByteArray whole = bitmap(40, 3, 2);
    // Cut at each boundary of the headers: inside the file header, at its
    // end, inside and at the end of the info header's size, of the sizes, and
    // one byte short of the whole info header.
    for (int length : {2, 10, 13})
        QTest::addRow("cut to %d bytes, in the file header", length) << whole.left(length) << read << QSize();
    for (int length : {14, 17, 18, 21, 22, 25, 26, 53})
        QTest::addRow("cut to %d bytes, in the info header", length) << whole.left(length) << invalid << QSize();
    const QByteArray core = bitmap(12, 3, 2);
    for (int length : {14, 18, 20, 22, 25})
        QTest::addRow("core header cut to %d bytes", length) << core.left(length) << invalid << QSize();
    QTest::newRow("core header 65535 x 65535") << bitmap(12, 65535, 65535, 16) << invalid << QSize();
    QTest::newRow("info header 65535 x 65535") << bitmap(40, 65535, 65535, 16) << invalid << QSize();
    QTest::newRow("width 0") << bitmap(40, 0, 2, 16) << invalid << QSize();
    QTest::newRow("height 0") << bitmap(40, 3, 0, 16) << invalid << QSize();
    QTest::newRow("width -3") << bitmap(40, -3, 2, 16) << invalid << QSize();
    QTest::newRow("width and height -1") << bitmap(40, -1, -1, 16) << invalid << QSize();
    QTest::newRow("height -2: rows stored top-down") << bitmap(40, 3, -2) << QString() << QSize(3, 2);
    QByteArray offsetPastEnd = whole;
    offsetPastEnd[10] = char(whole.size() + 1);
    QTest::newRow("pixel offset one past the end") << offsetPastEnd << invalid << QSize();
    QByteArray offsetNegative = whole;
    offsetNegative[13] = char(0x80);
    QTest::newRow("pixel offset 2^31 and more") << offsetNegative << invalid << QSize();
    QTest::newRow("headers whole, pixels missing") << bitmap(40, 3, 2, 0) << invalid << QSize();
    // Rows the file lacks are no failure: the picture keeps its size.
    QTest::newRow("pixels cut short") << bitmap(40, 300, 200, 1000) << QString() << QSize(300, 200);
}

// A broken picture stops the renewal at its item with the message, and the
// next renewal with a good picture works.
void HostileDataTest::brokenPictures()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QFETCH(QSize, size);
    writeKind("A,100\r\n", {{u"A"_s, content}});
    startWindow();
    setCounts(1, 1);
    loadKind(u"t"_s);
    window().ButtonNew->click();
    if (message.isEmpty()) {
        QCOMPARE(m_answerer->texts(), QStringList());
        QCOMPARE(testing::itemCount(window()), 8);
        QCOMPARE(testing::itemsOf(window(), 3).at(0)->size(), size);
    } else {
        QCOMPARE(m_answerer->texts(), QStringList{message});
        QCOMPARE(testing::itemCount(window()), 0);
    }
    checkUsable();
}

void HostileDataTest::catalogueNames_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("planted"); // a catalogue "X,999" at this path
    QTest::addColumn<QString>("message"); // empty: the planted catalogue loads
    const QString badName = u"不正なファイル名です."_s;
    QTest::newRow("up one") << u"..\\outside"_s << u"outside.csv"_s << badName;
    QTest::newRow("up one by slash") << u"../outside"_s << u"outside.csv"_s << badName;
    QTest::newRow("into the data folder and up") << u"くだもの\\..\\..\\outside"_s << u"outside.csv"_s << badName;
    QTest::newRow("absolute") << u"{cwd}/outside"_s << u"outside.csv"_s << badName;
    QTest::newRow("subfolder by backslash") << u"sub\\k"_s << u"買う物/sub/k.csv"_s << QString();
    QTest::newRow("subfolder by slash") << u"sub/k"_s << u"買う物/sub/k.csv"_s << QString();
    QTest::newRow("dots as a name") << u".."_s << u"買う物/...csv"_s << QString();
    QTest::newRow("down and up") << u"a\\..\\b"_s << u"買う物/b.csv"_s << QString();
    QTest::newRow("up from another kind's folder") << u"くだもの\\..\\b"_s << u"買う物/b.csv"_s << QString();
}

// A kind that points outside the data folder opens nothing there: the file
// planted at the place it names is not read. Within the data folder, the
// separators of a kind lead to subfolders and ".." back up.
void HostileDataTest::catalogueNames()
{
    QFETCH(QString, kind);
    QFETCH(QString, planted);
    QFETCH(QString, message);
    kind.replace(u"{cwd}"_s, QDir::currentPath());
    testing::writeFile(planted, "X,999\r\n");
    startWindow();
    const std::string firstName(window().StringGridKauMono.Cells(0, 0));
    loadKind(kind);
    if (message.isEmpty()) {
        QCOMPARE(m_answerer->texts(), QStringList());
        QCOMPARE(window().StringGridKauMono.Cells(0, 0), std::string("X"));
        QCOMPARE(window().StringGridKauMono.Cells(1, 0), std::string("999"));
    } else {
        QCOMPARE(m_answerer->texts(), QStringList{message});
        QCOMPARE(window().StringGridKauMono.RowCount(), 1);
        QCOMPARE(window().StringGridKauMono.Cells(0, 0), firstName);
    }
    checkUsable();
}

void HostileDataTest::pictureNames_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("planted"); // a 17 x 13 picture at this path
    QTest::addColumn<bool>("shown");
    QTest::newRow("up twice by slash") << QByteArray("../../secret") << u"secret.bmp"_s << false;
    QTest::newRow("out of the data folder and back")
        << testing::sjBytes(u"..\\..\\買う物\\secret") << u"買う物/secret.bmp"_s << false;
    QTest::newRow("up once, into the data folder") << QByteArray("..\\secret") << u"買う物/secret.bmp"_s << true;
    QTest::newRow("another kind's picture")
        << testing::sjBytes(u"..\\くだもの\\りんご") << u"買う物/くだもの/りんご.bmp"_s << true;
    QTest::newRow("down and up inside the kind") << QByteArray("sub\\..\\A") << u"買う物/t/A.bmp"_s << true;
    QTest::newRow("absolute") << QByteArray("{cwd}/secret") << u"secret.bmp"_s << false;
    QTest::newRow("subfolder by backslash") << QByteArray("sub\\A") << u"買う物/t/sub/A.bmp"_s << true;
    QTest::newRow("subfolder by slash") << QByteArray("sub/A") << u"買う物/t/sub/A.bmp"_s << true;
    QTest::newRow("dots as a name") << QByteArray("..") << u"買う物/t/...bmp"_s << true;
    QTest::newRow("ソ: its 0x5C is no separator") << testing::sjBytes(u"ソ") << u"買う物/t/ソ.bmp"_s << true;
}

// A catalogue name that points outside the data folder opens nothing: the
// report names the path, and the picture planted there is not shown. Within
// the data folder, ".." leads to another kind's pictures.
void HostileDataTest::pictureNames()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, planted);
    QFETCH(bool, shown);
    name.replace("{cwd}", QDir::currentPath().toUtf8());
    testing::writeFile(planted, picture(17, 13));
    writeKind(name + ",5\r\n");
    startWindow();
    setCounts(1, 1);
    loadKind(u"t"_s);
    window().ButtonNew->click();
    if (shown) {
        QCOMPARE(m_answerer->texts(), QStringList());
        QCOMPARE(testing::itemCount(window()), 8);
        QCOMPARE(testing::itemsOf(window(), 1).at(0)->size(), QSize(17, 13));
    } else {
        QCOMPARE(m_answerer->texts(),
                 QStringList{u"ファイル 買う物\\t\\%1.bmp は開けません."_s.arg(toolkit::fromCp932(testing::bytes(name)))});
        QCOMPARE(testing::itemCount(window()), 0);
    }
    checkUsable();
}

PELVARIN_TEST_MAIN(HostileDataTest)
#include "tst_hostiledata.moc"
