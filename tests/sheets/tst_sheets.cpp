// The sheet-set program pelvarin05-sheets, run as a process on the sample
// data: its sheets against the window's own, the answer keys and their totals,
// the order and repeatability of a set, its failures, and one print job.

#include "support/PrintService.h"
#include "support/TestText.h"
#include "support/WindowFixture.h"
#include "support/WindowSupport.h"
#include "catalogue/CatalogueLoad.h"
#include "generation/Clock.h"
#include "sheets/AnswerTotal.h"
#include "sheets/SheetMaker.h"
#include "sheets/SheetSeeds.h"
#include "toolkit/Controls.h"
#include "toolkit/CountField.h"
#include "toolkit/KindSelector.h"
#include "toolkit/SheetFont.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QMap>
#include <QProcess>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

#include <sys/stat.h>

namespace {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the program in the current directory with English messages, in the
// test's own locale where that is ja_JP.UTF-8, else in C.UTF-8.
Run runSheets(const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (environment.value(QStringLiteral("LANG")) != QStringLiteral("ja_JP.UTF-8"))
        environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    environment.remove(QStringLiteral("LC_ALL"));
    environment.insert(QStringLiteral("LC_MESSAGES"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(PELVARIN_SHEETS_PROGRAM), arguments);
    Run run;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QList<QImage> pageImages(const QString &file)
{
    QList<QImage> images;
    for (const QImage &image : testing::pdfImages(file))
        images.append(image.convertToFormat(QImage::Format_RGB32));
    return images;
}

// A catalogue line's price as the catalogue rules keep it.
class Bytes : public common::ByteSource {
public:
    explicit Bytes(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    std::size_t read(char *buffer, std::size_t capacity) override
    {
        const std::size_t n = std::min<std::size_t>(capacity, std::size_t(m_bytes.size() - m_at));
        std::memcpy(buffer, m_bytes.constData() + m_at, n);
        m_at += qsizetype(n);
        return n;
    }

private:
    QByteArray m_bytes;
    qsizetype m_at = 0;
};

// The answer blanks' rectangles on the sheet image (the answer boxes of the
// four rows, right of the item boxes).
QRect answerColumn(const QImage &sheet) { return QRect(8 + 808, 48, sheet.width() - 816, 540 + 166 - 48); }

bool sameOutside(const QImage &a, const QImage &b, const QRect &except)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (!except.contains(x, y) && a.pixel(x, y) != b.pixel(x, y))
                return false;
    return true;
}

// The SHA-256 of an image's pixels as RGB32, row by row, after its size.
QString pixelHash(const QImage &image)
{
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (int y = 0; y < pixels.height(); ++y)
        hash.addData(QByteArrayView(pixels.constScanLine(y), qsizetype(pixels.width()) * 4));
    return QStringLiteral("%1x%2:%3")
        .arg(pixels.width())
        .arg(pixels.height())
        .arg(QString::fromLatin1(hash.result().toHex()));
}

int redPixels(const QImage &image, const QRect &area)
{
    int red = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            red += c.red() > 160 && c.green() < 100 && c.blue() < 100;
        }
    return red;
}

} // namespace

class SheetsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testing::WindowFixture> m_fixture;

private Q_SLOTS:
    void init() { m_fixture = std::make_unique<testing::WindowFixture>(); }
    void cleanup()
    {
        generation::setClockSource({});
        m_fixture.reset();
    }

    void totals_data();
    void totals();
    void sameSheetAsWindow_data();
    void sameSheetAsWindow();
    void setWithKeysInOrderAndRepeatable();
    void setOfFiveWithKeysKeepsItsPages();
    void namedDataFolderLeavesCurrentDirectory();
    void failures_data();
    void failures();
    void printsOneJob();
};

