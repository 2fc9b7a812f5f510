// pelvarin05-sheets: makes a class set of worksheets, each the window's own
// sheet for its seed, followed by their answer keys, as one PDF file or one
// print job. Runs off the screen; nothing opens a window or a box.

#include "common/Failure.h"
#include "common/IoErrorMessages.h"
#include "common/Messages.h"
#include "generation/Clock.h"
#include "sheets/PrintSubmit.h"
#include "sheets/SheetDocument.h"
#include "sheets/SheetMaker.h"
#include "sheets/SheetOptions.h"
#include "sheets/SheetSeeds.h"
#include "toolkit/ApplicationSetup.h"
#include "toolkit/Console.h"
#include "toolkit/Cp932.h"
#include "toolkit/Dialogs.h"
#include "toolkit/PrinterObject.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryFile>

#include <clocale>
#include <cstdio>

#include <unistd.h>

namespace {

using namespace sheets;
using toolkit::byLocale;
using toolkit::writeLine;

const QString Program = QStringLiteral("pelvarin05-sheets");
// The title of the document and of the print job: the window's caption.
const QString Title = QStringLiteral("ペルバリン");

enum ExitCode { Success = 0, Failed = 1, Usage = 2 };

// The line in the band of a page.
QString pageLine(int number, int count, const QString &kind, std::uint32_t seed, bool key)
{
    QString line = QStringLiteral("No. %1/%2   %3   seed %4").arg(number).arg(count).arg(kind).arg(seed);
    if (key)
        line += QStringLiteral("   答え");
    return line;
}

// "i/N" on standard error while it is a terminal.
class Progress {
public:
    explicit Progress(int total) : m_total(total), m_shown(total > 1 && ::isatty(STDERR_FILENO)) {}
    void step(int done)
    {
        if (!m_shown)
            return;
        std::fprintf(stderr, "\r%d/%d", done, m_total);
        if (done == m_total)
            std::fputc('\n', stderr);
        std::fflush(stderr);
    }

private:
    int m_total;
    bool m_shown;
};

// Makes every page of the set into the document: the sheets, then their keys,
// each key made again from its seed.
void makePages(SheetMaker &maker, SheetDocument &document, const SheetOptions &options, std::uint32_t setSeed)
{
    const int keys = options.answers ? options.count : 0;
    Progress progress(options.count + keys);
    QSet<QPair<QString, QString>> named;
    auto failWriting = [] { throw SheetFailure(common::ioErrorMessage(1117), QString()); };
    for (int i = 0; i < options.count; ++i) {
        const std::uint32_t seed = sheetSeed(setSeed, std::uint64_t(i));
        if (!document.addPage(maker.sheet(seed), pageLine(i + 1, options.count, options.kind, seed, false)))
            failWriting();
        progress.step(i + 1);
    }
    for (int i = 0; i < keys; ++i) {
        const std::uint32_t seed = sheetSeed(setSeed, std::uint64_t(i));
        QImage key = maker.sheet(seed);
        std::vector<UncountedPrice> uncounted;
        maker.writeAnswers(key, uncounted);
        for (const UncountedPrice &item : uncounted) {
            if (named.contains({item.item, item.price}))
                continue;
            named.insert({item.item, item.price});
            writeLine(stderr, byLocale(QStringLiteral("%1: %2: %3: 値段「%4」は数ではないので、合計を「?」にします"),
                                       QStringLiteral("%1: %2: %3: the price \"%4\" is no number; the total shows \"?\""))
                                  .arg(Program, options.kind, item.item, item.price));
        }
        if (!document.addPage(key, pageLine(i + 1, options.count, options.kind, seed, true)))
            failWriting();
        progress.step(options.count + i + 1);
    }
    if (!document.finish())
        failWriting();
}

// The queue to print on, checked before anything is made.
QString printQueue(const SheetOptions &options)
{
    if (!options.printer.isEmpty()) {
        if (QPrinterInfo::printerInfo(options.printer).isNull())
            throw SheetFailure(common::messages::InvalidPrinter, options.printer);
        return options.printer;
    }
    toolkit::PrinterObject printer;
    try {
        printer.selectPrinterIfNone();
    } catch (const Failure &failure) {
        throw SheetFailure(failure.message(), QString());
    }
    return printer.printerName();
}

// The output file's path: a relative one is taken from the folder the program
// was called in, which the installed launcher passes when it enters the data
// folder.
QString outputPath(const QString &given)
{
    const QByteArray caller = qgetenv("PELVARIN05_CALLER_DIR");
    if (QFileInfo(given).isRelative() && !caller.isEmpty())
        return QDir(QFile::decodeName(caller)).absoluteFilePath(given);
    return QFileInfo(given).absoluteFilePath();
}

int run(const SheetOptions &options)
{
    // Sheets no one could read are not made.
    if (!toolkit::sheetTypeface().japanese)
        throw SheetFailure(common::messages::NoJapaneseFont, QString());
    // The seed as the window takes it, before the clock is set to any sheet's.
    const std::uint32_t setSeed = options.seed ? *options.seed : generation::millisecondsSinceMidnightUtc();
    QString queue;
    QPageSize paper = options.paper.value_or(QPageSize(QPageSize::A4));
    if (options.output.isEmpty()) {
        queue = printQueue(options);
        const QPageSize own = QPrinterInfo::printerInfo(queue).defaultPageSize();
        if (!options.paper && own.isValid())
            paper = own;
    }

    SheetMaker maker(options.kind, options.lower, options.upper);
    if (!options.output.isEmpty()) {
        // Written beside the file and put in its place only when complete.
        const QString path = outputPath(options.output);
        QSaveFile file(path);
        // As the window's own files: a folder that is not there is code 3.
        if (!file.open(QIODevice::WriteOnly))
            throw SheetFailure(common::ioErrorMessage(QFileInfo(path).absoluteDir().exists() ? 5 : 3), path);
        {
            SheetDocument document(&file, paper, Title);
            makePages(maker, document, options, setSeed);
        }
        if (!file.commit())
            throw SheetFailure(common::ioErrorMessage(1117), path);
        return Success;
    }

    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/pelvarin05-sheets-XXXXXX.pdf"));
    if (!file.open())
        throw SheetFailure(common::ioErrorMessage(5), file.fileTemplate());
    {
        SheetDocument document(&file, paper, Title);
        makePages(maker, document, options, setSeed);
    }
    if (!file.flush())
        throw SheetFailure(common::ioErrorMessage(1117), file.fileName());
    try {
        submitPrintJob(queue, file.fileName(), Title);
    } catch (const Failure &failure) {
        throw SheetFailure(failure.message(), queue);
    }
    return Success;
}

} // namespace

