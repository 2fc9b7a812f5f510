// The class-set page of the preparation window, its real widgets offscreen on
// a screen of 144 dots per inch: the set it makes is the one pelvarin05-sheets
// makes with the same options, its preview is the printed page, a cancelled
// set leaves nothing, a printed set is one job, the set's warnings lead to
// their goods, its settings but the seed are remembered, and every control
// is named and reached by Tab.

#include "generation/Clock.h"
#include "prep/ClassSetPage.h"
#include "prep/DataFolders.h"
#include "prep/GoodsPage.h"
#include "prep/PrepWindow.h"
#include "support/DialogAnswerer.h"
#include "support/PrintService.h"
#include "support/TabControls.h"
#include "support/TestText.h"
#include "support/WindowSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QDesktopServices>
#include <QFileDialog>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;
using testing::DialogAnswerer;

namespace {

// The sample data copied into a folder of its own.
void copySampleInto(const QString &folder)
{
    const QString failure = prep::copyDataFolder(QStringLiteral(PELVARIN_SOURCE_DIR "/data"), folder);
    if (!failure.isEmpty())
        qFatal("cannot copy the sample data: %s", qPrintable(failure));
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Runs pelvarin05-sheets in the folder that holds the data folder; gives its
// standard error, empty when it succeeded.
QString runSheets(const QString &folder, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"LC_MESSAGES"_s, u"C.UTF-8"_s);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(PELVARIN_SHEETS_PROGRAM), arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        return u"did not end"_s;
    }
    return process.exitCode() == 0 ? QString() : QString::fromUtf8(process.readAllStandardError());
}

// The SHA-256 of each image a PDF file embeds (its sheets), as RGB32 pixels.
QStringList imageHashes(const QString &file)
{
    QStringList hashes;
    for (const QImage &image : testing::pdfImages(file)) {
        const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (int y = 0; y < pixels.height(); ++y)
            hash.addData(QByteArrayView(pixels.constScanLine(y), qsizetype(pixels.width()) * 4));
        hashes.append(QStringLiteral("%1x%2:%3")
                          .arg(pixels.width())
                          .arg(pixels.height())
                          .arg(QString::fromLatin1(hash.result().toHex())));
    }
    return hashes;
}

// A page of a PDF file as a grey raster.
QImage rasterPage(const QString &file, int page, int dotsPerInch)
{
    QTemporaryDir folder;
    const QString prefix = folder.filePath(u"page"_s);
    testing::run(u"pdftoppm"_s, {u"-r"_s, QString::number(dotsPerInch), u"-f"_s, QString::number(page), u"-l"_s,
                                 QString::number(page), u"-png"_s, u"-singlefile"_s, file, prefix});
    return QImage(prefix + u".png"_s).convertToFormat(QImage::Format_Grayscale8);
}

// Blocks of 16 pixels at 96 dots per inch, and the greatest difference of
// their mean grey between a PDF page rendered by Poppler and the same page
// drawn by the preview (measured: up to 35, at the glyphs of the bottom line
// and of the key's answers, which the two scale with different filters); a
// page of another sheet differs by more than 100.
constexpr int Block = 16;
constexpr int Tolerance = 48;

// The smallest rectangle that holds every pixel darker than mid-grey.
QRect inkBounds(const QImage &grey)
{
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            if (line[x] < 128) {
                left = qMin(left, x);
                right = qMax(right, x);
                top = qMin(top, y);
                bottom = qMax(bottom, y);
            }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Every file and folder under a folder, hidden ones included.
QStringList entriesUnder(const QString &folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries.append(it.next().mid(folder.size()));
    entries.sort();
    return entries;
}

// Answers the save dialog with the file, after noting the name it proposed.
DialogAnswerer::Step saveAs(const QString &file, QString *proposed)
{
    return [file, proposed](QWidget *dialog) {
        auto *fileDialog = qobject_cast<QFileDialog *>(dialog);
        if (!fileDialog)
            qFatal("a save dialog was expected");
        *proposed = QFileInfo(fileDialog->selectedFiles().value(0)).fileName();
        fileDialog->selectFile(file);
        QMetaObject::invokeMethod(fileDialog, "accept");
    };
}

// Records the addresses QDesktopServices is asked to open.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }
};

} // namespace