void SheetsTest::totals_data()
{
    QTest::addColumn<QByteArray>("catalogue");
    QTest::addColumn<QString>("total");
    QTest::newRow("whole prices") << QByteArray("a,120\r\nb,80\r\nc,1000\r\n") << QStringLiteral("1200");
    QTest::newRow("full-width digits") << QByteArray("a,\x82\x50\x82\x51\x82\x4f\r\nb,5\r\n") << QStringLiteral("125");
    QTest::newRow("quoted whole price") << QByteArray("a,\"120\"\r\n") << QStringLiteral("120");
    QTest::newRow("nine digits") << QByteArray("a,999999999\r\nb,999999999\r\n") << QStringLiteral("1999999998");
    QTest::newRow("ten digits") << QByteArray("a,1234567890\r\n") << QStringLiteral("?");
    QTest::newRow("blank in price") << QByteArray("a,\"1 20\"\r\n") << QStringLiteral("?");
    QTest::newRow("blank before price") << QByteArray("a,\" 120\"\r\n") << QStringLiteral("?");
    QTest::newRow("quote in price") << QByteArray("a,\"12\"\"0\"\r\n") << QStringLiteral("?");
    QTest::newRow("line feed in price") << QByteArray("a,\"12\n0\"\r\n") << QStringLiteral("?");
    QTest::newRow("empty price") << QByteArray("a,\r\nb,10\r\n") << QStringLiteral("?");
    QTest::newRow("no price field") << QByteArray("a\r\n") << QStringLiteral("?");
    QTest::newRow("not a number") << QByteArray("a,10\r\nb,abc\r\n") << QStringLiteral("?");
    QTest::newRow("sign") << QByteArray("a,-10\r\n") << QStringLiteral("?");
}

void SheetsTest::totals()
{
    QFETCH(QByteArray, catalogue);
    QFETCH(QString, total);
    catalogue::CatalogueTable table;
    table.setRowCount(1);
    table.setColCount(2);
    Bytes source(catalogue);
    catalogue::loadCatalogueLines(source, table);
    std::vector<std::string_view> prices;
    for (int r = 0; r < table.RowCount(); ++r)
        prices.push_back(table.Cells(1, r));
    const std::optional<std::uint64_t> sum = sheets::rowTotal(prices);
    QCOMPARE(sum ? QString::number(*sum) : QStringLiteral("?"), total);
}

void SheetsTest::sameSheetAsWindow_data()
{
    QTest::addColumn<uint>("seed");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("lower");
    QTest::addColumn<int>("upper");
    QTest::newRow("midnight") << 0u << QStringLiteral("いろいろ") << 1 << 5;
    QTest::newRow("noon, fruit, 2 to 4") << 43200000u << QStringLiteral("くだもの") << 2 << 4;
    QTest::newRow("last millisecond, five each") << 86399999u << QStringLiteral("おかし") << 5 << 5;
}

