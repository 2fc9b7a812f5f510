// Printing from the real window through a private print service (a cupsd of
// its own with two PDF queues, started by scripts/print-service): the page
// that comes out, the job's title, the renewal, the printer set-up dialog, and
// what happens without a printer.

#include "support/TestText.h"
#include "support/WindowSupport.h"
#include "toolkit/Controls.h"
#include "toolkit/Failure.h"
#include "toolkit/PrinterObject.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

#include <cstring>
#include <functional>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QString DefaultQueue = QStringLiteral("PelvarinPDF");
const QString OtherQueue = QStringLiteral("PelvarinPDF2");
const QString NoDefaultPrinter = QStringLiteral("デフォルト プリンタが存在しません.");

QString serviceDir() { return qEnvironmentVariable("PELVARIN_PRINT_SERVICE"); }

// Runs scripts/print-service with the arguments on the test's service.
bool service(const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(PELVARIN_SOURCE_DIR "/scripts/print-service"),
                  QStringList{arguments.first(), serviceDir()} + arguments.mid(1));
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

// The standard output of a program; empty when it fails.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

bool succeeds(const QString &program, const QStringList &arguments)
{
    return QProcess::execute(program, arguments) == 0;
}

QStringList pdfFiles(const QString &queue)
{
    return QDir(serviceDir() + QStringLiteral("/pdf/") + queue).entryList({QStringLiteral("*.pdf")}, QDir::Files);
}

QStringList pageLog()
{
    QFile file(serviceDir() + QStringLiteral("/log/page_log"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// Waits until the service has no job left to do.
bool waitForIdle()
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 30000) {
        if (run(QStringLiteral("lpstat"), {QStringLiteral("-o")}).trimmed().isEmpty())
            return true;
        QTest::qWait(50);
    }
    return false;
}

// The PDF files that a queue wrote since `before`, once the service is idle.
QStringList newPdfFiles(const QString &queue, const QStringList &before)
{
    waitForIdle();
    QStringList added;
    for (const QString &file : pdfFiles(queue))
        if (!before.contains(file))
            added.append(serviceDir() + QStringLiteral("/pdf/") + queue + u'/' + file);
    return added;
}

int pdfPages(const QString &file)
{
    const QString text = run(QStringLiteral("pdfinfo"), {file});
    return QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
        .match(text)
        .captured(1)
        .toInt();
}

// The first page of a PDF file as a raster at the resolution.
QImage pdfRaster(const QString &file, int dotsPerInch)
{
    const QString prefix = QDir(serviceDir()).filePath(QStringLiteral("raster"));
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dotsPerInch), QStringLiteral("-png"),
                                     QStringLiteral("-singlefile"), file, prefix});
    QImage image(prefix + QStringLiteral(".png"));
    QFile::remove(prefix + QStringLiteral(".png"));
    return image.convertToFormat(QImage::Format_Grayscale8);
}

