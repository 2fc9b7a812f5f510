/*
 * Helpers for tests that print through a private CUPS service whose folder comes from
 * PELVARIN_PRINT_SERVICE. usePrintService must load the service's environment before any request;
 * service() drives its control script and run() calls other tools. Jobs are read back from the PDF
 * files each queue writes under pdf/<queue>. newPdfFiles lists those added once lpstat shows no
 * job, and the pdf functions parse or render them with pdfinfo, pdftoppm and pdfimages. The image
 * helpers compare a page with the expected sheet by mean grey over blocks.
 */
#include "support/PrintService.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace testing {

const QString DefaultQueue = QStringLiteral("PelvarinPDF");
const QString OtherQueue = QStringLiteral("PelvarinPDF2");
const QString OfficeQueue = QStringLiteral("PelvarinOffice");
const QString SkewedQueue = QStringLiteral("PelvarinSkewed");
const QString LetterQueue = QStringLiteral("PelvarinLetter");
const QString RasterQueue = QStringLiteral("PelvarinPCL");

QString serviceDir() { return qEnvironmentVariable("PELVARIN_PRINT_SERVICE"); }

bool printServiceStarted()
{
    // Emptiness is checked first: an empty folder would make the path /env at the root of the file
    // system.
    return !serviceDir().isEmpty() && QFile::exists(serviceDir() + QStringLiteral("/env"));
}

bool usePrintService(const QTemporaryDir &home)
{
    QFile environment(serviceDir() + QStringLiteral("/env"));
    if (serviceDir().isEmpty() || !environment.open(QIODevice::ReadOnly))
        return false;
    // The service's environment (its socket in CUPS_SERVER) holds before the
    // first request to it.
    for (const QByteArray &line : environment.readAll().split('\n')) {
        // Each NAME=VALUE line is set in this process; the value keeps everything after the first
        // '=', so A=b=c sets A to b=c, and a line without a name is skipped.
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            qputenv(line.left(equals).constData(), line.mid(equals + 1));
    }
    if (qEnvironmentVariable("CUPS_SERVER").isEmpty() || !home.isValid())
        return false;
    // The print service's client reads the user's default printer from the
    // home folder and from these variables: none of them may interfere.
    qputenv("HOME", home.path().toLocal8Bit());
    qunsetenv("PRINTER");
    qunsetenv("LPDEST");
    return service({QStringLiteral("queues"), QStringLiteral("default")});
}

bool service(const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The script gets the subcommand, then the service folder, then the other arguments: {queues,
    // default} runs print-service queues <folder> default. arguments must not be empty.
    process.start(QStringLiteral(PELVARIN_SOURCE_DIR "/scripts/print-service"),
                  QStringList{arguments.first(), serviceDir()} + arguments.mid(1));
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LC_ALL overrides the other locale variables, so the output that the patterns below match
    // stays untranslated.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // Failure and a run with no output both give an empty string.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

bool succeeds(const QString &program, const QStringList &arguments)
{
    // The program writes to the test's own output; execute gives -2 when it cannot start and -1 on
    // a crash, so only 0 counts.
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

QStringList newPdfFiles(const QString &queue, const QStringList &before)
{
    // Its result is ignored, so the files written so far are returned either way; before holds
    // bare names as pdfFiles gives them, the result full paths.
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
    // A missing Pages: line or a failed run leaves the capture empty, which toInt turns into 0.
    return QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
        .match(text)
        .captured(1)
        .toInt();
}

QSizeF pdfPageSize(const QString &file)
{
    const QString text = run(QStringLiteral("pdfinfo"), {file});
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("^Page size:\\s+([\\d.]+) x ([\\d.]+) pts"), QRegularExpression::MultilineOption)
            .match(text);
    // E.g. a line "Page size: 595.276 x 841.89 pts" gives 595.276 by 841.89; only the first such
    // line is matched, and no match gives 0 by 0.
    return QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());
}

QImage pdfRaster(const QString &file, int dotsPerInch)
{
    const QString prefix = QDir(serviceDir()).filePath(QStringLiteral("raster"));
    // -singlefile renders only the first page into prefix.png without a page number; removing the
    // file after loading keeps a later failed run from reading this one's image.
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dotsPerInch), QStringLiteral("-png"),
                                     QStringLiteral("-singlefile"), file, prefix});
    QImage image(prefix + QStringLiteral(".png"));
    QFile::remove(prefix + QStringLiteral(".png"));
    return image.convertToFormat(QImage::Format_Grayscale8);
}

