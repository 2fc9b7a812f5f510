// pelvarin05-sheets: makes a class set of worksheets, each the window's own
// sheet for its seed, followed by their answer keys, as one PDF file or one
// print job. Runs off the screen; nothing opens a window or a box.

#include "common/Messages.h"
#include "generation/Clock.h"
#include "sheets/DataFolder.h"
#include "sheets/SetMaker.h"
#include "sheets/SheetDocument.h"
#include "sheets/SheetOptions.h"
#include "toolkit/ApplicationSetup.h"
#include "toolkit/Console.h"
#include "toolkit/SheetFont.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <clocale>
#include <csignal>
#include <cstdio>

#include <unistd.h>

namespace {

using namespace sheets;
using toolkit::byLocale;
using toolkit::writeLine;

const QString Program = QStringLiteral("pelvarin05-sheets");

enum ExitCode { Success = 0, Failed = 1, Usage = 2 };

// The signal that asked the program to stop (an interrupt from the terminal,
// a termination, a hang-up), 0 while none has.
volatile std::sig_atomic_t stopSignal = 0;

extern "C" void noteStop(int signal) { stopSignal = signal; }

// From now on, a signal that asks the program to stop ends the set after the
// page being made instead of killing the program beside its temporary file.
void stopBetweenPages()
{
    struct sigaction action {};
    action.sa_handler = noteStop;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

// Cancels the set, says so, and ends the program by the signal that stopped
// it, as it would have ended without stopping between pages.
[[noreturn]] void stopNow(SetMaker &maker, int signal)
{
    maker.cancel();
    writeLine(stderr, QStringLiteral("%1: %2").arg(Program, byLocale(QStringLiteral("中止しました。何も書いていません"),
                                                                      QStringLiteral("stopped; nothing was written"))));
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    std::_Exit(128 + signal);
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
    // Ends the line of the count before another line is written.
    void interrupt(int done)
    {
        if (m_shown && done > 0 && done < m_total)
            std::fputc('\n', stderr);
    }

private:
    int m_total;
    bool m_shown;
};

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

int listKinds()
{
    const DataFolder data = DataFolder::open(QDir::currentPath());
    for (const QString &kind : dataKinds(data.base()))
        writeLine(stdout, kind);
    return Success;
}

int run(const SheetOptions &options)
{
    // Sheets no one could read are not made.
    if (!toolkit::sheetTypeface().japanese)
        throw SheetFailure::fromWindow(common::messages::NoJapaneseFont, QString());
    SetRequest request;
    request.kind = options.kind;
    request.lower = options.lower;
    request.upper = options.upper;
    request.count = options.count;
    // The seed as the window takes it, before the clock is set to any sheet's.
    request.seed = options.seed ? *options.seed : generation::millisecondsSinceMidnightUtc();
    request.answers = options.answers;
    request.paper = options.paper;
    const SetDestination destination = !options.output.isEmpty() ? SetDestination::file(outputPath(options.output))
                                                                 : SetDestination::printer(options.printer);

    SetMaker maker(request, destination, QDir::currentPath());
    Progress progress(maker.pageCount());
    std::size_t warned = 0;
    while (maker.pagesMade() < maker.pageCount()) {
        if (stopSignal) {
            progress.interrupt(maker.pagesMade());
            stopNow(maker, stopSignal);
        }
        maker.addPage();
        const std::vector<SetWarning> &warnings = maker.warnings().all();
        if (warned < warnings.size())
            progress.interrupt(maker.pagesMade());
        for (; warned < warnings.size(); ++warned)
            writeLine(stderr, QStringLiteral("%1: %2").arg(Program, warnings[warned].text()));
        progress.step(maker.pagesMade());
    }
    if (stopSignal)
        stopNow(maker, stopSignal);
    const SetSummary summary = maker.finish();
    writeLine(stderr, QStringLiteral("%1: %2").arg(Program, summary.text()));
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

    stopBetweenPages();
    try {
        return options.listKinds ? listKinds() : run(options);
    } catch (const SheetFailure &failure) {
        writeLine(stderr, failure.file().isEmpty()
                              ? QStringLiteral("%1: %2").arg(Program, failure.message())
                              : QStringLiteral("%1: %2: %3").arg(Program, failure.file(), failure.message()));
        if (!failure.detail().isEmpty())
            writeLine(stderr, QStringLiteral("%1: %2").arg(Program, failure.detail()));
        return Failed;
    }
}
