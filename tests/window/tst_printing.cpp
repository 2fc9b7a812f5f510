// Printing from the real window through a private print service (a cupsd of
// its own with two PDF queues, started by scripts/print-service): the page
// that comes out, the job's title, the renewal, the printer set-up dialog, and
// what happens without a printer.

#include "support/PrintService.h"
#include "support/TestText.h"
#include "support/WindowFixture.h"
#include "support/WindowSupport.h"
#include "toolkit/Controls.h"
#include "common/Failure.h"
#include "toolkit/PrinterObject.h"
#include "toolkit/QtPrintInternals.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QFileInfo>
#include <QTest>

#include <cstring>
#include <functional>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using namespace testing;

const QString NoDefaultPrinter = QStringLiteral("デフォルト プリンタが存在しません.");

// What the client area shows, drawn off the screen.
QImage clientImage(const TFormPelvarin05 &window)
{
    QWidget *client = window.clientArea();
    QImage image(client->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    client->render(&image);
    return image;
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
    std::unique_ptr<testing::WindowFixture> m_fixture;
    QTemporaryDir m_home;

    TFormPelvarin05 &startWindow() { return m_fixture->startWindow(); }
    TFormPelvarin05 &window() { return m_fixture->window(); }

    // Prints with the button and gives the PDF files the queue wrote for it.
    QStringList printTo(const QString &queue, testing::DialogAnswerer &answerer)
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
    void printerFreedBetweenPrints();
    void printerObjectFailures_data();
    void printerObjectFailures();
    void qtPrintInternalsAreThere();
    void missingDialogFieldIsWarnedOnce();
    void setUpCancelChangesNothing();
    void setUpChosenPrinterAndOptionsAreUsed();
    void portraitChosenStillPrintsLandscape();
    void sheetLiesInPrintableArea_data();
    void sheetLiesInPrintableArea();
    void queueDefaultPaperIsUsed();
    void setUpPaperIsKept();
    void setUpOtherPrinterTakesItsPaper();
    void pageKeepsSheetPixels();
    void rasterDriverCompletesJob();
    void wholeSheetWhateverWindowSize_data();
    void wholeSheetWhateverWindowSize();
};

void PrintingTest::initTestCase()
{
    if (!printServiceStarted())
        QSKIP("no private print service: scripts/print-service start needs root");
    QVERIFY(usePrintService(m_home));
}

void PrintingTest::init() { m_fixture = std::make_unique<testing::WindowFixture>(); }

void PrintingTest::cleanup()
{
    m_fixture.reset();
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

    testing::DialogAnswerer answerer;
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

    testing::DialogAnswerer answerer;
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

    testing::DialogAnswerer answerer;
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

    testing::DialogAnswerer answerer;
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
    testing::DialogAnswerer answerer;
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

    testing::DialogAnswerer answerer;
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
    DialogAnswerer setUp({[](QWidget *dialog) {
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
    testing::DialogAnswerer answerer;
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

// The program-wide printer object freed between two prints (as at the end
// of the program): the next print makes a new one on the default printer.
void PrintingTest::printerFreedBetweenPrints()
{
    TFormPelvarin05 &window = startWindow();
    DialogAnswerer setUp({[](QWidget *dialog) {
        choosePrinter(dialog, OtherQueue);
        qobject_cast<QDialog *>(dialog)->accept();
    }});
    window.ButtonPrinterSetup->click();
    QCOMPARE(setUp.remaining(), 0);
    testing::DialogAnswerer answerer;
    QCOMPARE(printTo(OtherQueue, answerer).size(), 1);

    toolkit::freePrinter();
    QVERIFY(!toolkit::printerCreated());
    const QStringList before = pdfFiles(OtherQueue);
    QCOMPARE(printTo(DefaultQueue, answerer).size(), 1);
    QCOMPARE(pdfFiles(OtherQueue), before);
    QCOMPARE(answerer.texts(), QStringList());
    QCOMPARE(toolkit::Printer().printerName(), DefaultQueue);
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

// What the print path takes from Qt beyond its documented interface is all
// there in this Qt: the print engine keeps the job options under its key, and
// the print dialog and its properties page have every field the set-up
// dialog adjusts, with no warning of a missing one.
void PrintingTest::qtPrintInternalsAreThere()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^Qt's print")));
    QPrinter printer(QPrinterInfo::printerInfo(DefaultQueue), QPrinter::HighResolution);
    QVERIFY(toolkit::keepsJobOptions(printer));
    const QStringList options{QStringLiteral("number-up"), QStringLiteral("2")};
    toolkit::setJobOptions(printer, options);
    QCOMPARE(toolkit::jobOptions(printer), options);

    using toolkit::PrintDialogField;
    TFormPelvarin05 &window = startWindow();
    QStringList missing;
    const auto look = [&](QWidget *within, PrintDialogField field) {
        if (!within->findChild<QWidget *>(toolkit::objectNameOf(field)))
            missing.append(toolkit::objectNameOf(field));
    };
    DialogAnswerer script({[&](QWidget *dialog) {
                               look(dialog, PrintDialogField::Printers);
                               QVERIFY(dialog->findChild<QComboBox *>(toolkit::objectNameOf(PrintDialogField::Printers)));
                               clickLater(dialog, "properties");
                           },
                           [&](QWidget *properties) {
                               look(properties, PrintDialogField::PaperSize);
                               QVERIFY(properties->findChild<QComboBox *>(
                                   toolkit::objectNameOf(PrintDialogField::PaperSize)));
                               for (PrintDialogField field : toolkit::UnusedPropertiesFields)
                                   look(properties, field);
                               qobject_cast<QDialog *>(properties)->reject();
                           },
                           [](QWidget *dialog) { qobject_cast<QDialog *>(dialog)->reject(); }});
    window.ButtonPrinterSetup->click();
    QCOMPARE(script.remaining(), 0);
    QCOMPARE(missing, QStringList());
}

// A field that Qt's print dialog no longer has is warned of once in a run,
// however often it is looked for.
void PrintingTest::missingDialogFieldIsWarnedOnce()
{
    const QWidget withoutFields;
    const QRegularExpression warning(QStringLiteral("^Qt's print dialog has no field named \"endBannerPageCombo\""));
    QTest::ignoreMessage(QtWarningMsg, warning);
    QVERIFY(!toolkit::findField<QComboBox>(&withoutFields, toolkit::PrintDialogField::EndBannerPage));
    QTest::failOnWarning(warning);
    QVERIFY(!toolkit::findField<QComboBox>(&withoutFields, toolkit::PrintDialogField::EndBannerPage));
}

void PrintingTest::setUpCancelChangesNothing()
{
    TFormPelvarin05 &window = startWindow();
    QString shownPrinter;
    QString title;
    DialogAnswerer script({[&](QWidget *dialog) {
        title = dialog->windowTitle();
        shownPrinter = toolkit::findField<QComboBox>(dialog, toolkit::PrintDialogField::Printers)->currentText();
        choosePrinter(dialog, OtherQueue);
        qobject_cast<QDialog *>(dialog)->reject();
    }});
    window.ButtonPrinterSetup->click();
    QCOMPARE(script.remaining(), 0);
    QCOMPARE(title, QStringLiteral("プリンタの設定"));
    // The dialog opened on the default printer, which the click selected.
    QCOMPARE(shownPrinter, DefaultQueue);
    QCOMPARE(toolkit::Printer().printerName(), DefaultQueue);

    testing::DialogAnswerer answerer;
    QCOMPARE(printTo(DefaultQueue, answerer).size(), 1);
    QCOMPARE(answerer.texts(), QStringList());
}

void PrintingTest::setUpChosenPrinterAndOptionsAreUsed()
{
    TFormPelvarin05 &window = startWindow();
    // The other queue, with its own option "Label" set to put the job number
    // first in the file name (its default puts it last).
    const QString jobNumberFirst = QStringLiteral("Prefix all documents with job-id");
    DialogAnswerer script({[&](QWidget *dialog) {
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
    testing::DialogAnswerer answerer;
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
        DialogAnswerer portrait({[](QWidget *dialog) { clickLater(dialog, "properties"); },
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
        testing::DialogAnswerer answerer;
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
    DialogAnswerer look({[](QWidget *dialog) { clickLater(dialog, "properties"); },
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

void PrintingTest::sheetLiesInPrintableArea_data()
{
    // The queue and its hardware margins on portrait A4, in points.
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QMarginsF>("portrait");
    QTest::newRow("whole paper") << DefaultQueue << QMarginsF(0, 0, 0, 0);
    QTest::newRow("office printer") << OfficeQueue << QMarginsF(18, 36, 18, 36);
    QTest::newRow("four margins differ") << SkewedQueue << QMarginsF(10, 40, 30, 20);
}

void PrintingTest::sheetLiesInPrintableArea()
{
    QFETCH(QString, queue);
    QFETCH(QMarginsF, portrait);
    QVERIFY(service({QStringLiteral("default"), queue}));
    struct Restore {
        ~Restore() { service({QStringLiteral("default"), DefaultQueue}); }
    } restore;

    TFormPelvarin05 &window = startWindow();
    const QImage sheet = sheetWithoutButtons(window);
    testing::DialogAnswerer answerer;
    const QStringList files = printTo(queue, answerer);
    QCOMPARE(answerer.texts(), QStringList());
    QCOMPARE(files.size(), 1);

    // A4 landscape at 144 dots per inch: 2 pixels a point.
    const QImage page = uprightPage(pdfRaster(files.first(), RasterDotsPerInch));
    QCOMPARE(page.size(), QSize(1684, 1190));
    // On a landscape page the printer cannot print the larger of the
    // portrait top and bottom margins at the left and right, and the larger of
    // the portrait left and right ones at the top and bottom.
    const int sides = 2 * int(qMax(portrait.top(), portrait.bottom()));
    const int ends = 2 * int(qMax(portrait.left(), portrait.right()));
    const QRect printable = page.rect().adjusted(sides, ends, -sides, -ends);
    const QSize fitted = fittedOnPage(sheet.size(), printable.size());
    const int difference = differenceFromSheet(page, sheet, printable);
    QVERIFY2(difference <= Tolerance, qPrintable(QString::number(difference)));
    // Nothing lies beyond the fitted sheet, the band the printer cannot print
    // included.
    const int darkest = darkestOutside(page, QRect(printable.topLeft(), fitted));
    QVERIFY2(darkest <= 8, qPrintable(QString::number(darkest)));
}

void PrintingTest::queueDefaultPaperIsUsed()
{
    QVERIFY(service({QStringLiteral("default"), LetterQueue}));
    struct Restore {
        ~Restore() { service({QStringLiteral("default"), DefaultQueue}); }
    } restore;
    startWindow();
    testing::DialogAnswerer answerer;
    const QStringList files = printTo(LetterQueue, answerer);
    QCOMPARE(answerer.texts(), QStringList());
    QCOMPARE(files.size(), 1);
    // Letter, 612 x 792 points, printed landscape.
    const QSizeF paper = pdfPageSize(files.first());
    QCOMPARE(QSize(qRound(qMin(paper.width(), paper.height())), qRound(qMax(paper.width(), paper.height()))),
             QSize(612, 792));
    const QImage page = uprightPage(pdfRaster(files.first(), 72));
    QVERIFY2(page.width() > page.height(), "landscape");
}

namespace {

// The paper size chosen on the set-up dialog's properties page.
QComboBox *paperSizes(QWidget *properties)
{
    return toolkit::findField<QComboBox>(properties, toolkit::PrintDialogField::PaperSize);
}

// The short side and the long side of the first page, in whole points.
QSize paperOf(const QString &file)
{
    const QSizeF paper = pdfPageSize(file);
    return QSize(qRound(qMin(paper.width(), paper.height())), qRound(qMax(paper.width(), paper.height())));
}

} // namespace

void PrintingTest::setUpPaperIsKept()
{
    TFormPelvarin05 &window = startWindow();
    const QString a5 = QStringLiteral("A5");
    QStringList hiddenFields;
    DialogAnswerer chooseA5({[](QWidget *dialog) { clickLater(dialog, "properties"); },
                           [&](QWidget *properties) {
                               QComboBox *sizes = paperSizes(properties);
                               QVERIFY(sizes);
                               const int index = sizes->findText(a5, Qt::MatchStartsWith);
                               QVERIFY(index >= 0);
                               sizes->setCurrentIndex(index);
                               // Margins, pages per sheet and banner pages cannot
                               // apply to this print.
                               for (const toolkit::PrintDialogField unused : toolkit::UnusedPropertiesFields) {
                                   const QString name = toolkit::objectNameOf(unused);
                                   QWidget *field = properties->findChild<QWidget *>(name);
                                   if (field && !field->isVisibleTo(properties))
                                       hiddenFields.append(name);
                               }
                               qobject_cast<QDialog *>(properties)->accept();
                           },
                           [](QWidget *dialog) { qobject_cast<QDialog *>(dialog)->accept(); }});
    window.ButtonPrinterSetup->click();
    QCOMPARE(chooseA5.remaining(), 0);
    QStringList unusedFields;
    for (const toolkit::PrintDialogField unused : toolkit::UnusedPropertiesFields)
        unusedFields.append(toolkit::objectNameOf(unused));
    QCOMPARE(hiddenFields, unusedFields);

    // A5 landscape: 421 x 595 points in the queue's paper list.
    {
        testing::DialogAnswerer answerer;
        const QStringList files = printTo(DefaultQueue, answerer);
        QCOMPARE(answerer.texts(), QStringList());
        QCOMPARE(files.size(), 1);
        QCOMPARE(paperOf(files.first()), QSize(421, 595));
    }

    // Opened again, the dialog shows A5; OK without a change keeps it.
    QString shown;
    DialogAnswerer look({[](QWidget *dialog) { clickLater(dialog, "properties"); },
                       [&](QWidget *properties) {
                           QComboBox *sizes = paperSizes(properties);
                           QVERIFY(sizes);
                           shown = sizes->currentText();
                           qobject_cast<QDialog *>(properties)->reject();
                       },
                       [](QWidget *dialog) { qobject_cast<QDialog *>(dialog)->accept(); }});
    window.ButtonPrinterSetup->click();
    QCOMPARE(look.remaining(), 0);
    QVERIFY2(shown.startsWith(a5), qPrintable(shown));
    DialogAnswerer unchanged({[](QWidget *dialog) { qobject_cast<QDialog *>(dialog)->accept(); }});
    window.ButtonPrinterSetup->click();
    QCOMPARE(unchanged.remaining(), 0);

    testing::DialogAnswerer answerer;
    const QStringList files = printTo(DefaultQueue, answerer);
    QCOMPARE(answerer.texts(), QStringList());
    QCOMPARE(files.size(), 1);
    QCOMPARE(paperOf(files.first()), QSize(421, 595));
}

void PrintingTest::setUpOtherPrinterTakesItsPaper()
{
    TFormPelvarin05 &window = startWindow();
    DialogAnswerer letter({[](QWidget *dialog) {
        choosePrinter(dialog, LetterQueue);
        qobject_cast<QDialog *>(dialog)->accept();
    }});
    window.ButtonPrinterSetup->click();
    QCOMPARE(letter.remaining(), 0);
    QCOMPARE(toolkit::Printer().printerName(), LetterQueue);

    testing::DialogAnswerer answerer;
    const QStringList files = printTo(LetterQueue, answerer);
    QCOMPARE(answerer.texts(), QStringList());
    QCOMPARE(files.size(), 1);
    QCOMPARE(paperOf(files.first()), QSize(612, 792));
}

void PrintingTest::pageKeepsSheetPixels()
{
    TFormPelvarin05 &window = startWindow();
    // The sheet image exactly as the print makes it.
    window.PanelButtons->hide();
    window.GroupBoxStart->hide();
    const QImage sheet = window.sheetImage().convertToFormat(QImage::Format_RGB32);
    window.GroupBoxStart->show();
    window.PanelButtons->show();

    testing::DialogAnswerer answerer;
    const QStringList files = printTo(DefaultQueue, answerer);
    QCOMPARE(answerer.texts(), QStringList());
    QCOMPARE(files.size(), 1);
    QVERIFY2(QFileInfo(files.first()).size() < 1024 * 1024, qPrintable(QString::number(QFileInfo(files.first()).size())));

    const QList<QImage> images = pdfImages(files.first());
    QCOMPARE(images.size(), 1);
    // The page carries the image at its own resolution, every pixel as it was.
    const QImage printed = images.first().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(printed.size(), sheet.size());
    QCOMPARE(printed, sheet);
}

void PrintingTest::rasterDriverCompletesJob()
{
    QVERIFY(service({QStringLiteral("default"), RasterQueue}));
    struct Restore {
        ~Restore() { service({QStringLiteral("default"), DefaultQueue}); }
    } restore;
    TFormPelvarin05 &window = startWindow();
    const QString completedBefore =
        run(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("completed"), QStringLiteral("-o"), RasterQueue});

    testing::DialogAnswerer answerer;
    window.ButtonPrintOut->click();
    QCOMPARE(answerer.texts(), QStringList());
    QVERIFY(waitForIdle());
    // The job went through the driver's raster filters to the device and
    // ended completed, neither stopped nor aborted.
    const QStringList completed =
        run(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("completed"), QStringLiteral("-o"), RasterQueue})
            .split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(completed.size(), int(completedBefore.split(u'\n', Qt::SkipEmptyParts).size()) + 1);
    const QString state = run(QStringLiteral("lpstat"), {QStringLiteral("-p"), RasterQueue});
    QVERIFY2(state.contains(QStringLiteral("idle")) && state.contains(QStringLiteral("enabled")), qPrintable(state));
}

void PrintingTest::wholeSheetWhateverWindowSize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("maximised");
    QTest::newRow("smaller than the sheet") << QSize(600, 400) << false;
    QTest::newRow("maximised") << QSize() << true;
}

void PrintingTest::wholeSheetWhateverWindowSize()
{
    QFETCH(QSize, size);
    QFETCH(bool, maximised);
    TFormPelvarin05 &window = startWindow();
    if (maximised) {
        window.showMaximized();
        QTRY_VERIFY(window.isMaximized());
        QTRY_VERIFY(window.clientArea()->width() > 1018);
    } else {
        window.resize(size);
        QTRY_COMPARE(window.size(), size);
    }
    // The sheet as its own widget draws it, whatever the view shows, on a
    // white surplus as large as the client area where that is larger.
    auto *scroll = qobject_cast<QScrollArea *>(window.clientArea()->parentWidget());
    QVERIFY(scroll);
    QWidget *content = scroll->widget();
    window.PanelButtons->hide();
    window.GroupBoxStart->hide();
    QImage expected(content->size().expandedTo(window.clientArea()->size()), QImage::Format_RGB32);
    expected.fill(Qt::white);
    content->render(&expected);
    window.GroupBoxStart->show();
    window.PanelButtons->show();
    QCOMPARE(expected.size().width() > content->width(), maximised);

    testing::DialogAnswerer answerer;
    const QStringList files = printTo(DefaultQueue, answerer);
    QCOMPARE(answerer.texts(), QStringList());
    QCOMPARE(files.size(), 1);
    const QImage page = uprightPage(pdfRaster(files.first(), RasterDotsPerInch));
    const int difference = differenceFromSheet(page, expected);
    QVERIFY2(difference <= Tolerance, qPrintable(QString::number(difference)));
}

// A screen whose work area holds the window at the layout's size (the
// offscreen platform's own screen is narrower).
PELVARIN_TEST_MAIN_ON_SCREEN(PrintingTest, 96)
#include "tst_printing.moc"