// What the client area shows, drawn off the screen.
QImage clientImage(const TFormPelvarin05 &window)
{
    QWidget *client = window.clientArea();
    QImage image(client->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    client->render(&image);
    return image;
}

// The greatest difference of mean grey between two images of one size, over
// blocks of the given size within a rectangle.
int blockDifference(const QImage &a, const QImage &b, const QRect &area, int block)
{
    const QImage ga = a.convertToFormat(QImage::Format_Grayscale8);
    const QImage gb = b.convertToFormat(QImage::Format_Grayscale8);
    const QRect inside = area & ga.rect() & gb.rect();
    int worst = 0;
    for (int top = inside.top(); top + block <= inside.bottom() + 1; top += block) {
        for (int left = inside.left(); left + block <= inside.right() + 1; left += block) {
            int sum = 0;
            for (int y = top; y < top + block; ++y) {
                const uchar *la = ga.constScanLine(y);
                const uchar *lb = gb.constScanLine(y);
                for (int x = left; x < left + block; ++x)
                    sum += int(la[x]) - int(lb[x]);
            }
            worst = qMax(worst, qAbs(sum) / (block * block));
        }
    }
    return worst;
}

// The queue prints on portrait paper: a landscape page comes out turned a
// quarter to the left. Gives the page as it is read, upright.
QImage uprightPage(const QImage &paper)
{
    return paper.width() < paper.height() ? paper.transformed(QTransform().rotate(90)) : paper;
}

// The size of the sheet image stretched onto the page from its top-left
// corner: the queue prints the whole paper, so the printable area is the page.
QSize fittedOnPage(const QSize &sheet, const QSize &page)
{
    const double w = sheet.width();
    const double h = sheet.height();
    const double W = page.width();
    const double H = page.height();
    return w * H / h < W ? QSize(qRound(w * H / h), page.height()) : QSize(page.width(), qRound(h * W / w));
}

// Blocks of 12 pixels at 144 dots per inch (about 8 pixels of the sheet)
// smooth out the two scalings: a page that shows the sheet differs by 16 at
// most, the screen image with its buttons by more than 90 where they lie.
constexpr int RasterDotsPerInch = 144;
constexpr int Block = 12;
constexpr int Tolerance = 32;

// How far the page's top-left part differs from the sheet image stretched to
// the fitted size (the greatest block difference, see above).
int differenceFromSheet(const QImage &page, const QImage &sheet)
{
    const QSize fitted = fittedOnPage(sheet.size(), page.size());
    const QImage expected = sheet.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return blockDifference(page.copy(QRect(QPoint(0, 0), fitted)), expected, QRect(QPoint(0, 0), fitted), Block);
}

// What the client area shows with the button panel and the settings box
// hidden, as a print hides them.
QImage sheetWithoutButtons(TFormPelvarin05 &window)
{
    window.PanelButtons->hide();
    window.GroupBoxStart->hide();
    const QImage sheet = clientImage(window);
    window.GroupBoxStart->show();
    window.PanelButtons->show();
    return sheet;
}

// Answers the modal dialogs that come up, nested ones included, one step per
// dialog: each step gets the dialog that is active when it runs.
class DialogScript : public QObject {
public:
    using Step = std::function<void(QWidget *dialog)>;
    explicit DialogScript(QList<Step> steps) : m_steps(std::move(steps))
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, &DialogScript::poll);
        m_timer.start();
    }
    int remaining() const { return int(m_steps.size()); }

private:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (modal != m_last && !m_steps.isEmpty()) {
            m_last = modal;
            m_steps.takeFirst()(modal);
        } else if (modal != m_waiting) {
            m_waiting = modal;
            m_since.start();
        } else if (m_since.elapsed() > 3000) {
            // A dialog that no step closes (a step failed, or one too many came
            // up) is cancelled, so that the test goes on.
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
        }
    }
    QTimer m_timer;
    QList<Step> m_steps;
    QPointer<QWidget> m_last;
    QPointer<QWidget> m_waiting;
    QElapsedTimer m_since;
};

// Clicks a button of a dialog once the current event has been handled, so that
// a dialog it opens runs its own loop outside the script's step.
void clickLater(QWidget *dialog, const char *name)
{
    auto *button = dialog->findChild<QAbstractButton *>(QString::fromLatin1(name));
    QVERIFY2(button, name);
    QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
}

void choosePrinter(QWidget *dialog, const QString &queue)
{
    auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers"));
    QVERIFY(printers);
    const int index = printers->findText(queue);
    QVERIFY(index >= 0);
    printers->setCurrentIndex(index);
}

// The combo box of the printer's own option that offers the choice.
QComboBox *optionOffering(QWidget *dialog, const QString &choice)
{
    for (QComboBox *combo : dialog->findChildren<QComboBox *>())
        if (combo->findText(choice) >= 0)
            return combo;
    return nullptr;
}