class TestClassSetPage : public QObject {
    Q_OBJECT

private:
    // A window on a copy of the sample data (or on the folder as it is),
    // its class-set page shown, its destination a PDF file.
    std::unique_ptr<prep::PrepWindow> openWindow(const QString &folder, bool copySample = true)
    {
        if (copySample)
            copySampleInto(folder);
        auto window = std::make_unique<prep::PrepWindow>();
        if (!window->openFolder(folder))
            qFatal("cannot open the folder");
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qFatal("the window does not show");
        window->pages().setCurrentWidget(&page(*window));
        return window;
    }

    static prep::ClassSetPage &page(prep::PrepWindow &window)
    {
        auto *found = window.findChild<prep::ClassSetPage *>();
        if (!found)
            qFatal("no class-set page");
        return *found;
    }

    template <typename Widget>
    static Widget *control(prep::ClassSetPage &page, const QString &name)
    {
        auto *found = page.findChild<Widget *>(name);
        if (!found)
            qFatal("no control %s", qPrintable(name));
        return found;
    }

    // Sets the page as a teacher would: the kind, counts, sheets, seed and
    // keys, and the destination (a queue, or empty for a PDF file).
    static void choose(prep::ClassSetPage &page, const QString &kind, int lower, int upper, int count, int seed,
                       bool answers, const QString &queue = QString())
    {
        auto *kinds = control<QComboBox>(page, u"setKind"_s);
        kinds->setCurrentIndex(kinds->findText(kind));
        control<QSpinBox>(page, u"setUpper"_s)->setValue(upper);
        control<QSpinBox>(page, u"setLower"_s)->setValue(lower);
        control<QSpinBox>(page, u"setCount"_s)->setValue(count);
        control<QSpinBox>(page, u"seed"_s)->setValue(seed);
        control<QCheckBox>(page, u"answers"_s)->setChecked(answers);
        auto *destination = control<QComboBox>(page, u"destination"_s);
        destination->setCurrentIndex(queue.isEmpty() ? destination->count() - 1 : destination->findData(queue));
    }

    // The home folder of the run while the private print service is used.
    QTemporaryDir m_home;

private Q_SLOTS:
    // The print service's client keeps the service it first asked: every
    // window asks for the queues, so the private service is taken before the
    // first window when there is one.
    void initTestCase()
    {
        if (testing::printServiceStarted())
            QVERIFY(testing::usePrintService(m_home));
    }
    void cleanup() { generation::setClockSource({}); }
    void sameSetAsCommandLine();
    void previewIsThePrintedPage();
    void cancelLeavesNothing_data();
    void cancelLeavesNothing();
    void printedSetIsOneJob();
    void warningsLeadToTheirGoods();
    void settingsRememberedButTheSeed();
    void controlsNamedAndReachable();
};

