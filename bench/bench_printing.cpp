// Printing: a click on "印刷(&P)" of the real window, offscreen, on the sample
// data, until the click returns with the job accepted by the print service
// (the private cupsd of scripts/print-service with its cups-pdf queue as the
// default printer; PELVARIN_PRINT_SERVICE names its folder).
// Floor: a job of one page through the same printer path (a printer object
// of the program, landscape, a job begun and ended) whose page carries one
// image of the sheet image's size, stored losslessly as the print stores it:
// the sheet image itself, taken once before the timing. Interleaved with the
// clicks; the service finishes each job before the next one is timed.
// Goals: at most 1.5 times the floor; the PDF of one sheet at most 1 MB.
// Reported without a goal, to show where the click's time goes: drawing the
// sheet image alone, and a job of one blank page through the same printer
// path (the cost of a job without its image).
// Without a print service the path is reported as skipped.

#include "BenchSupport.h"
#include "BenchWindow.h"

#include "support/DialogAnswerer.h"
#include "support/TestText.h"

#include "UnitPelvarin05.h"
#include "output/FitToPage.h"
#include "toolkit/ApplicationSetup.h"
#include "toolkit/Controls.h"
#include "toolkit/PrinterObject.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QThread>

#include <cstdio>
#include <exception>
#include <memory>

namespace {
constexpr int Jobs = 9;
constexpr double Goal = 1.5;
constexpr double PdfGoalBytes = 1024.0 * 1024.0;
const QString Queue = QStringLiteral("PelvarinPDF");

QString serviceDir() { return qEnvironmentVariable("PELVARIN_PRINT_SERVICE"); }

// Takes the service's environment (its socket) into this process.
bool takeServiceEnvironment()
{
    QFile environment(serviceDir() + QStringLiteral("/env"));
    if (serviceDir().isEmpty() || !environment.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : environment.readAll().split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            qputenv(line.left(equals).constData(), line.mid(equals + 1));
    }
    qunsetenv("PRINTER");
    qunsetenv("LPDEST");
    return !qEnvironmentVariable("CUPS_SERVER").isEmpty();
}

// Waits until the service has no job left; false after a minute.
bool waitForIdle()
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 60000) {
        QProcess lpstat;
        lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-o")});
        if (lpstat.waitForFinished(30000) && lpstat.exitCode() == 0
            && lpstat.readAllStandardOutput().trimmed().isEmpty())
            return true;
        QThread::msleep(20);
    }
    return false;
}

QStringList pdfFiles()
{
    return QDir(serviceDir() + QStringLiteral("/pdf/") + Queue).entryList({QStringLiteral("*.pdf")}, QDir::Files);
}

// A job of one page; with an image, the image stretched onto the page at its
// fitted size and stored losslessly, as the print operation draws the sheet.
void printPage(toolkit::PrinterObject &printer, const QImage &image = QImage())
{
    printer.setOrientation(toolkit::PrinterObject::Orientation::Landscape);
    printer.setTitle(QStringLiteral("floor"));
    printer.beginDoc();
    if (!image.isNull()) {
        const output::PrintedSize size =
            output::fitToPage(image.width(), image.height(), printer.pageWidth(), printer.pageHeight());
        QPainter &canvas = printer.canvas();
        canvas.setRenderHint(QPainter::LosslessImageRendering);
        canvas.drawImage(QRect(0, 0, size.width, size.height), image);
    }
    printer.endDoc();
}

// The sheet image without the button panel and the settings box, as the
// print operation draws it.
QImage sheetImage(TFormPelvarin05 &window)
{
    window.PanelButtons->hide();
    window.GroupBoxStart->hide();
    QImage image = window.sheetImage();
    window.GroupBoxStart->show();
    window.PanelButtons->show();
    return image;
}
} // namespace

int main(int argc, char *argv[])
{
    bench::Report report;
    QTemporaryDir home;
    if (!takeServiceEnvironment()) {
        report.skipped("printing", "no print service (scripts/print-service start needs root)");
        return 0;
    }
    // The print service's client reads a default printer from the home folder.
    qputenv("HOME", home.path().toLocal8Bit());

    bench::prepareBenchProcess();
    QApplication application(argc, argv);
    toolkit::prepareApplication(application);
    const testing::TempCwd folder;
    testing::copySampleData();
    testing::DialogAnswerer guard;
    guard.setFallback(bench::endRunOnBox);

    try {
        TFormPelvarin05 window;
        if (!bench::showAndWait(window))
            qFatal("the window was not exposed");
        toolkit::PrinterObject floorPrinter;
        const auto click = [&] { window.ButtonPrintOut->click(); };
        const QImage sheet = sheetImage(window);
        const auto floorJob = [&] { printPage(floorPrinter, sheet); };
        const auto blankJob = [&] { printPage(floorPrinter); };
        const auto drawSheet = [&] { sheetImage(window); };

        // The first print of the run: the sheet's PDF.
        if (!waitForIdle())
            qFatal("the print service is busy");
        const QStringList before = pdfFiles();
        click();
        if (!waitForIdle())
            qFatal("the print service did not finish the job");
        QStringList added;
        for (const QString &file : pdfFiles())
            if (!before.contains(file))
                added.append(file);
        if (added.size() != 1)
            qFatal("one print gave %d PDF files", int(added.size()));
        const qint64 pdfBytes = QFileInfo(serviceDir() + QStringLiteral("/pdf/") + Queue + u'/' + added.first()).size();
        floorJob();

        std::vector<double> prints;
        std::vector<double> floor;
        std::vector<double> blankJobs;
        std::vector<double> drawings;
        for (int i = 0; i < Jobs; ++i) {
            // Floor, click and blank job in turn, the order reversed every
            // other round; the service idle before each.
            for (int step = 0; step < 3; ++step) {
                if (!waitForIdle())
                    qFatal("the print service did not finish the job");
                bench::settle();
                switch (i % 2 == 0 ? step : 2 - step) {
                case 0: floor.push_back(bench::millisecondsOf(floorJob)); break;
                case 1: prints.push_back(bench::millisecondsOf(click)); break;
                default: blankJobs.push_back(bench::millisecondsOf(blankJob)); break;
                }
            }
            if (!waitForIdle())
                qFatal("the print service did not finish the job");
            bench::settle();
            drawings.push_back(bench::millisecondsOf(drawSheet));
        }
        waitForIdle();

        report.add(bench::ratioFigure("printing (click to job accepted)", bench::median(prints),
                                      bench::median(floor), Goal));
        report.add(bench::ratioFigure("printing: job of a blank page", bench::median(blankJobs),
                                      bench::median(floor), 0));
        report.add(bench::ratioFigure("printing: drawing the sheet image", bench::median(drawings),
                                      bench::median(floor), 0));
        bench::Figure pdf;
        pdf.path = "printing: PDF of one sheet";
        pdf.value = bench::mib(double(pdfBytes));
        pdf.floor = "-";
        pdf.ratio = "-";
        pdf.goal = "<= 1 MB";
        pdf.met = pdfBytes > 0 && double(pdfBytes) <= PdfGoalBytes;
        report.add(pdf);
    } catch (const std::exception &failure) {
        std::fprintf(stderr, "bench_printing: %s\n", failure.what());
        return 2;
    }
    return report.exitStatus();
}