// A stand-in for the print service on its socket that refuses every request
// with "403 Forbidden".
class ForbiddingService {
public:
    explicit ForbiddingService(const QString &socketPath)
    {
        const QByteArray path = QFile::encodeName(socketPath);
        ::unlink(path.constData());
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (size_t(path.size()) >= sizeof address.sun_path)
            return;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        m_socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::listen(m_socket, 8) != 0)
            return;
        m_path = path;
        m_thread = std::thread([this] { serve(); });
    }
    ~ForbiddingService()
    {
        if (m_socket >= 0) {
            ::shutdown(m_socket, SHUT_RDWR);
            ::close(m_socket);
        }
        if (m_thread.joinable())
            m_thread.join();
        if (!m_path.isEmpty())
            ::unlink(m_path.constData());
    }
    bool listening() const { return m_thread.joinable(); }

private:
    void serve()
    {
        for (;;) {
            const int client = ::accept(m_socket, nullptr, nullptr);
            if (client < 0)
                return;
            // Reads the request until the client pauses, then answers.
            pollfd waiting{client, POLLIN, 0};
            char buffer[4096];
            while (::poll(&waiting, 1, 100) > 0 && ::read(client, buffer, sizeof buffer) > 0) {
            }
            const char answer[] = "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            (void)!::send(client, answer, sizeof answer - 1, MSG_NOSIGNAL);
            ::close(client);
        }
    }
    int m_socket = -1;
    QByteArray m_path;
    std::thread m_thread;
};

} // namespace

class PrintingTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testing::TempCwd> m_cwd;
    std::unique_ptr<TFormPelvarin05> m_window;
    QTemporaryDir m_home;

    TFormPelvarin05 &startWindow()
    {
        m_window = std::make_unique<TFormPelvarin05>();
        testing::showWindow(*m_window);
        return *m_window;
    }
    TFormPelvarin05 &window() { return *m_window; }

    // Prints with the button and gives the PDF files the queue wrote for it.
    QStringList printTo(const QString &queue, testing::ModalAnswerer &answerer)
    {
        const QStringList before = pdfFiles(queue);
        window().ButtonPrintOut->click();
        if (!answerer.answered().isEmpty())
            qWarning() << "reported:" << answerer.texts();
        return newPdfFiles(queue, before);
    }

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void printsSheetOnOneLandscapePage();
    void printedPageIsTheSheetLandscape();
    void closedSettingsBoxIsOpenAfterPrint();
    void noPrinter_data();
    void noPrinter();
    void serviceErrorIsReported();
    void refusedJobIsReported();
    void serviceStopsBetweenSetUpAndPrint();
    void printerObjectFailures_data();
    void printerObjectFailures();
    void setUpCancelChangesNothing();
    void setUpChosenPrinterAndOptionsAreUsed();
    void portraitChosenStillPrintsLandscape();
};

void PrintingTest::initTestCase()
{
    QFile environment(serviceDir() + QStringLiteral("/env"));
    if (serviceDir().isEmpty() || !environment.open(QIODevice::ReadOnly))
        QSKIP("no private print service: scripts/print-service start needs root");
    // The service's environment (its socket in CUPS_SERVER) holds before the
    // first request to it.
    for (const QByteArray &line : environment.readAll().split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            qputenv(line.left(equals).constData(), line.mid(equals + 1));
    }
    QVERIFY(!qEnvironmentVariable("CUPS_SERVER").isEmpty());
    // The print service's client reads the user's default printer from the
    // home folder and from these variables: none of them may interfere.
    QVERIFY(m_home.isValid());
    qputenv("HOME", m_home.path().toLocal8Bit());
    qunsetenv("PRINTER");
    qunsetenv("LPDEST");
    QVERIFY(service({QStringLiteral("queues"), QStringLiteral("default")}));
}

void PrintingTest::init()
{
    m_cwd = std::make_unique<testing::TempCwd>();
    testing::copySampleData();
}