// Three sheets with keys made on the page, on a screen of 144 dots per inch
// (and of 96 in a run of its own), are the pages the command line makes with the same options: the same
// sheet images and the same rendered pages; the file opens with its page
// count, its name proposed from kind, count and date, and the page opens it
// with the desktop's viewer.
void TestClassSetPage::sameSetAsCommandLine()
{
    QTemporaryDir dir;
    const auto window = openWindow(dir.path());
    prep::ClassSetPage &classSets = page(*window);
    choose(classSets, u"くだもの"_s, 2, 4, 3, 4242, true);
    QVERIFY(classSets.toFile());
    const QString file = dir.filePath(u"page.pdf"_s);
    QString proposed;
    {
        DialogAnswerer answerer({saveAs(file, &proposed)});
        QSignalSpy ended(&classSets, &prep::ClassSetPage::setEnded);
        control<QPushButton>(classSets, u"make"_s)->click();
        QCOMPARE(answerer.remaining(), 0);
        QVERIFY(classSets.making());
        QVERIFY(ended.wait(120000));
    }
    QCOMPARE(proposed, u"くだもの_3枚_%1.pdf"_s.arg(QDate::currentDate().toString(Qt::ISODate)));
    QVERIFY2(classSets.summary().has_value(), qPrintable(classSets.resultText()));
    QCOMPARE(classSets.summary()->pages, 6);
    QCOMPARE(classSets.summary()->firstSeed, 4242u);
    QVERIFY(classSets.resultText().contains(file));
    QCOMPARE(testing::pdfPages(file), 6);

    const QString cli = dir.filePath(u"cli.pdf"_s);
    const QString failure = runSheets(dir.path(), {u"--kind"_s, u"くだもの"_s, u"--min"_s, u"2"_s, u"--max"_s, u"4"_s,
                                                   u"-n"_s, u"3"_s, u"--seed"_s, u"4242"_s, u"-o"_s, cli});
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const QStringList made = imageHashes(file);
    QCOMPARE(made.size(), 6);
    QCOMPARE(made, imageHashes(cli));
    // The bottom lines too: the pages as rendered.
    for (const int number : {1, 6})
        QCOMPARE(rasterPage(file, number, 72), rasterPage(cli, number, 72));
    // The keys are not the sheets.
    QVERIFY(made[0] != made[3]);

    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(u"file"_s, &recorder, "open");
    auto *open = control<QPushButton>(classSets, u"openPdf"_s);
    QVERIFY(open->isEnabled());
    open->click();
    QDesktopServices::unsetUrlHandler(u"file"_s);
    QCOMPARE(recorder.opened, QList<QUrl>{QUrl::fromLocalFile(file)});
}

// The preview shows a sheet and its key as the PDF prints them, margins and
// bottom line included: at 96 dots per inch each equals its page of the
// file, for the first sheet and for another chosen by its number.
void TestClassSetPage::previewIsThePrintedPage()
{
    QTemporaryDir dir;
    const auto window = openWindow(dir.path());
    prep::ClassSetPage &classSets = page(*window);
    choose(classSets, u"いろいろ"_s, 1, 5, 2, 777, true);
    const QString file = dir.filePath(u"set.pdf"_s);
    QSignalSpy ended(&classSets, &prep::ClassSetPage::setEnded);
    classSets.makeSetTo(sheets::SetDestination::file(file));
    QVERIFY(ended.wait(120000));
    QCOMPARE(testing::pdfPages(file), 4);

    for (const int sheet : {1, 2}) {
        control<QSpinBox>(classSets, u"sheetNumber"_s)->setValue(sheet);
        classSets.renewPreview();
        QVERIFY2(!classSets.previewSheet().isNull(), qPrintable(classSets.previewMessage()));
        QVERIFY(!classSets.previewKey().isNull());
        const struct {
            QImage preview;
            int page;
        } pages[] = {{classSets.previewSheet(), sheet}, {classSets.previewKey(), 2 + sheet}};
        for (const auto &[preview, number] : pages) {
            const QImage printed = rasterPage(file, number, 96);
            QVERIFY(qAbs(printed.width() - preview.width()) <= 1 && qAbs(printed.height() - preview.height()) <= 1);
            const QImage shown = preview.convertToFormat(QImage::Format_Grayscale8);
            const QRect common = printed.rect() & shown.rect();
            // The margins and the bottom line where the page has them, to a
            // pixel or two of the two renderings.
            const QRect printedInk = inkBounds(printed);
            const QRect shownInk = inkBounds(shown);
            const QString where = u"page %1: ink %2,%3 %4,%5 shown %6,%7 %8,%9"_s.arg(number)
                                      .arg(printedInk.left()).arg(printedInk.top()).arg(printedInk.right())
                                      .arg(printedInk.bottom()).arg(shownInk.left()).arg(shownInk.top())
                                      .arg(shownInk.right()).arg(shownInk.bottom());
            QVERIFY2(qAbs(printedInk.left() - shownInk.left()) <= 2 && qAbs(printedInk.top() - shownInk.top()) <= 2
                         && qAbs(printedInk.right() - shownInk.right()) <= 2
                         && qAbs(printedInk.bottom() - shownInk.bottom()) <= 2,
                     qPrintable(where));
            // And the same content: blocks of an eighth of an inch differ
            // only by the PDF renderer's scaling and glyphs.
            const int difference = testing::blockDifference(printed.copy(common), shown.copy(common), common, Block);
            QVERIFY2(difference <= Tolerance, qPrintable(u"page %1 differs by %2"_s.arg(number).arg(difference)));
        }
    }
    // Another sheet of the set is another page.
    const QImage second = classSets.previewSheet().convertToFormat(QImage::Format_Grayscale8);
    const QImage first = rasterPage(file, 1, 96);
    const QRect common = first.rect() & second.rect();
    const int difference = testing::blockDifference(first.copy(common), second.copy(common), common, Block);
    QVERIFY2(difference > 2 * Tolerance, qPrintable(QString::number(difference)));
}

