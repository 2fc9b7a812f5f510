// pelvarin05-prep: the preparation window, where teachers make kinds of
// their own goods (without options); checks a data folder before a lesson
// (--check) and mends what is safe and mechanical (--fix).

#include "ApplicationIcon.h"
#include "prep/DataCheck.h"
#include "prep/DataFixes.h"
#include "prep/PrepWindow.h"
#include "toolkit/ApplicationSetup.h"
#include "toolkit/ApplicationTitle.h"
#include "toolkit/Console.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <clocale>

#include <getopt.h>

namespace {

using toolkit::byLocale;
using toolkit::writeLine;

// Used as the prefix of error messages and in the version line.
const QString Program = QStringLiteral("pelvarin05-prep");

// The codes the help text lists; Usage is also returned when the folder does not exist.
enum ExitCode { NoProblem = 0, Problems = 1, Usage = 2 };

struct Options {
    bool check = false;
    bool fix = false;
    bool help = false;
    bool version = false;
    QString folder;
    QString usageError;
};

Options parseOptions(int argc, char **argv)
{
    // Values from 256 up cannot collide with any character getopt_long returns, such as '?' for an
    // unknown option.
    enum LongOnly { Check = 256, Fix, Help, Version };
    static const option longOptions[] = {
        {"check", no_argument, nullptr, Check},
        {"fix", no_argument, nullptr, Fix},
        {"help", no_argument, nullptr, Help},
        {"version", no_argument, nullptr, Version},
        {nullptr, 0, nullptr, 0},
    };
    Options options;
    // getopt's own error messages are silenced, so only the localized message below is printed.
    opterr = 0;
    int option;
    // Parsing stops at the first usage error, so only that one is reported.
    while (options.usageError.isEmpty()
           && (option = getopt_long(argc, argv, "", longOptions, nullptr)) != -1) {
        switch (option) {
        case Check: options.check = true; break;
        case Fix: options.fix = true; break;
        case Help: options.help = true; break;
        case Version: options.version = true; break;
        default:
            // argv[optind - 1] is the word getopt_long just consumed, which names the unknown
            // option.
            options.usageError =
                byLocale(QStringLiteral("知らないオプション %1"), QStringLiteral("unknown option %1"))
                    .arg(QString::fromLocal8Bit(argv[optind - 1]));
        }
    }
    // With help or version the remaining arguments are not looked at, so extra ones are not an
    // error then.
    if (!options.usageError.isEmpty() || options.help || options.version)
        return options;
    // At most one folder is taken: "prep a b" gives "unexpected argument b".
    if (optind < argc)
        options.folder = QString::fromLocal8Bit(argv[optind++]);
    if (optind < argc)
        options.usageError =
            byLocale(QStringLiteral("余分な引数 %1"), QStringLiteral("unexpected argument %1"))
                .arg(QString::fromLocal8Bit(argv[optind]));
    return options;
}

QString helpText()
{
    // The Japanese or English text is chosen by the locale.
    return byLocale(QStringLiteral(
                        R"(使い方: pelvarin05-prep [フォルダー]
        pelvarin05-prep --check [フォルダー]
        pelvarin05-prep --fix [フォルダー]
オプションなしでは、準備のウィンドウを開きます。種類と品物（絵・名前・値段）を
作って変え、シートの見本を見て、保存します。
--check と --fix は、データフォルダー「買う物」を、ペルバリンのウィンドウが読むのと
同じ決まりで読み、授業の前に困ることをすべて、1 行に 1 つずつ、ファイルと行の番号を
付けて示します。

  --check    調べて示すだけで、何も変えない
  --fix      調べたあと、安全に直せるものを、何をするか示してから直す:
             LF だけの行の終わりを CR LF に、ほかの形式の絵を 24 ビットの
             Windows ビットマップに (元のファイルは残します)
  --help     この説明を出して終わる
  --version  版を出して終わる

フォルダーは「買う物」を入れたフォルダーです。既定はメニューのペルバリンが使う
フォルダー (~/.local/share/pelvarin05 に「買う物」があればそこ、なければ見本
データ) です。
終了コード: 0 問題なし、1 問題あり (--fix では直したあとに残った問題)、
2 使い方の誤り。
)"),
                    QStringLiteral(
                        R"(Usage: pelvarin05-prep [FOLDER]
       pelvarin05-prep --check [FOLDER]
       pelvarin05-prep --fix [FOLDER]
Without options, opens the preparation window, where kinds and their goods
(picture, name, price) are made and changed, a sample sheet is shown, and the
data folder is saved.
--check and --fix read the data folder "買う物" by the rules the Pelvarin window
reads it by and list every problem a lesson would run into, one a line, with its
file and line number.

  --check    check and list; change nothing
  --fix      check, then say what is safe and mechanical to mend and do it:
             lines ending in a line feed alone end in CR LF, and pictures in
             another format become 24-bit Windows bitmaps (originals kept)
  --help     show this help and exit
  --version  show the version and exit

FOLDER is the folder that holds "買う物"; by default the one the menu's
Pelvarin uses (~/.local/share/pelvarin05 when it holds "買う物", otherwise the
sample data).
Exit status: 0 no problem, 1 problems (with --fix: problems left after the
fixes), 2 usage error.
)"));
}

// The folder to check: a relative one is taken from the folder the program
// was called in, which the installed launcher passes when it enters the data
// folder's parent; none is the current directory, where the launcher put the
// program. A path to the data folder 買う物 itself stands for its parent.
QString folderToCheck(const QString &given)
{
    // No folder given means the current directory.
    QString folder = given.isEmpty() ? QDir::currentPath() : given;
    const QByteArray caller = qgetenv("PELVARIN05_CALLER_DIR");
    // Only a relative path is joined to the caller's directory; an absolute one is used as given.
    if (QFileInfo(folder).isRelative() && !caller.isEmpty())
        folder = QDir(QFile::decodeName(caller)).absoluteFilePath(folder);
    folder = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QString dataFolder = QStringLiteral("買う物");
    // A folder named 買う物 that holds no 買う物 of its own is taken as the data folder, so its parent
    // is returned; for example /x/買う物 gives /x.
    if (QFileInfo(folder).fileName() == dataFolder
        && !QFileInfo(folder + QLatin1Char('/') + dataFolder).exists())
        folder = QFileInfo(folder).path();
    return folder;
}

void listProblems(const std::vector<prep::Problem> &problems)
{
    for (const prep::Problem &problem : problems) {
        QString place = problem.file;
        // The line number is added only when positive, giving "file:3: message"; a problem with no
        // file prints its message alone.
        if (problem.line > 0)
            place += QStringLiteral(":%1").arg(problem.line);
        writeLine(stdout, place.isEmpty() ? problem.message : place + QStringLiteral(": ") + problem.message);
    }
}

int summary(const std::vector<prep::Problem> &problems)
{
    // Returns the exit code as well; only the English text has separate singular and plural forms.
    if (problems.empty()) {
        writeLine(stdout,
                  byLocale(QStringLiteral("問題はありません。"), QStringLiteral("No problems found.")));
        return NoProblem;
    }
    writeLine(stdout,
              byLocale(QStringLiteral("問題が %1 件あります。"),
                       problems.size() == 1 ? QStringLiteral("%1 problem found.")
                                            : QStringLiteral("%1 problems found."))
                  .arg(problems.size()));
    return Problems;
}

int run(const Options &options)
{
    // The messages of the check and fixes follow the same locale test as the program's other
    // texts.
    const prep::Language language =
        toolkit::japaneseMessages() ? prep::Language::Japanese : prep::Language::English;
    const QString folder = folderToCheck(options.folder);
    // A folder that does not exist ends with exit code 2 before any check.
    if (!QFileInfo(folder).isDir()) {
        writeLine(stderr,
                  QStringLiteral("%1: ").arg(Program)
                      + byLocale(QStringLiteral("フォルダー %1 がありません"),
                                 QStringLiteral("there is no folder %1"))
                            .arg(folder));
        return Usage;
    }
    writeLine(stdout, byLocale(QStringLiteral("%1 を調べます。"), QStringLiteral("Checking %1")).arg(folder));
    std::vector<prep::Problem> problems = prep::checkDataFolder(folder, language);
    listProblems(problems);
    // --check returns after one pass; only --fix goes on to the rounds below.
    if (!options.fix)
        return summary(problems);

    // Mending line ends brings further rows, and their pictures, to light:
    // their fixes follow in the next round. A fix is tried once.
    QSet<QString> tried;
    while (true) {
        std::vector<prep::Problem> fixes;
        // Only fixes whose target has not been tried are taken, so each round can apply only fixes
        // new since the last one.
        for (const prep::Problem &fix : prep::distinctFixes(problems)) {
            if (!tried.contains(fix.fixTarget))
                fixes.push_back(fix);
        }
        if (fixes.empty())
            break;
        // Every fix of the round is described before any of them is applied.
        writeLine(stdout, byLocale(QStringLiteral("次のように直します:"), QStringLiteral("Mending:")));
        for (const prep::Problem &fix : fixes)
            writeLine(stdout, QStringLiteral("  ") + prep::fixDescription(folder, fix, language));
        for (const prep::Problem &fix : fixes) {
            // The target is recorded before the attempt, so a fix that fails is not tried again
            // either.
            tried.insert(fix.fixTarget);
            const prep::FixOutcome outcome = prep::applyFix(folder, fix, language);
            // A failed fix is reported and the round goes on with the rest.
            if (!outcome.done)
                writeLine(stdout,
                          byLocale(QStringLiteral("  %1 を直せませんでした: %2"),
                                   QStringLiteral("  %1 was not mended: %2"))
                              .arg(fix.fixTarget, outcome.reason));
        }
        writeLine(stdout,
                  byLocale(QStringLiteral("直したあとでもう一度調べます。"),
                           QStringLiteral("Checking again after mending.")));
        // Replacing problems with a fresh check makes the final summary, and its exit code,
        // describe the folder after the last fixes.
        problems = prep::checkDataFolder(folder, language);
        listProblems(problems);
    }
    // An empty set means the first check offered no fix at all, though problems remain.
    if (tried.isEmpty() && !problems.empty())
        writeLine(stdout,
                  byLocale(QStringLiteral("自動で直せる問題はありません。"),
                           QStringLiteral("Nothing can be mended mechanically.")));
    return summary(problems);
}

// The preparation window, on the folder given or else the one the menu's
// window program uses.
int runWindow(char **argv, const QString &given)
{
    // Qt's own options (-platform, -style) are Qt's; the folder was taken.
    int qtArgc = 1;
    // Qt keeps a reference to the argument count, so qtArgc is declared in the scope that runs
    // exec.
    QApplication application(qtArgc, argv);
    toolkit::prepareApplication(application);
    const QString caption = QStringLiteral("ペルバリン 準備");
    toolkit::setApplicationTitle(caption);
    QApplication::setWindowIcon(applicationIcon());
    // The window's desktop file id is the program's id with "-prep" added.
    QApplication::setDesktopFileName(QString::fromUtf16(DesktopEntryId) + QStringLiteral("-prep"));
    prep::PrepWindow window;
    window.show();
    // A given folder is resolved by the same rules as for --check; with none the window picks its
    // start folder.
    if (given.isEmpty())
        window.openStartFolder();
    else
        window.openFolder(folderToCheck(given));
    // Returns the window's event-loop result as the exit code.
    return application.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    // Takes the C library's locale from the environment before any argument is read or message
    // written.
    std::setlocale(LC_ALL, "");
    const Options options = parseOptions(argc, argv);
    // A usage error goes to standard error with a pointer to --help and ends with exit code 2.
    if (!options.usageError.isEmpty()) {
        writeLine(stderr,
                  QStringLiteral("%1: %2 ").arg(Program, options.usageError)
                      + byLocale(QStringLiteral("(詳しくは %1 --help)"), QStringLiteral("(see %1 --help)"))
                            .arg(Program));
        return Usage;
    }
    // Help is tested before version, so with both only the help is shown.
    if (options.help) {
        writeLine(stdout, helpText());
        return NoProblem;
    }
    if (options.version) {
        writeLine(stdout, QStringLiteral("%1 %2").arg(Program, QStringLiteral(PELVARIN_VERSION)));
        return NoProblem;
    }
    // Without --check or --fix the window opens; with both, run applies the fixes, since it tests
    // only fix.
    if (!options.check && !options.fix)
        return runWindow(argv, options.folder);
    // The image readers are Qt's plug-ins, which the application object finds.
    int qtArgc = 1;
    QCoreApplication application(qtArgc, argv);
    // The check runs without an event loop; run's result is the exit code.
    return run(options);
}