QList<QImage> pdfImages(const QString &file)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        return {};
    run(QStringLiteral("pdfimages"), {QStringLiteral("-png"), file, folder.filePath(QStringLiteral("image"))});
    QList<QImage> images;
    for (const QString &name : QDir(folder.path()).entryList({QStringLiteral("image-*.png")}, QDir::Files, QDir::Name))
        images.append(QImage(folder.filePath(name)));
    return images;
}

QImage uprightPage(const QImage &paper)
{
    // A portrait raster is turned 90 degrees clockwise; square and landscape ones are returned as
    // they are.
    return paper.width() < paper.height() ? paper.transformed(QTransform().rotate(90)) : paper;
}

QSize fittedOnPage(const QSize &sheet, const QSize &area)
{
    const double w = sheet.width();
    const double h = sheet.height();
    const double W = area.width();
    const double H = area.height();
    // Keeps the sheet's aspect ratio: full height if the width at that height fits, else full
    // width. E.g. sheet 800×600 in area 1000×1000: 800*1000/600 = 1333 is not below 1000, so 1000
    // by round(600*1000/800) = 750.
    return w * H / h < W ? QSize(qRound(w * H / h), area.height()) : QSize(area.width(), qRound(h * W / w));
}

int blockDifference(const QImage &a, const QImage &b, const QRect &area, int block)
{
    const QImage ga = a.convertToFormat(QImage::Format_Grayscale8);
    const QImage gb = b.convertToFormat(QImage::Format_Grayscale8);
    // Blocks start at the top-left of the common rectangle; a strip narrower than block at the
    // right or bottom is left out, e.g. 100 pixels wide with block 12 gives 8 blocks covering 96.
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
            // Signed differences are summed, so lighter and darker pixels within one block cancel;
            // the absolute sum over the block's pixels, truncated, is its mean grey difference,
            // e.g. -150 over 144 pixels gives 1.
            worst = qMax(worst, qAbs(sum) / (block * block));
        }
    }
    return worst;
}

int differenceFromSheet(const QImage &page, const QImage &sheet, QRect area)
{
    if (area.isNull())
        area = page.rect();
    const QSize fitted = fittedOnPage(sheet.size(), area.size());
    const QImage expected = sheet.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage printed = page.copy(QRect(area.topLeft(), fitted));
    return blockDifference(printed, expected, QRect(QPoint(0, 0), fitted), Block);
}

int darkestOutside(const QImage &page, const QRect &inside, int border)
{
    const QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
    // Each pixel's darkness is 255 minus its grey. E.g. inside (10,10) 100×50 with border 2 spares
    // x 8 to 111 and y 8 to 61.
    const QRect spared = inside.adjusted(-border, -border, border, border);
    int darkest = 0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            if (!spared.contains(x, y))
                darkest = qMax(darkest, 255 - int(line[x]));
    }
    return darkest;
}

void clickLater(QWidget *dialog, const char *name)
{
    auto *button = dialog->findChild<QAbstractButton *>(QString::fromLatin1(name));
    // QVERIFY2 returns from this function on failure, so nothing is clicked; the calling test goes
    // on unless it checks for the failure.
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

QComboBox *optionOffering(QWidget *dialog, const QString &choice)
{
    for (QComboBox *combo : dialog->findChildren<QComboBox *>())
        if (combo->findText(choice) >= 0)
            return combo;
    return nullptr;
}

} // namespace testing