void PrintingTest::cleanup()
{
    m_window.reset();
    toolkit::freePrinter();
    m_cwd.reset();
    QVERIFY(waitForIdle());
}

void PrintingTest::printsSheetOnOneLandscapePage()
{
    TFormPelvarin05 &window = startWindow();
    // Start-up leaves the printer alone.
    QVERIFY(!toolkit::printerCreated());
    QList<QPointer<QWidget>> previousItems;
    for (int row = 1; row <= 4; ++row)
        for (QWidget *item : testing::itemsOf(window, row))
            previousItems.append(item);
    const QStringList log = pageLog();

    testing::ModalAnswerer answerer;
    const QStringList files = printTo(DefaultQueue, answerer);
    QCOMPARE(answerer.texts(), QStringList());

    QCOMPARE(files.size(), 1);
    QCOMPARE(pdfPages(files.first()), 1);
    // The service lists the job under the window's caption.
    const QStringList newLog = pageLog().mid(log.size());
    QCOMPARE(newLog.size(), 1);
    QVERIFY2(newLog.first().startsWith(DefaultQueue + u' ') && newLog.first().endsWith(QStringLiteral(" ペルバリン")),
             qPrintable(newLog.first()));

    // The window shows a new sheet, with the button panel and the settings box.
    for (const QPointer<QWidget> &item : previousItems)
        QVERIFY(item.isNull());
    QVERIFY(testing::itemCount(window) >= 8);
    QVERIFY(window.PanelButtons->isVisible());
    QVERIFY(window.GroupBoxStart->isVisible());
    QVERIFY(!window.ButtonStart->isVisible());
}

void PrintingTest::printedPageIsTheSheetLandscape()
{
    TFormPelvarin05 &window = startWindow();
    const QImage screen = clientImage(window);
    const QImage sheet = sheetWithoutButtons(window);

    testing::ModalAnswerer answerer;
    const QStringList files = printTo(DefaultQueue, answerer);
    QCOMPARE(answerer.texts(), QStringList());
    QCOMPARE(files.size(), 1);

    const QImage page = uprightPage(pdfRaster(files.first(), RasterDotsPerInch));
    QVERIFY(!page.isNull());
    QVERIFY2(page.width() > page.height(), "landscape");
    // The sheet image fills the page's height (or width) from its top-left
    // corner, keeping its proportions.
    const QSize fitted = fittedOnPage(sheet.size(), page.size());
    const int difference = differenceFromSheet(page, sheet);
    QVERIFY2(difference <= Tolerance, qPrintable(QString::number(difference)));

    // Where the button panel and the settings box lie on the screen, the page
    // shows the date-and-name line and the first row whole: the screen image
    // differs there, the page does not.
    const QImage printed = page.copy(QRect(QPoint(0, 0), fitted));
    const QImage shown = screen.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const double scale = double(fitted.width()) / sheet.width();
    const QList<QWidget *> hiddenByPrint = {window.PanelButtons, window.GroupBoxStart};
    for (QWidget *hidden : hiddenByPrint) {
        const QRect onScreen(hidden->mapTo(window.clientArea(), QPoint(0, 0)), hidden->size());
        const QRect onPage(qRound(onScreen.left() * scale), qRound(onScreen.top() * scale),
                           qRound(onScreen.width() * scale), qRound(onScreen.height() * scale));
        QVERIFY2(blockDifference(printed, shown, onPage, Block) > 2 * Tolerance, qPrintable(hidden->objectName()));
    }
    // Beyond the sheet image the paper stays white.
    const QRect rest = fitted.width() < page.width()
        ? QRect(fitted.width() + 2, 0, page.width() - fitted.width() - 2, page.height())
        : QRect(0, fitted.height() + 2, page.width(), page.height() - fitted.height() - 2);
    QImage white(page.size(), QImage::Format_Grayscale8);
    white.fill(255);
    QVERIFY(blockDifference(page, white, rest, 1) <= 8);
}