void TestClassSetPage::cancelLeavesNothing_data()
{
    QTest::addColumn<bool>("print");
    QTest::newRow("file") << false;
    QTest::newRow("print") << true;
}

// A set of 200 cancelled while it is made: the cancel takes effect at once,
// and no file, no temporary file and no job is left.
void TestClassSetPage::cancelLeavesNothing()
{
    QFETCH(bool, print);
    QStringList log;
    QString jobs;
    if (print) {
        if (!testing::printServiceStarted())
            QSKIP("no private print service: scripts/print-service start needs root");
        QVERIFY(testing::usePrintService(m_home));
        QVERIFY(testing::waitForIdle());
        log = testing::pageLog();
        jobs = testing::run(u"lpstat"_s, {u"-W"_s, u"all"_s, u"-o"_s});
    }
    QTemporaryDir dir;
    QTemporaryDir temporary;
    const testing::TemporaryFolderVariable variable(temporary.path());
    const auto window = openWindow(dir.path());
    prep::ClassSetPage &classSets = page(*window);
    classSets.refresh();
    choose(classSets, u"いろいろ"_s, 1, 5, 200, 99, true, print ? testing::DefaultQueue : QString());
    const QString target = dir.filePath(u"out/set.pdf"_s);
    QDir().mkpath(QFileInfo(target).path());
    const QStringList before = entriesUnder(dir.path());
    QString proposed;
    DialogAnswerer answerer({saveAs(target, &proposed)});
    control<QPushButton>(classSets, u"make"_s)->click();
    QCOMPARE(answerer.remaining(), print ? 1 : 0);
    QVERIFY(classSets.making());
    QTRY_VERIFY_WITH_TIMEOUT(classSets.pagesMade() >= 3, 60000);
    // The output is being written: a temporary file beside the target, or
    // in a folder of its own for a print.
    QVERIFY(!entriesUnder(print ? temporary.path() : QFileInfo(target).path()).isEmpty());

    auto *cancel = control<QPushButton>(classSets, u"cancelSet"_s);
    QVERIFY(cancel->isEnabled());
    QTest::mouseClick(cancel, Qt::LeftButton);
    QVERIFY(!classSets.making());
    QVERIFY(!classSets.summary().has_value());
    QVERIFY(classSets.resultText().contains(u"やめました"_s));
    QCOMPARE(entriesUnder(dir.path()), before);
    QCOMPARE(entriesUnder(temporary.path()), QStringList());
    if (print) {
        QVERIFY(testing::waitForIdle());
        QCOMPARE(testing::pageLog(), log);
        QCOMPARE(testing::run(u"lpstat"_s, {u"-W"_s, u"all"_s, u"-o"_s}), jobs);
    }
}

