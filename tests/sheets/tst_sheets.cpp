// The sheet-set program pelvarin05-sheets, run as a process on the sample
// data: its sheets against the window's own, the answer keys and their totals,
// the order and repeatability of a set, its failures, and one print job.

#include "support/PrintService.h"
#include "support/SmallFileSystem.h"
#include "support/TestText.h"
#include "support/WindowFixture.h"
#include "support/WindowSupport.h"
#include "catalogue/CatalogueLoad.h"
#include "generation/Clock.h"
#include "output/FitToPage.h"
#include "sheets/AnswerTotal.h"
#include "sheets/SetMaker.h"
#include "sheets/SheetMaker.h"
#include "sheets/SheetSeeds.h"
#include "toolkit/Controls.h"
#include "toolkit/CountField.h"
#include "toolkit/KindSelector.h"
#include "toolkit/SheetFont.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QMap>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

#include <cups/cups.h>
#include <sys/mount.h>
#include <sys/stat.h>

namespace {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the program with English messages, in the test's own locale where
// that is ja_JP.UTF-8, else in C.UTF-8; in the current directory unless
// another folder is given, with the variables given added to its environment.
Run runSheets(const QStringList &arguments, const QString &folder = QString(),
              const QList<QPair<QString, QString>> &variables = {})
{
    QProcess process;
    process.setWorkingDirectory(folder.isEmpty() ? QDir::currentPath() : folder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto &[name, value] : variables)
        environment.insert(name, value);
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

// The smallest rectangle that holds every pixel of the area darker than
// mid-grey; null when there is none.
QRect inkBounds(const QImage &image, const QRect &area)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    const QRect inside = area & grey.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const uchar *line = grey.constScanLine(y);
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (line[x] < 128) {
                left = qMin(left, x);
                right = qMax(right, x);
                top = qMin(top, y);
                bottom = qMax(bottom, y);
            }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// The attributes of a print job as the print service keeps them, each as
// its text; empty when the service does not answer.
QMap<QString, QString> jobAttributes(int job)
{
    ipp_t *request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const QByteArray uri = "ipp://localhost/jobs/" + QByteArray::number(job);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    QMap<QString, QString> attributes;
    ipp_t *response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    if (!response)
        return attributes;
    for (ipp_attribute_t *attribute = ippFirstAttribute(response); attribute;
         attribute = ippNextAttribute(response)) {
        if (!ippGetName(attribute))
            continue;
        char text[1024];
        ippAttributeString(attribute, text, sizeof text);
        attributes.insert(QString::fromUtf8(ippGetName(attribute)), QString::fromUtf8(text));
    }
    ippDelete(response);
    return attributes;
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
    void listsKinds();
    void keysCountWhatPupilsCanRead();
    void fullDiskLosesNothing_data();
    void fullDiskLosesNothing();
    void stoppedProgramLeavesNothing();
    void cancelledSetLeavesNothing_data();
    void cancelledSetLeavesNothing();
    void printsOneJob();
    void printedPageOnQueue_data();
    void printedPageOnQueue();
    void paperTheQueueLacks();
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
    // Nothing but the line that tells what was made.
    QCOMPARE(run.err, QStringLiteral("pelvarin05-sheets: %1/set.pdf: 10 pages, first seed 4242\n")
                          .arg(QDir::currentPath()));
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
            maker.writeAnswers(key, sheets::sheetKey(maker.report()));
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
    // In arguments and message, %1 stands for the test's folder, which holds
    // the data folder and the older set.pdf; the program runs in the folder
    // given, the test's folder when none is.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QByteArray>("catalogue");
    QTest::addColumn<QByteArray>("picture");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    const QStringList output = {QStringLiteral("--seed"), QStringLiteral("0"), QStringLiteral("-o"),
                                QStringLiteral("%1/set.pdf")};
    const QStringList kindT = QStringList{QStringLiteral("--kind"), QStringLiteral("t")} + output;
    QTest::newRow("unknown kind")
        << QStringList{QStringLiteral("--kind"), QStringLiteral("ない")} + output << QString() << QByteArray()
        << QByteArray() << 1
        << QStringLiteral("pelvarin05-sheets: %1/買う物/ない.csv: ファイルが見つかりません.\n"
                          "pelvarin05-sheets: no such kind; the kinds of the data folder: "
                          "いろいろ, くだもの, やさい, おかし, ぶんぼうぐ, パン\n");
    QTest::newRow("no data folder")
        << output << QStringLiteral("elsewhere") << QByteArray() << QByteArray() << 1
        << QStringLiteral("pelvarin05-sheets: %1/elsewhere: there is no data folder \"買う物\" here\n");
    QTest::newRow("no output folder")
        << QStringList{QStringLiteral("-o"), QStringLiteral("%1/gone/set.pdf")} << QString() << QByteArray()
        << QByteArray() << 1
        << QStringLiteral("pelvarin05-sheets: %1/gone/set.pdf: the folder %1/gone does not exist\n");
    QTest::newRow("empty catalogue")
        << kindT << QString() << QByteArray("") << QByteArray() << 1
        << QStringLiteral("pelvarin05-sheets: %1/買う物/t.csv: the catalogue of the kind t has no items\n");
    QTest::newRow("missing picture")
        << kindT << QString() << QByteArray("x,10\r\n") << QByteArray() << 1
        << QStringLiteral("pelvarin05-sheets: ファイル %1/買う物/t/x.bmp は開けません.\n");
    QTest::newRow("broken picture")
        << kindT << QString() << QByteArray("x,10\r\n") << QByteArray("not a bitmap at all") << 1
        << QStringLiteral("pelvarin05-sheets: %1/買う物/t/x.bmp: ビットマップイメージが不正です.\n");
    QTest::newRow("broken picture on a later sheet")
        << QStringList{QStringLiteral("-n"), QStringLiteral("5")} + kindT << QString()
        << QByteArray("a,10\r\nb,20\r\nc,30\r\nx,40\r\n") << QByteArray("BM") << 1
        << QStringLiteral("pelvarin05-sheets: %1/買う物/t/x.bmp: ストリームからの読み込みエラー.\n");
    QTest::newRow("count out of range")
        << QStringList{QStringLiteral("--min"), QStringLiteral("6")} + output << QString() << QByteArray()
        << QByteArray() << 2 << QStringLiteral("pelvarin05-sheets: --min takes 1～5 (see pelvarin05-sheets --help)\n");
    QTest::newRow("more than a thousand sheets")
        << QStringList{QStringLiteral("-n"), QStringLiteral("1001")} + output << QString() << QByteArray()
        << QByteArray() << 2
        << QStringLiteral("pelvarin05-sheets: --count takes 1～1000 (see pelvarin05-sheets --help)\n");
    QTest::newRow("unknown option")
        << QStringList{QStringLiteral("--colour")} + output << QString() << QByteArray() << QByteArray() << 2
        << QStringLiteral("pelvarin05-sheets: unknown option --colour (see pelvarin05-sheets --help)\n");
}

void SheetsTest::failures()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, folder);
    QFETCH(QByteArray, catalogue);
    QFETCH(QByteArray, picture);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const QString here = QDir::currentPath();
    if (!catalogue.isNull()) {
        // The other items' pictures are whole; x's is as given, or missing.
        QList<QPair<QString, QByteArray>> pictures;
        for (const char *name : {"a", "b", "c"})
            pictures.append({QString::fromLatin1(name), testing::solidBitmap(30, 30, Qt::green)});
        if (!picture.isNull())
            pictures.append({QStringLiteral("x"), picture});
        testing::writeKind(catalogue, pictures);
    }
    if (!folder.isEmpty())
        QVERIFY(QDir().mkdir(folder));
    const QByteArray before = "%PDF-1.4 a set made before\n";
    testing::writeFile(QStringLiteral("set.pdf"), before);
    for (QString &argument : arguments)
        argument.replace(QStringLiteral("%1"), here);
    const Run run = runSheets(arguments, folder.isEmpty() ? here : here + u'/' + folder);
    QCOMPARE(run.err, message.replace(QStringLiteral("%1"), here));
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.out, QString());
    QCOMPARE(testing::readFile(QStringLiteral("set.pdf")), before);
    // Nothing is left beside it.
    QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("set.pdf")});
}