void PrintingTest::closedSettingsBoxIsOpenAfterPrint()
{
    TFormPelvarin05 &window = startWindow();
    window.ButtonGroupBoxStartClose->click();
    QVERIFY(!window.GroupBoxStart->isVisible());
    QVERIFY(window.ButtonStart->isVisible());

    testing::ModalAnswerer answerer;
    QCOMPARE(printTo(DefaultQueue, answerer).size(), 1);
    QCOMPARE(answerer.texts(), QStringList());

    // Open over the button: the box is shown and the button lies beneath it.
    QVERIFY(window.GroupBoxStart->isVisible());
    QVERIFY(window.ButtonStart->isVisible());
    QWidget *sheet = window.GroupBoxStart->parentWidget();
    const QPoint buttonCentre = window.ButtonStart->mapTo(sheet, window.ButtonStart->rect().center());
    QWidget *top = sheet->childAt(buttonCentre);
    QVERIFY(top && (top == window.GroupBoxStart || window.GroupBoxStart->isAncestorOf(top)));
}

void PrintingTest::noPrinter_data()
{
    QTest::addColumn<QString>("state");
    QTest::newRow("no print service") << QStringLiteral("halt");
    QTest::newRow("no queue") << QStringLiteral("none");
    QTest::newRow("queues without a default") << QStringLiteral("no-default");
}

void PrintingTest::noPrinter()
{
    QFETCH(QString, state);
    const bool halt = state == QStringLiteral("halt");
    struct Restore {
        bool halted;
        ~Restore()
        {
            if (halted)
                service({QStringLiteral("start")});
            else
                service({QStringLiteral("queues"), QStringLiteral("default")});
        }
    } restore{halt};
    QVERIFY(halt ? service({QStringLiteral("halt")}) : service({QStringLiteral("queues"), state}));

    // The program starts and renews without a printer.
    TFormPelvarin05 &window = startWindow();
    QVERIFY(testing::itemCount(window) >= 8);
    QList<QPointer<QWidget>> items;
    for (int row = 1; row <= 4; ++row)
        for (QWidget *item : testing::itemsOf(window, row))
            items.append(item);
    const QString titleLine = window.LabelHyoudai->caption();

    testing::ModalAnswerer answerer;
    window.ButtonPrintOut->click();
    QCOMPARE(answerer.texts(), QStringList{NoDefaultPrinter});
    QCOMPARE(answerer.answered().first().objectName, QStringLiteral("FailureReport"));
    QVERIFY(window.PanelButtons->isVisible());
    QVERIFY(window.GroupBoxStart->isVisible());
    for (const QPointer<QWidget> &item : items)
        QVERIFY(!item.isNull());
    QCOMPARE(testing::itemCount(window), int(items.size()));
    QCOMPARE(window.LabelHyoudai->caption(), titleLine);

    // The set-up button reports the same and opens no dialog.
    answerer.clear();
    window.ButtonPrinterSetup->click();
    QCOMPARE(answerer.texts(), QStringList{NoDefaultPrinter});
    QCOMPARE(answerer.answered().first().objectName, QStringLiteral("FailureReport"));
    QVERIFY(!toolkit::Printer().hasPrinter());

    // The window goes on: a renewal still works.
    window.ButtonNew->click();
    QCOMPARE(answerer.answered().size(), 1);
    QVERIFY(items.first().isNull());
}