// A set printed on the default queue, which the destination list offers
// first: one job of all the pages, its queue and number shown.
void TestClassSetPage::printedSetIsOneJob()
{
    if (!testing::printServiceStarted())
        QSKIP("no private print service: scripts/print-service start needs root");
    QVERIFY(testing::usePrintService(m_home));
    QVERIFY(testing::waitForIdle());
    QTemporaryDir dir;
    const auto window = openWindow(dir.path());
    prep::ClassSetPage &classSets = page(*window);
    classSets.refresh();
    auto *destination = control<QComboBox>(classSets, u"destination"_s);
    QVERIFY(destination->count() >= 3);
    QCOMPARE(destination->itemData(0).toString(), testing::DefaultQueue);
    QVERIFY(destination->findData(testing::OtherQueue) > 0);
    choose(classSets, u"やさい"_s, 1, 3, 2, 5150, true, testing::DefaultQueue);
    const QStringList before = testing::pdfFiles(testing::DefaultQueue);
    QSignalSpy ended(&classSets, &prep::ClassSetPage::setEnded);
    control<QPushButton>(classSets, u"make"_s)->click();
    QVERIFY(ended.wait(120000));
    QVERIFY2(classSets.summary().has_value(), qPrintable(classSets.resultText()));
    QVERIFY(classSets.summary()->printed);
    QVERIFY(classSets.summary()->job > 0);
    QVERIFY2(classSets.resultText().contains(testing::DefaultQueue)
                 && classSets.resultText().contains(u"ジョブ %1"_s.arg(classSets.summary()->job)),
             qPrintable(classSets.resultText()));
    const QStringList files = testing::newPdfFiles(testing::DefaultQueue, before);
    QCOMPARE(files.size(), 1);
    QCOMPARE(testing::pdfPages(files.first()), 4);
    QVERIFY(!control<QPushButton>(classSets, u"openPdf"_s)->isEnabled());
}

// A kind with a picture too wide for five in a row and a price that is no
// number: before the set is made the page lists both with their goods, and
// a warning leads to its goods on the goods page.
void TestClassSetPage::warningsLeadToTheirGoods()
{
    QTemporaryDir dir;
    writeBytes(dir.filePath(u"買う物/買う物の種類.txt"_s), testing::sjBytes(u"ひろい\r\n"));
    writeBytes(dir.filePath(u"買う物/ひろい.csv"_s), testing::sjBytes(u"ながいもの,100\r\nふしぎ,時価\r\n"));
    writeBytes(dir.filePath(u"買う物/ひろい/ながいもの.bmp"_s), testing::solidBitmap(250, 60, Qt::blue));
    writeBytes(dir.filePath(u"買う物/ひろい/ふしぎ.bmp"_s), testing::solidBitmap(40, 40, Qt::red));
    const auto window = openWindow(dir.path(), false);
    prep::ClassSetPage &classSets = page(*window);
    QSignalSpy checked(&classSets, &prep::ClassSetPage::checkEnded);
    choose(classSets, u"ひろい"_s, 5, 5, 2, 1, true);
    QTRY_VERIFY_WITH_TIMEOUT(checked.count() > 0 && !classSets.checking(), 60000);
    QVERIFY(!classSets.making());

    using Kind = sheets::SetWarning::Kind;
    QMap<Kind, QString> found;
    for (const sheets::SetWarning &warning : classSets.warnings())
        found.insert(warning.kind, warning.item);
    QCOMPARE(found.value(Kind::PictureTooLarge), u"ながいもの"_s);
    QCOMPARE(found.value(Kind::UncountedPrice), u"ふしぎ"_s);
    auto *list = control<QListWidget>(classSets, u"warnings"_s);
    QCOMPARE(list->count(), int(classSets.warnings().size()));
    int wide = -1;
    for (int row = 0; row < list->count(); ++row) {
        QVERIFY(list->item(row)->text().startsWith(classSets.warnings()[std::size_t(row)].item));
        if (classSets.warnings()[std::size_t(row)].kind == Kind::PictureTooLarge)
            wide = row;
    }
    QVERIFY(list->item(wide)->text().contains(u"250 × 60"_s));

    list->setCurrentRow(wide);
    control<QPushButton>(classSets, u"showGoods"_s)->click();
    QCOMPARE(window->pages().currentWidget(), &window->goodsPage());
    QCOMPARE(window->goodsPage().currentKind()->displayName(), u"ひろい"_s);
    auto *goods = window->findChild<QTableView *>(u"goods"_s);
    QCOMPARE(goods->currentIndex().row(), 0);
}