void SheetsTest::listsKinds()
{
    const Run run = runSheets({QStringLiteral("--list-kinds")});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QStringLiteral("いろいろ\nくだもの\nやさい\nおかし\nぶんぼうぐ\nパン\n"));
}

// A picture too wide for five in a row: the items past the box's edge are
// cut off, and the key adds only the prices whose labels a pupil can read,
// counted here from the labels on the window's own sheet.
void SheetsTest::keysCountWhatPupilsCanRead()
{
    testing::writeKind("w,100\r\n", {{QStringLiteral("w"), testing::solidBitmap(250, 60, Qt::blue)}});
    const Run run = runSheets({QStringLiteral("--kind"), QStringLiteral("t"), QStringLiteral("--min"),
                               QStringLiteral("5"), QStringLiteral("--max"), QStringLiteral("5"),
                               QStringLiteral("--seed"), QStringLiteral("0"), QStringLiteral("-o"),
                               QStringLiteral("set.pdf")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QString here = QDir::currentPath();
    // Said once for the picture, though all four rows show it, and again in
    // the summary.
    QCOMPARE(run.err,
             QStringLiteral("pelvarin05-sheets: t: %1/買う物/t/w.bmp: the picture (250 × 60 pixels) is too wide "
                            "for five in a row, which fit up to 151 × 132; what lies past the box's edge is cut "
                            "off, and prices cut off are left out of the key\n"
                            "pelvarin05-sheets: %1/set.pdf: 2 pages, first seed 0; on 1 sheet items are cut off "
                            "at a box's edge (see the warnings above)\n")
                 .arg(here));
    const QList<QImage> pages = pageImages(QStringLiteral("set.pdf"));
    QCOMPARE(pages.size(), 2);

    // The labels wholly inside their box on the window's sheet of that seed.
    generation::setClockSource([] { return std::uint32_t(0); });
    TFormPelvarin05 &window = m_fixture->startWindow();
    window.SpinEditKazuMin->setText(QStringLiteral("5"));
    window.ComboBoxKauMonoShurui->setKindText(QStringLiteral("t"));
    window.ComboBoxKauMonoShuruiChange(&window);
    QCOMPARE(m_fixture->answerer().texts(), QStringList());
    std::array<sheets::RowKey, generation::ProblemRows> expected;
    for (int p = 1; p <= generation::ProblemRows; ++p) {
        const QWidget *box = window.itemBox(p);
        int readable = 0;
        int labels = 0;
        for (const QWidget *item : testing::itemsOf(window, p)) {
            if (!item->objectName().startsWith(QStringLiteral("DynLabel")))
                continue;
            ++labels;
            readable += box->rect().contains(item->geometry());
        }
        QCOMPARE(labels, 5);
        QVERIFY(readable < labels);
        expected[std::size_t(p - 1)].total = 100u * std::uint64_t(readable);
    }
    QCOMPARE(*expected[0].total, 300u);

    // The key page is the sheet with those totals written in.
    sheets::SheetMaker maker(QStringLiteral("t"), 5, 5);
    QImage sheet = maker.sheet(0);
    QVERIFY(pages.at(0) == sheet.convertToFormat(QImage::Format_RGB32));
    maker.writeAnswers(sheet, expected);
    QVERIFY(pages.at(1) == sheet.convertToFormat(QImage::Format_RGB32));
}

void SheetsTest::fullDiskLosesNothing_data()
{
    QTest::addColumn<bool>("print");
    QTest::newRow("file") << false;
    QTest::newRow("print") << true;
}

// A set far larger than a file system of 1 MB: the program fails, says so,
// and leaves the older file and the file system as they were, with no job.
void SheetsTest::fullDiskLosesNothing()
{
    QFETCH(bool, print);
    const QString here = QDir::currentPath();
    const QString small = here + QStringLiteral("/small");
    testing::SmallFileSystem fileSystem(small, "1m");
    if (!fileSystem.mounted())
        QSKIP("mounting a small file system needs root");
    const QByteArray before = "%PDF-1.4 3-1 as it was\n";
    const QStringList arguments = {QStringLiteral("-n"), QStringLiteral("40"), QStringLiteral("--seed"),
                                   QStringLiteral("1")};
    if (!print) {
        testing::writeFile(QStringLiteral("small/3-1.pdf"), before);
        const Run run = runSheets(arguments + QStringList{QStringLiteral("-o"), QStringLiteral("small/3-1.pdf")});
        QCOMPARE(run.err, QStringLiteral("pelvarin05-sheets: %1/3-1.pdf: I/O エラー (28): No space left on device.\n")
                              .arg(small));
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(testing::readFile(QStringLiteral("small/3-1.pdf")), before);
        QCOMPARE(QDir(small).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("3-1.pdf")});
        return;
    }

    if (!testing::printServiceStarted())
        QSKIP("no private print service: scripts/print-service start needs root");
    QTemporaryDir home;
    QVERIFY(testing::usePrintService(home));
    QVERIFY(testing::waitForIdle());
    const QStringList log = testing::pageLog();
    const QStringList files = testing::pdfFiles(testing::DefaultQueue);
    const Run run = runSheets(arguments + QStringList{QStringLiteral("--print")}, QString(),
                              {{QStringLiteral("TMPDIR"), small}, {QStringLiteral("XDG_RUNTIME_DIR"), home.path()}});
    QVERIFY2(QRegularExpression(QStringLiteral("^pelvarin05-sheets: %1/pelvarin05-sheets-[^/]+/set\\.pdf: "
                                               "I/O エラー \\(28\\): No space left on device\\.\n$")
                                    .arg(QRegularExpression::escape(small)))
                 .match(run.err)
                 .hasMatch(),
             qPrintable(run.err));
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(QDir(small).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    QVERIFY(testing::waitForIdle());
    QCOMPARE(testing::pageLog(), log);
    QCOMPARE(testing::pdfFiles(testing::DefaultQueue), files);
    QCOMPARE(testing::run(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("all"),
                                                     QStringLiteral("-o")}),
             testing::run(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("completed"),
                                                     QStringLiteral("-o")}));
}