void PrintingTest::serviceErrorIsReported()
{
    struct Restore {
        ~Restore() { service({QStringLiteral("start")}); }
    } restore;
    QVERIFY(service({QStringLiteral("halt")}));
    ForbiddingService forbidding(qEnvironmentVariable("CUPS_SERVER"));
    QVERIFY(forbidding.listening());

    TFormPelvarin05 &window = startWindow();
    QPointer<QWidget> item = testing::itemsOf(window, 1).value(0);
    testing::ModalAnswerer answerer;
    window.ButtonPrintOut->click();
    window.ButtonPrinterSetup->click();

    // The service's own status (1025: forbidden) and text, for both buttons.
    QCOMPARE(answerer.answered().size(), 2);
    const QRegularExpression systemError(QStringLiteral("^Win32 エラー。コード : 1025\\.\n\\S"));
    for (const testing::AnsweredDialog &report : answerer.answered()) {
        QCOMPARE(report.objectName, QStringLiteral("FailureReport"));
        QVERIFY2(systemError.match(report.text).hasMatch(), qPrintable(report.text));
    }
    QVERIFY(window.PanelButtons->isVisible());
    QVERIFY(window.GroupBoxStart->isVisible());
    QVERIFY(!item.isNull());
}

void PrintingTest::refusedJobIsReported()
{
    TFormPelvarin05 &window = startWindow();
    QVERIFY(succeeds(QStringLiteral("cupsreject"), {DefaultQueue}));
    struct Restore {
        ~Restore() { succeeds(QStringLiteral("cupsaccept"), {DefaultQueue}); }
    } restore;
    QPointer<QWidget> item = testing::itemsOf(window, 1).value(0);

    testing::ModalAnswerer answerer;
    QCOMPARE(printTo(DefaultQueue, answerer), QStringList());
    QCOMPARE(answerer.answered().size(), 1);
    QVERIFY2(answerer.texts().first().startsWith(QStringLiteral("印刷ジョブは受け付けられませんでした\n")),
             qPrintable(answerer.texts().first()));
    // A failed print brings the controls back and keeps the sheet.
    QVERIFY(window.PanelButtons->isVisible());
    QVERIFY(window.GroupBoxStart->isVisible());
    QVERIFY(!item.isNull());
    QVERIFY(!toolkit::Printer().printing());
}

void PrintingTest::serviceStopsBetweenSetUpAndPrint()
{
    TFormPelvarin05 &window = startWindow();
    DialogScript setUp({[](QWidget *dialog) {
        choosePrinter(dialog, OtherQueue);
        qobject_cast<QDialog *>(dialog)->accept();
    }});
    window.ButtonPrinterSetup->click();
    QCOMPARE(setUp.remaining(), 0);
    QCOMPARE(toolkit::Printer().printerName(), OtherQueue);

    struct Restore {
        bool halted = true;
        ~Restore()
        {
            if (halted)
                service({QStringLiteral("start")});
        }
    } restore;
    QVERIFY(service({QStringLiteral("halt")}));
    QList<QPointer<QWidget>> items;
    for (int row = 1; row <= 4; ++row)
        for (QWidget *item : testing::itemsOf(window, row))
            items.append(item);
    const QString titleLine = window.LabelHyoudai->caption();

    // The job the printer was set up for cannot be handed over: reported,
    // the controls come back and the sheet stays.
    testing::ModalAnswerer answerer;
    window.ButtonPrintOut->click();
    QCOMPARE(answerer.answered().size(), 1);
    QCOMPARE(answerer.answered().first().objectName, QStringLiteral("FailureReport"));
    // Refused when the job begins, or when it is handed over.
    const QString report = answerer.texts().first();
    QVERIFY2(report == QStringLiteral("選択したプリンタは有効ではありません.")
                 || report.startsWith(QStringLiteral("印刷ジョブは受け付けられませんでした")),
             qPrintable(report));
    QVERIFY(window.PanelButtons->isVisible());
    QVERIFY(window.GroupBoxStart->isVisible());
    QVERIFY(!toolkit::Printer().printing());
    for (const QPointer<QWidget> &item : items)
        QVERIFY(!item.isNull());
    QCOMPARE(window.LabelHyoudai->caption(), titleLine);

    // Once the service is back, the printer chosen in the set-up prints again.
    QVERIFY(service({QStringLiteral("start")}));
    restore.halted = false;
    answerer.clear();
    QCOMPARE(printTo(OtherQueue, answerer).size(), 1);
    QCOMPARE(answerer.texts(), QStringList());
    QCOMPARE(toolkit::Printer().printerName(), OtherQueue);
    QVERIFY(items.first().isNull());
}