void SheetsTest::sameSheetAsWindow()
{
    QFETCH(uint, seed);
    QFETCH(QString, kind);
    QFETCH(int, lower);
    QFETCH(int, upper);
    const Run run = runSheets({QStringLiteral("--seed"), QString::number(seed), QStringLiteral("--kind"), kind,
                            QStringLiteral("--min"), QString::number(lower), QStringLiteral("--max"),
                            QString::number(upper), QStringLiteral("--no-answers"), QStringLiteral("-o"),
                            QStringLiteral("set.pdf")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QList<QImage> pages = pageImages(QStringLiteral("set.pdf"));
    QCOMPARE(pages.size(), 1);

    // The window on the screen, set up as a user sets it, its clock at the seed.
    generation::setClockSource([seed] { return std::uint32_t(seed); });
    TFormPelvarin05 &window = m_fixture->startWindow();
    window.SpinEditKazuMax->setText(QString::number(upper));
    window.SpinEditKazuMin->setText(QString::number(lower));
    window.ComboBoxKauMonoShurui->setKindText(kind);
    window.ComboBoxKauMonoShuruiChange(&window);
    QCOMPARE(m_fixture->answerer().texts(), QStringList());
    // The sheet image exactly as the print takes it.
    window.PanelButtons->hide();
    window.GroupBoxStart->hide();
    const QImage printed = window.sheetImage().convertToFormat(QImage::Format_RGB32);
    const QSize extent = window.findChild<QWidget *>(QStringLiteral("Sheet"))->size();
    QCOMPARE(extent, QSize(1018, 732));
    QCOMPARE(pages.first().size(), extent);
    QVERIFY(pages.first() == printed.copy(QRect(QPoint(), extent)));
}

void SheetsTest::setWithKeysInOrderAndRepeatable()
{
    const QStringList arguments = {QStringLiteral("-n"), QStringLiteral("3"), QStringLiteral("--seed"),
                                   QStringLiteral("1234"), QStringLiteral("-o")};
    const Run first = runSheets(arguments + QStringList{QStringLiteral("a.pdf")});
    QVERIFY2(first.exitCode == 0, qPrintable(first.err));
    QCOMPARE(testing::pdfPages(QStringLiteral("a.pdf")), 6);
    const QList<QImage> pages = pageImages(QStringLiteral("a.pdf"));
    QCOMPARE(pages.size(), 6);

    // Sheets, then keys in the same order: each key is its sheet with the
    // totals in red in the answer column and nothing else changed.
    for (int i = 0; i < 3; ++i) {
        const QRect answers = answerColumn(pages.at(i));
        QVERIFY(sameOutside(pages.at(i), pages.at(3 + i), answers));
        QCOMPARE(redPixels(pages.at(i), answers), 0);
        QVERIFY(redPixels(pages.at(3 + i), answers) > 100);
        for (int j = 0; j < i; ++j)
            QVERIFY(pages.at(i) != pages.at(j));
    }
    // Each page's line: its number, the kind and its own seed.
    const QString text = testing::run(QStringLiteral("pdftotext"), {QStringLiteral("a.pdf"), QStringLiteral("-")});
    const QStringList pageTexts = text.split(u'\f');
    for (int page = 0; page < 6; ++page) {
        const int i = page % 3;
        const QString seed = QString::number(sheets::sheetSeed(1234, std::uint64_t(i)));
        QVERIFY2(pageTexts.value(page).contains(QStringLiteral("No. %1/3").arg(i + 1))
                     && pageTexts.value(page).contains(QStringLiteral("いろいろ"))
                     && pageTexts.value(page).contains(seed),
                 qPrintable(pageTexts.value(page)));
    }

    // The same command again makes the same pages.
    const Run second = runSheets(arguments + QStringList{QStringLiteral("b.pdf")});
    QVERIFY2(second.exitCode == 0, qPrintable(second.err));
    QCOMPARE(pageImages(QStringLiteral("b.pdf")), pages);
    QCOMPARE(testing::run(QStringLiteral("pdftotext"), {QStringLiteral("b.pdf"), QStringLiteral("-")}), text);
}

void SheetsTest::setOfFiveWithKeysKeepsItsPages()
{
    // The pages of this set on the sample data as the program makes them,
    // five sheets, then their keys, in the sheet font of the test's font
    // set-up (the same in every locale).
    const QMap<QString, QStringList> expectedInFamily = {
        {QStringLiteral("IPAGothic"),
         {
             QStringLiteral("1018x732:cc3ffe2adcbcb3311a7ea2ebd83217bb0472cdd246f18a15d8a47e465e62cfb8"),
             QStringLiteral("1018x732:c5187e30cd4b365a5f038c3a7a55e479dc0a424521a214521eeef972681f334f"),
             QStringLiteral("1018x732:0f5402ff21c53b4e4592ba7271dcc0d7540fc514a87b8e594ee698c28225faed"),
             QStringLiteral("1018x732:68541f00d8efe3624f59385a7667211d845b7303c7e50b4218e0be541af91a80"),
             QStringLiteral("1018x732:797251f5078df9621e5d0bd51da4a5611fe7bf6df44a30bd21c19c60f8a2b320"),
             QStringLiteral("1018x732:25335180ab365352044308006329c1c1438069f46dbed463503984b019439b39"),
             QStringLiteral("1018x732:13f98f1ec0601c2c59ea3157b7515654c912930d97aec3eedc69c3a6b26660de"),
             QStringLiteral("1018x732:736968577672e8a00e1fafab05abf81461605288caa89047c9e7e65ef63d4c5c"),
             QStringLiteral("1018x732:d233de30cd9bd86513c7881a580216793b0fc9964d2a2359bf62788232706758"),
             QStringLiteral("1018x732:6acbd6a4c62c646924229b4a0d5a3cc6720cf95ef7f3739324dac5e3efbe5578"),
         }},
        {QStringLiteral("Noto Sans Mono CJK JP"),
         {
             QStringLiteral("1018x732:8ca65a8b71bf83e859cc2c0cfa6677f249f8fa68ed792415f435a6835a74233f"),
             QStringLiteral("1018x732:6a4001985aa48a2ca1da7bf7c42572b6309e3d3b618736d88524cc668bb75fb4"),
             QStringLiteral("1018x732:ce40279fa8cc04930ed71225caeb61bda29bc59ff06d1a1b95beb81e6d10207d"),
             QStringLiteral("1018x732:a7f6f280b717bd2d9e47d8da8e492f53af705fc9c389d88fcd15552e5d3c6c89"),
             QStringLiteral("1018x732:a35acbd196594936c906640ac4e9030e5bb394c52bc00ba08e9e14a97e7aeb18"),
             QStringLiteral("1018x732:fb718d2a6e6bd25a81e3219862b653a041077656a1c53225329827361ae370be"),
             QStringLiteral("1018x732:a52ee0d8958da2393bd6b47966902fd20b4d7a4ee8be497db6600566dbaf73cd"),
             QStringLiteral("1018x732:cf9e4600cb8738afa12261e44c64c14385cada96d6aa9f12dcb95061000c516f"),
             QStringLiteral("1018x732:f3736aaa01ff54bcfae37c3f7d60b610329c5cee9cee49e6424a4685dab4b6b7"),
             QStringLiteral("1018x732:ab556f36d1b04f2ed7913d2c68324316e1d0dfb0ec469b1c9b707f2d8a0f2c62"),
         }},
    };
    const QString family = toolkit::sheetTypeface().family;
    QVERIFY2(expectedInFamily.contains(family), qPrintable(family));
    const QStringList expected = expectedInFamily.value(family);
    const Run run = runSheets({QStringLiteral("-n"), QStringLiteral("5"), QStringLiteral("--seed"),
                               QStringLiteral("4242"), QStringLiteral("-o"), QStringLiteral("set.pdf")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(run.err, QString());
    QStringList hashes;
    for (const QImage &page : pageImages(QStringLiteral("set.pdf")))
        hashes.append(pixelHash(page));
    if (hashes != expected) {
        for (const QString &hash : hashes)
            qInfo("page %s", qPrintable(hash));
    }
    QCOMPARE(hashes, expected);
}

// Sheets and keys made from a data folder named by its folder, while the
// current directory holds no data and is even gone: the same images as made
// in that folder as the current directory, and the current directory stays
// the same folder.
void SheetsTest::namedDataFolderLeavesCurrentDirectory()
{
    const QString data = QDir::currentPath();
    const QString kind = QStringLiteral("くだもの");
    const std::uint32_t seeds[] = {0u, 86399999u};
    auto makeSet = [&seeds](sheets::SheetMaker &maker) {
        QList<QImage> images;
        for (const std::uint32_t seed : seeds) {
            images.append(maker.sheet(seed));
            QImage key = maker.sheet(seed);
            std::vector<sheets::UncountedPrice> uncounted;
            maker.writeAnswers(key, uncounted);
            images.append(key);
        }
        return images;
    };
    QList<QImage> expected;
    {
        sheets::SheetMaker maker(kind, 2, 5);
        expected = makeSet(maker);
    }

    testing::TempCwd elsewhere;
    QVERIFY(QDir().rmdir(elsewhere.path()));
    struct stat before {};
    QCOMPARE(::stat(".", &before), 0);
    QList<QImage> images;
    {
        sheets::SheetMaker maker(kind, 2, 5, toolkit::BaseFolder::open(QFile::encodeName(data).toStdString()));
        images = makeSet(maker);
    }
    struct stat after {};
    QCOMPARE(::stat(".", &after), 0);
    QCOMPARE(after.st_dev, before.st_dev);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(images.size(), expected.size());
    for (qsizetype i = 0; i < images.size(); ++i)
        QVERIFY2(images.at(i) == expected.at(i), qPrintable(QString::number(i)));
    QVERIFY(images.at(0) != images.at(1));
}

void SheetsTest::failures_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("catalogue");
    QTest::addColumn<QByteArray>("picture");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    const QByteArray bitmap = testing::solidBitmap(20, 20, Qt::blue);
    QTest::newRow("missing catalogue")
        << QStringList{QStringLiteral("--kind"), QStringLiteral("ない")} << QByteArray() << QByteArray() << 1
        << QStringLiteral("pelvarin05-sheets: 買う物/ない.csv: ファイルが見つかりません.\n");
    QTest::newRow("broken picture")
        << QStringList{QStringLiteral("--kind"), QStringLiteral("t")} << QByteArray("x,10\r\n")
        << QByteArray("not a bitmap at all") << 1
        << QStringLiteral("pelvarin05-sheets: 買う物/t/x.bmp: ビットマップイメージが不正です.\n");
    QTest::newRow("broken picture on a later sheet")
        << QStringList{QStringLiteral("--kind"), QStringLiteral("t"), QStringLiteral("-n"), QStringLiteral("5")}
        << QByteArray("a,10\r\nb,20\r\nc,30\r\nx,40\r\n") << QByteArray("BM") << 1
        << QStringLiteral("pelvarin05-sheets: 買う物/t/x.bmp: ストリームからの読み込みエラー.\n");
    QTest::newRow("count out of range")
        << QStringList{QStringLiteral("--min"), QStringLiteral("6")} << QByteArray() << QByteArray() << 2
        << QStringLiteral("pelvarin05-sheets: --min takes 1～5 (see pelvarin05-sheets --help)\n");
    QTest::newRow("unknown option")
        << QStringList{QStringLiteral("--colour")} << QByteArray() << QByteArray() << 2
        << QStringLiteral("pelvarin05-sheets: unknown option --colour (see pelvarin05-sheets --help)\n");
}

void SheetsTest::failures()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, catalogue);
    QFETCH(QByteArray, picture);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    if (!catalogue.isEmpty()) {
        // The other items' pictures are whole; x's is broken.
        QList<QPair<QString, QByteArray>> pictures;
        for (const char *name : {"a", "b", "c"})
            pictures.append({QString::fromLatin1(name), testing::solidBitmap(30, 30, Qt::green)});
        pictures.append({QStringLiteral("x"), picture});
        testing::writeKind(catalogue, pictures);
    }
    const QByteArray before = "%PDF-1.4 a set made before\n";
    testing::writeFile(QStringLiteral("set.pdf"), before);
    const Run run = runSheets(arguments + QStringList{QStringLiteral("--seed"), QStringLiteral("0"),
                                                   QStringLiteral("-o"), QStringLiteral("set.pdf")});
    QCOMPARE(run.err, message);
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.out, QString());
    QCOMPARE(testing::readFile(QStringLiteral("set.pdf")), before);
    // Nothing is left beside it.
    QCOMPARE(QDir().entryList(QDir::Files), QStringList{QStringLiteral("set.pdf")});
}

void SheetsTest::printsOneJob()
{
    if (!testing::printServiceStarted())
        QSKIP("no private print service: scripts/print-service start needs root");
    QTemporaryDir home;
    QVERIFY(testing::usePrintService(home));
    QVERIFY(testing::waitForIdle());
    const QStringList before = testing::pdfFiles(testing::DefaultQueue);
    const Run run = runSheets({QStringLiteral("--print"), QStringLiteral("-n"), QStringLiteral("2"),
                            QStringLiteral("--seed"), QStringLiteral("777")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QStringList files = testing::newPdfFiles(testing::DefaultQueue, before);
    QCOMPARE(files.size(), 1);
    QCOMPARE(testing::pdfPages(files.first()), 4);
}

PELVARIN_TEST_MAIN(SheetsTest)

#include "tst_sheets.moc"