// The page's settings come back in a new window; the seed does not: a new
// window takes its seed from the clock.
void TestClassSetPage::settingsRememberedButTheSeed()
{
    QTemporaryDir dir;
    {
        const auto window = openWindow(dir.path());
        prep::ClassSetPage &classSets = page(*window);
        choose(classSets, u"おかし"_s, 2, 3, 25, 4242, false);
        auto *paper = control<QComboBox>(classSets, u"paper"_s);
        paper->setCurrentIndex(paper->findData(u"A3"_s));
    }
    generation::setClockSource([] { return std::uint32_t(31415); });
    const auto window = openWindow(dir.path(), false);
    prep::ClassSetPage &classSets = page(*window);
    const sheets::SetRequest request = classSets.request();
    QCOMPARE(request.kind, u"おかし"_s);
    QCOMPARE(request.lower, 2);
    QCOMPARE(request.upper, 3);
    QCOMPARE(request.count, 25);
    QCOMPARE(request.answers, false);
    QVERIFY(request.paper.has_value());
    QCOMPARE(request.paper->id(), QPageSize::A3);
    QVERIFY(classSets.toFile());
    QCOMPARE(request.seed, 31415u);
    control<QPushButton>(classSets, u"newSeed"_s)->click();
    QCOMPARE(classSets.request().seed, 31415u);
    generation::setClockSource([] { return std::uint32_t(2718); });
    control<QPushButton>(classSets, u"newSeed"_s)->click();
    QCOMPARE(classSets.request().seed, 2718u);
}

// Every control of the page that takes the focus has a name for assistive
// technology, Tab reaches each of them, and the counts keep lower <= upper.
void TestClassSetPage::controlsNamedAndReachable()
{
    QTemporaryDir dir;
    const auto window = openWindow(dir.path());
    prep::ClassSetPage &classSets = page(*window);
    window->activateWindow();
    QTRY_VERIFY(QApplication::activeWindow() == window.get());
    QStringList unnamed;
    const QList<QWidget *> controls = testing::tabControls(classSets, false, unnamed);
    QCOMPARE(unnamed, QStringList());
    QVERIFY(controls.size() >= 12);
    // A set made once enables opening it; the cancel is enabled while making.
    const QString file = dir.filePath(u"one.pdf"_s);
    choose(classSets, u"いろいろ"_s, 1, 5, 1, 5, false);
    QSignalSpy ended(&classSets, &prep::ClassSetPage::setEnded);
    classSets.makeSetTo(sheets::SetDestination::file(file));
    QVERIFY(control<QPushButton>(classSets, u"cancelSet"_s)->isEnabled());
    QVERIFY(ended.wait(60000));
    QList<QWidget *> enabled;
    for (QWidget *control : controls)
        if (control->isEnabled())
            enabled.append(control);
    QVERIFY(enabled.size() >= controls.size() - 2);
    QSet<QWidget *> reached;
    control<QComboBox>(classSets, u"setKind"_s)->setFocus();
    // Round the whole window's chain, the other page's controls and the
    // window's own included.
    const qsizetype chain = window->findChildren<QWidget *>().size();
    for (qsizetype i = 0; i < chain; ++i) {
        reached.insert(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    for (QWidget *control : enabled)
        QVERIFY2(reached.contains(control), qPrintable(testing::describeControl(*control)));

    auto *lower = control<QSpinBox>(classSets, u"setLower"_s);
    auto *upper = control<QSpinBox>(classSets, u"setUpper"_s);
    upper->setValue(2);
    lower->setValue(4);
    QCOMPARE(upper->value(), 4);
    upper->setValue(3);
    QCOMPARE(lower->value(), 3);
}

// The screen's density: 144 dots per inch unless the run asks for another.
static int screenDotsPerInch()
{
    const int asked = qEnvironmentVariableIntValue("PELVARIN_SCREEN_DPI");
    return asked > 0 ? asked : 144;
}

PELVARIN_TEST_MAIN_ON_SCREEN(TestClassSetPage, screenDotsPerInch())

#include "tst_classsetpage.moc"