void PrintingTest::printerObjectFailures_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("message");
    const QString printing = QStringLiteral("現在印刷中です");
    const QString notPrinting = QStringLiteral("プリンタに印刷できる状態ではありません");
    const QString job = QStringLiteral("job");
    const QString idle = QStringLiteral("idle");
    const QString noSettings = QStringLiteral("no settings");
    QTest::newRow("begin during a job") << job << QStringLiteral("begin") << printing;
    QTest::newRow("orientation during a job") << job << QStringLiteral("orientation") << printing;
    QTest::newRow("set-up settings during a job") << job << QStringLiteral("replace") << printing;
    QTest::newRow("end without a job") << idle << QStringLiteral("end") << notPrinting;
    QTest::newRow("canvas without a job") << idle << QStringLiteral("canvas") << notPrinting;
    QTest::newRow("orientation without settings")
        << noSettings << QStringLiteral("orientation")
        << QStringLiteral("選択されたプリンタではサポートされていない機能です");
    QTest::newRow("begin without settings")
        << noSettings << QStringLiteral("begin") << QStringLiteral("選択したプリンタは有効ではありません");
}

void PrintingTest::printerObjectFailures()
{
    QFETCH(QString, state);
    QFETCH(QString, operation);
    QFETCH(QString, message);

    toolkit::PrinterObject printer;
    printer.selectPrinterIfNone();
    QCOMPARE(printer.printerName(), DefaultQueue);
    if (state == QStringLiteral("job")) {
        printer.beginDoc();
        QVERIFY(printer.printing());
    } else if (state == QStringLiteral("no settings")) {
        // A printer object of the print system that names no printer.
        auto none = std::make_unique<QPrinter>();
        none->setPrinterName(QString());
        printer.replaceSettings(std::move(none));
    }

    QString raised;
    try {
        if (operation == QStringLiteral("begin"))
            printer.beginDoc();
        else if (operation == QStringLiteral("orientation"))
            printer.setOrientation(toolkit::PrinterObject::Orientation::Landscape);
        else if (operation == QStringLiteral("replace"))
            printer.replaceSettings(printer.settingsCopy());
        else if (operation == QStringLiteral("end"))
            printer.endDoc();
        else if (operation == QStringLiteral("canvas"))
            printer.canvas();
    } catch (const EPrinter &failure) {
        raised = testing::fromSj(failure.message());
    }
    QCOMPARE(raised, message);
    // The failure leaves an open job open, and the printer as it was.
    QCOMPARE(printer.printing(), state == QStringLiteral("job"));
    if (state == QStringLiteral("job")) {
        QCOMPARE(printer.printerName(), DefaultQueue);
        printer.endDoc();
    }
}

void PrintingTest::setUpCancelChangesNothing()
{
    TFormPelvarin05 &window = startWindow();
    QString shownPrinter;
    QString title;
    DialogScript script({[&](QWidget *dialog) {
        title = dialog->windowTitle();
        shownPrinter = dialog->findChild<QComboBox *>(QStringLiteral("printers"))->currentText();
        choosePrinter(dialog, OtherQueue);
        qobject_cast<QDialog *>(dialog)->reject();
    }});
    window.ButtonPrinterSetup->click();
    QCOMPARE(script.remaining(), 0);
    QCOMPARE(title, QStringLiteral("プリンタの設定"));
    // The dialog opened on the default printer, which the click selected.
    QCOMPARE(shownPrinter, DefaultQueue);
    QCOMPARE(toolkit::Printer().printerName(), DefaultQueue);

    testing::ModalAnswerer answerer;
    QCOMPARE(printTo(DefaultQueue, answerer).size(), 1);
    QCOMPARE(answerer.texts(), QStringList());
}