// Stopped while it makes a large set: the program ends the set after the
// page it is making and leaves the older file as it was, with nothing beside.
void SheetsTest::stoppedProgramLeavesNothing()
{
    const QByteArray before = "%PDF-1.4 a set made before\n";
    testing::writeFile(QStringLiteral("set.pdf"), before);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(PELVARIN_SHEETS_PROGRAM),
                  {QStringLiteral("-n"), QStringLiteral("1000"), QStringLiteral("-o"), QStringLiteral("set.pdf")});
    QVERIFY(process.waitForStarted());
    // Writing has begun once its temporary file is there.
    QTRY_VERIFY_WITH_TIMEOUT(QDir().entryList(QDir::Files | QDir::Hidden).size() == 2, 60000);
    process.terminate();
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    QCOMPARE(QString::fromUtf8(process.readAllStandardError()),
             QStringLiteral("pelvarin05-sheets: stopped; nothing was written\n"));
    QCOMPARE(testing::readFile(QStringLiteral("set.pdf")), before);
    QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("set.pdf")});
}

void SheetsTest::cancelledSetLeavesNothing_data()
{
    QTest::addColumn<bool>("print");
    QTest::newRow("file") << false;
    QTest::newRow("print") << true;
}

// A set made page by page and cancelled halfway: no file, no temporary file,
// no job; an older file of the name stays as it was.
void SheetsTest::cancelledSetLeavesNothing()
{
    QFETCH(bool, print);
    QTemporaryDir home;
    QTemporaryDir temporary;
    QStringList log;
    if (print) {
        if (!testing::printServiceStarted())
            QSKIP("no private print service: scripts/print-service start needs root");
        QVERIFY(testing::usePrintService(home));
        QVERIFY(testing::waitForIdle());
        log = testing::pageLog();
    }
    const QByteArray before = "%PDF-1.4 a set made before\n";
    testing::writeFile(QStringLiteral("set.pdf"), before);
    const testing::TemporaryFolderVariable variable(temporary.path());

    sheets::SetRequest request;
    request.count = 4;
    request.seed = 99;
    sheets::SetMaker maker(request,
                           print ? sheets::SetDestination::printer()
                                 : sheets::SetDestination::file(QStringLiteral("set.pdf")),
                           QDir::currentPath());
    QCOMPARE(maker.pageCount(), 8);
    for (int page = 0; page < 3; ++page)
        maker.addPage();
    QCOMPARE(maker.pagesMade(), 3);
    if (print)
        QVERIFY(!QDir(temporary.path()).isEmpty());
    maker.cancel();
    QVERIFY(maker.ended());
    QVERIFY_THROWS_EXCEPTION(std::logic_error, maker.addPage());

    QCOMPARE(testing::readFile(QStringLiteral("set.pdf")), before);
    QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("set.pdf")});
    QCOMPARE(QDir(temporary.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
    if (print) {
        QVERIFY(testing::waitForIdle());
        QCOMPARE(testing::pageLog(), log);
    }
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

void SheetsTest::printedPageOnQueue_data()
{
    // The queue, the paper asked for (none: the queue's own), the media the
    // job must ask for, the paper's size in points and the printer's
    // hardware margins on portrait paper (left, top, right, bottom) in points.
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QString>("paper");
    QTest::addColumn<QString>("media");
    QTest::addColumn<QSize>("paperSize");
    QTest::addColumn<QMarginsF>("portrait");
    const QMarginsF office(18, 36, 18, 36);
    QTest::newRow("A3 asked of an A4 queue") << testing::DefaultQueue << QStringLiteral("A3")
                                             << QStringLiteral("iso_a3_297x420mm") << QSize(842, 1191)
                                             << QMarginsF();
    QTest::newRow("the Letter queue's own paper") << testing::LetterQueue << QString()
                                                  << QStringLiteral("na_letter_8.5x11in") << QSize(612, 792) << office;
    QTest::newRow("office printer") << testing::OfficeQueue << QString() << QStringLiteral("iso_a4_210x297mm")
                                    << QSize(595, 842) << office;
    QTest::newRow("four margins differ") << testing::SkewedQueue << QString() << QStringLiteral("iso_a4_210x297mm")
                                         << QSize(595, 842) << QMarginsF(10, 40, 30, 20);
}

// One sheet printed: the job asks for the paper, one-sided, without scaling,
// under the set's title; the print service's page is that paper, with the
// sheet where the PDF puts it (margins of 10 mm, or the printer's where
// wider) and nothing where the printer cannot print.
void SheetsTest::printedPageOnQueue()
{
    QFETCH(QString, queue);
    QFETCH(QString, paper);
    QFETCH(QString, media);
    QFETCH(QSize, paperSize);
    QFETCH(QMarginsF, portrait);
    if (!testing::printServiceStarted())
        QSKIP("no private print service: scripts/print-service start needs root");
    QTemporaryDir home;
    QVERIFY(testing::usePrintService(home));
    QVERIFY(testing::waitForIdle());

    const QStringList sheetArguments = {QStringLiteral("-n"), QStringLiteral("1"), QStringLiteral("--no-answers"),
                                        QStringLiteral("--seed"), QStringLiteral("321")};
    const Run file = runSheets(sheetArguments + QStringList{QStringLiteral("-o"), QStringLiteral("sheet.pdf")});
    QVERIFY2(file.exitCode == 0, qPrintable(file.err));
    const QList<QImage> sheets = pageImages(QStringLiteral("sheet.pdf"));
    QCOMPARE(sheets.size(), 1);
    const QImage sheet = sheets.first();

    const QStringList before = testing::pdfFiles(queue);
    QStringList arguments = sheetArguments + QStringList{QStringLiteral("-P"), queue};
    if (!paper.isEmpty())
        arguments += QStringList{QStringLiteral("--paper"), paper};
    const Run run = runSheets(arguments);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QRegularExpressionMatch line =
        QRegularExpression(QStringLiteral("^pelvarin05-sheets: %1: job (\\d+), 1 page, first seed 321\n$").arg(queue))
            .match(run.err);
    QVERIFY2(line.hasMatch(), qPrintable(run.err));
    const QStringList files = testing::newPdfFiles(queue, before);
    QCOMPARE(files.size(), 1);

    const QMap<QString, QString> job = jobAttributes(line.captured(1).toInt());
    QCOMPARE(job.value(QStringLiteral("media")), media);
    QCOMPARE(job.value(QStringLiteral("sides")), QStringLiteral("one-sided"));
    QCOMPARE(job.value(QStringLiteral("print-scaling")), QStringLiteral("none"));
    QCOMPARE(job.value(QStringLiteral("job-name")), QStringLiteral("ペルバリン いろいろ 1枚"));

    const QSizeF printed = testing::pdfPageSize(files.first());
    QCOMPARE(QSize(qRound(qMin(printed.width(), printed.height())), qRound(qMax(printed.width(), printed.height()))),
             paperSize);

    // At 144 dots per inch, two pixels a point, the landscape page upright.
    const QImage page = testing::uprightPage(testing::pdfRaster(files.first(), testing::RasterDotsPerInch));
    QCOMPARE(page.size(), QSize(2 * paperSize.height(), 2 * paperSize.width()));
    // A landscape page loses the larger of the portrait top and bottom at the
    // left and right, and the larger of the portrait left and right at the
    // top and bottom.
    const qreal sides = qMax(portrait.top(), portrait.bottom());
    const qreal ends = qMax(portrait.left(), portrait.right());
    const QRect printable = page.rect().adjusted(int(2 * sides), int(2 * ends), -int(2 * sides), -int(2 * ends));
    // A pixel's border for the antialiased edge of ink that touches the
    // printable area (a glyph starting at the sheet's left edge).
    const int darkest = testing::darkestOutside(page, printable, 1);
    QVERIFY2(darkest <= 8, qPrintable(QString::number(darkest)));

    // The sheet within margins of 10 mm or the printer's, above the band of
    // 10 points, fitted from the top-left corner.
    const qreal tenMillimetres = 72 * 10 / 25.4;
    const qreal left = qMax(tenMillimetres, sides);
    const qreal top = qMax(tenMillimetres, ends);
    const QSizeF area(paperSize.height() - 2 * left, paperSize.width() - 2 * top - 10);
    const output::PrintedSize fitted =
        output::fitToPage(sheet.width(), sheet.height(), int(area.width() * 100), int(area.height() * 100));
    const qreal scale = fitted.width / 100.0 / sheet.width();
    const QRect sheetInk = inkBounds(sheet, sheet.rect());
    const QRect pageInk = inkBounds(page, QRect(0, 0, page.width(), int(2 * (top + area.height()))));
    QVERIFY(!sheetInk.isNull() && !pageInk.isNull());
    // Within a point of where the PDF puts it, a pixel more for the edges of
    // the rasters.
    const qreal expectedLeft = 2 * (left + sheetInk.left() * scale);
    const qreal expectedTop = 2 * (top + sheetInk.top() * scale);
    const qreal expectedRight = 2 * (left + (sheetInk.right() + 1) * scale);
    const qreal expectedBottom = 2 * (top + (sheetInk.bottom() + 1) * scale);
    const QString where = QStringLiteral("ink %1,%2 %3,%4 expected %5,%6 %7,%8")
                              .arg(pageInk.left())
                              .arg(pageInk.top())
                              .arg(pageInk.right() + 1)
                              .arg(pageInk.bottom() + 1)
                              .arg(expectedLeft)
                              .arg(expectedTop)
                              .arg(expectedRight)
                              .arg(expectedBottom);
    QVERIFY2(qAbs(pageInk.left() - expectedLeft) <= 3, qPrintable(where));
    QVERIFY2(qAbs(pageInk.top() - expectedTop) <= 3, qPrintable(where));
    QVERIFY2(qAbs(pageInk.right() + 1 - expectedRight) <= 3, qPrintable(where));
    QVERIFY2(qAbs(pageInk.bottom() + 1 - expectedBottom) <= 3, qPrintable(where));
    // And the page shows the sheet there: the sheet drawn at that place and
    // size, to the fraction of a pixel, differs from it only by the
    // scalings. The print service and Qt enlarge the sheet's pixels with
    // different filters; on the fine strokes of a small Noto Sans CJK text
    // enlarged more than twice (A3) that alone gives blocks up to 43 apart.
    constexpr int UpscaledTolerance = 48;
    const QRectF placed(2 * left, 2 * top, fitted.width / 50.0, fitted.height / 50.0);
    QImage expected(page.size(), QImage::Format_RGB32);
    expected.fill(Qt::white);
    {
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(placed, sheet);
    }
    const int difference = testing::blockDifference(page, expected, placed.toAlignedRect(), testing::Block);
    QVERIFY2(difference <= UpscaledTolerance, qPrintable(QString::number(difference)));
}

// A paper the queue does not offer: nothing is printed, and the message
// names the papers it offers.
void SheetsTest::paperTheQueueLacks()
{
    if (!testing::printServiceStarted())
        QSKIP("no private print service: scripts/print-service start needs root");
    QTemporaryDir home;
    QVERIFY(testing::usePrintService(home));
    QVERIFY(testing::waitForIdle());
    const QStringList log = testing::pageLog();
    const Run run = runSheets({QStringLiteral("-P"), testing::RasterQueue, QStringLiteral("--paper"),
                               QStringLiteral("B4")});
    QCOMPARE(run.err, QStringLiteral("pelvarin05-sheets: %1: the printer does not offer the paper B4 (it offers "
                                     "Letter, Legal, Executive, Tabloid, A3, A4, A5, B5, EnvISOB5, Env10, EnvC5, "
                                     "EnvDL, EnvMonarch)\n")
                          .arg(testing::RasterQueue));
    QCOMPARE(run.exitCode, 1);
    QVERIFY(testing::waitForIdle());
    QCOMPARE(testing::pageLog(), log);
}

PELVARIN_TEST_MAIN(SheetsTest)

#include "tst_sheets.moc"