int main(int argc, char *argv[])
{
    std::setlocale(LC_ALL, "");
    const ParsedOptions parsed = parseOptions(argc, argv);
    if (!parsed.usageError.isEmpty()) {
        writeLine(stderr, QStringLiteral("%1: %2 ").arg(Program, parsed.usageError)
                              + byLocale(QStringLiteral("(詳しくは %1 --help)"), QStringLiteral("(see %1 --help)")).arg(Program));
        return Usage;
    }
    const SheetOptions &options = parsed.options;
    if (options.help) {
        writeLine(stdout, helpText());
        return Success;
    }
    if (options.version) {
        writeLine(stdout, QStringLiteral("%1 %2").arg(Program, QStringLiteral(PELVARIN_VERSION)));
        return Success;
    }

    // Off the screen at the layout's 96 dots per inch, whatever the session.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's own notes about the session (no runtime folder, fonts) are not the
    // program's messages; only critical ones go out.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            writeLine(stderr, text);
    });
    qunsetenv("QT_FONT_DPI");
    toolkit::prepareProcess();
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    toolkit::prepareApplication(application);
    keepPageMemory();

    try {
        return run(options);
    } catch (const SheetFailure &failure) {
        const QString message = toolkit::fromCp932(toolkit::withClosingPeriod(failure.message()));
        writeLine(stderr, failure.file().isEmpty() ? QStringLiteral("%1: %2").arg(Program, message)
                                                   : QStringLiteral("%1: %2: %3").arg(Program, failure.file(), message));
        return Failed;
    }
}