void PrintingTest::setUpChosenPrinterAndOptionsAreUsed()
{
    TFormPelvarin05 &window = startWindow();
    // The other queue, with its own option "Label" set to put the job number
    // first in the file name (its default puts it last).
    const QString jobNumberFirst = QStringLiteral("Prefix all documents with job-id");
    DialogScript script({[&](QWidget *dialog) {
                             choosePrinter(dialog, OtherQueue);
                             clickLater(dialog, "properties");
                         },
                         [&](QWidget *properties) {
                             QComboBox *label = optionOffering(properties, jobNumberFirst);
                             QVERIFY(label);
                             label->setCurrentIndex(label->findText(jobNumberFirst));
                             qobject_cast<QDialog *>(properties)->accept();
                         },
                         [](QWidget *dialog) { qobject_cast<QDialog *>(dialog)->accept(); }});
    window.ButtonPrinterSetup->click();
    QCOMPARE(script.remaining(), 0);
    QCOMPARE(toolkit::Printer().printerName(), OtherQueue);

    // Every later print goes there, with the option.
    testing::ModalAnswerer answerer;
    for (int print = 0; print < 2; ++print) {
        const QStringList before = pdfFiles(DefaultQueue);
        const QStringList files = printTo(OtherQueue, answerer);
        QCOMPARE(files.size(), 1);
        const QString name = QFileInfo(files.first()).fileName();
        QVERIFY2(name.startsWith(QStringLiteral("job_")), qPrintable(name));
        QCOMPARE(pdfFiles(DefaultQueue), before);
    }
    QCOMPARE(answerer.texts(), QStringList());
}

void PrintingTest::portraitChosenStillPrintsLandscape()
{
    TFormPelvarin05 &window = startWindow();
    {
        DialogScript portrait({[](QWidget *dialog) { clickLater(dialog, "properties"); },
                               [](QWidget *properties) {
                                   auto *radio = properties->findChild<QRadioButton *>(QStringLiteral("portrait"));
                                   QVERIFY(radio);
                                   radio->click();
                                   qobject_cast<QDialog *>(properties)->accept();
                               },
                               [](QWidget *dialog) { qobject_cast<QDialog *>(dialog)->accept(); }});
        window.ButtonPrinterSetup->click();
        QCOMPARE(portrait.remaining(), 0);
    }
    QCOMPARE(toolkit::Printer().orientation(), toolkit::PrinterObject::Orientation::Portrait);

    const QImage sheet = sheetWithoutButtons(window);
    {
        testing::ModalAnswerer answerer;
        const QStringList files = printTo(DefaultQueue, answerer);
        QCOMPARE(answerer.texts(), QStringList());
        QCOMPARE(files.size(), 1);
        const QImage page = uprightPage(pdfRaster(files.first(), RasterDotsPerInch));
        QVERIFY2(page.width() > page.height(), "landscape");
        const int difference = differenceFromSheet(page, sheet);
        QVERIFY2(difference <= Tolerance, qPrintable(QString::number(difference)));
    }

    // The dialog opened after the print shows landscape.
    bool landscapeShown = false;
    DialogScript look({[](QWidget *dialog) { clickLater(dialog, "properties"); },
                       [&](QWidget *properties) {
                           auto *radio = properties->findChild<QRadioButton *>(QStringLiteral("landscape"));
                           QVERIFY(radio);
                           landscapeShown = radio->isChecked();
                           qobject_cast<QDialog *>(properties)->reject();
                       },
                       [](QWidget *dialog) { qobject_cast<QDialog *>(dialog)->reject(); }});
    window.ButtonPrinterSetup->click();
    QCOMPARE(look.remaining(), 0);
    QVERIFY(landscapeShown);
}

PELVARIN_TEST_MAIN(PrintingTest)
#include "tst_printing.moc"
