// The data folder check and its fixes: a folder with one of each problem,
// the sample data, the fixes on real files, the name rules, where catalogue
// rows stand in their files, and the README's own recipe for a kind of one's
// own, run as written through a launcher made like the installed one.

#include "catalogue/CatalogueLoad.h"
#include "catalogue/KindList.h"
#include "common/DataPaths.h"
#include "prep/CatalogueRows.h"
#include "prep/DataCheck.h"
#include "prep/DataFixes.h"
#include "prep/NameRules.h"
#include "support/TestText.h"
#include "toolkit/Cp932.h"
#include "toolkit/HostFiles.h"
#include "toolkit/PictureLoader.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <map>

using namespace Qt::StringLiterals;
using prep::Language;
using prep::NameFault;
using prep::Problem;
using prep::ProblemKind;

// Let ProblemKind and std::optional<NameFault> be QFETCH column types in the data-driven tests
// below.
Q_DECLARE_METATYPE(ProblemKind)
Q_DECLARE_METATYPE(std::optional<NameFault>)

namespace {

using testing::sjBytes;
using testing::writeFile;

// Encodes at the writer's default quality; a failed write stops the run, so no test works on empty
// bytes.
QByteArray picture(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image))
        qFatal("cannot make a test picture");
    return bytes;
}

// A picture of the size with a pattern that tells its pixels apart.
QImage patterned(int width, int height, bool transparentCorner = false)
{
    // The colours come from x * 7, y * 11 and x + y modulo 256, so neighbouring pixels differ and
    // any shift or flip fails a comparison; for example, pixel (2, 3) is (14, 33, 5). With
    // transparentCorner, the top-left quarter is fully clear, such as 45 by 35 pixels of a 90 by
    // 70 picture; only the ARGB32 format keeps that alpha.
    QImage image(width, height, transparentCorner ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba(x * 7 % 256, y * 11 % 256, (x + y) % 256, 255));
    if (transparentCorner)
        for (int y = 0; y < height / 2; ++y)
            for (int x = 0; x < width / 2; ++x)
                image.setPixel(x, y, qRgba(0, 0, 0, 0));
    return image;
}

QByteArray bitmap(int width, int height) { return picture(patterned(width, height), "bmp"); }

// A code page 932 text file of lines, each ended by CR LF.
QByteArray crlfLines(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += sjBytes(line) + "\r\n";
    return bytes;
}

struct Run {
    // Stays -1 when the program did not end normally in time, so an exit-code comparison fails
    // plainly.
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs a program with the language's messages (UTF-8 either way) in the
// current directory, with the environment given on top of this process's.
Run runProgram(const QString &program, const QStringList &arguments, Language language = Language::English,
               const QProcessEnvironment &extra = QProcessEnvironment())
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LC_ALL and LC_MESSAGES override LANG for the message language, so they are removed and LANG
    // alone chooses it. C.UTF-8 keeps the English output in UTF-8, like the Japanese.
    environment.insert(u"LANG"_s, language == Language::Japanese ? u"ja_JP.UTF-8"_s : u"C.UTF-8"_s);
    environment.remove(u"LC_ALL"_s);
    environment.remove(u"LC_MESSAGES"_s);
    // The extra environment is applied last, so its values override this process's.
    for (const QString &name : extra.keys())
        environment.insert(name, extra.value(name));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Run run;
    // After a timeout or crash, the program is killed and only its standard error is kept, for the
    // failure message.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished(5000);
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

Run runPrep(const QStringList &arguments, Language language = Language::English)
{
    return runProgram(QStringLiteral(PELVARIN_PREP_PROGRAM), arguments, language);
}

QString describe(const std::vector<Problem> &problems)
{
    QStringList lines;
    for (const Problem &p : problems)
        lines << u"%1:%2: [%3] %4"_s.arg(p.file).arg(p.line).arg(int(p.kind)).arg(p.message);
    return lines.join(u'\n');
}

// Every file under a folder by its path from there, with its bytes' digest.
std::map<QString, QByteArray> fileDigests(const QString &folder)
{
    std::map<QString, QByteArray> digests;
    // Hidden files and sub-folders are included, so any file left behind or changed anywhere below
    // shows up.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read a test file");
        digests[path.mid(folder.size() + 1)] =
            QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }
    return digests;
}

// A catalogue's rows as the window's catalogue load reads the file, relative
// to the current directory: name and price of each.
QStringList loadedRows(const QString &kind)
{
    // The file goes through the same host file, byte source and loader the window uses, so the
    // rows are exactly as the window would load them.
    catalogue::CatalogueTable table;
    // cataloguePath takes the kind in code page 932, so the kind is converted first.
    toolkit::HostFile file = toolkit::HostFile::openForReading(common::cataloguePath(toolkit::toCp932(kind)));
    toolkit::HostFileSource source(file);
    catalogue::loadCatalogueLines(source, table);
    file.close();
    QStringList rows;
    for (int r = 0; r < table.RowCount(); ++r)
        rows << toolkit::fromCp932(table.Cells(0, r)) + u',' + toolkit::fromCp932(table.Cells(1, r));
    return rows;
}

QImage loadedPicture(const QString &kind, const QString &item)
{
    // The picture is loaded through the sheet's own loader, from the path made of the kind and
    // item in code page 932.
    return toolkit::loadPicture(common::picturePath(toolkit::toCp932(kind), toolkit::toCp932(item)));
}

// The fenced "sh" blocks of one language's part of the README's section on
// making a kind of one's own, each without the indentation of its fence,
// joined into one script.
QString recipeFromReadme(const QString &language)
{
    QFile readme(QStringLiteral(PELVARIN_SOURCE_DIR "/README.md"));
    if (!readme.open(QIODevice::ReadOnly))
        return QString();
    const QStringList lines = QString::fromUtf8(readme.readAll()).split(u'\n');
    const QString heading = u"## 自分の種類を作る / Making a kind of your own"_s;
    const QString partStart = language == u"ja"_s ? u"**日本語.**"_s : u"**English.**"_s;
    bool inSection = false;
    bool inPart = false;
    int fence = -1;
    QStringList script;
    for (const QString &line : lines) {
        // Any level-two heading ends the section before it and resets the part, so only blocks
        // under the one heading are taken.
        if (line.startsWith(u"## "_s)) {
            inSection = line == heading;
            inPart = false;
            continue;
        }
        if (!inSection)
            continue;
        // A bold language marker switches parts; the other language's marker turns the part off.
        if (line.startsWith(u"**日本語.**"_s) || line.startsWith(u"**English.**"_s))
            inPart = line.startsWith(partStart);
        if (!inPart)
            continue;
        const QString trimmed = line.trimmed();
        // The column of the opening fence's first backtick becomes the indentation to strip. A
        // closing fence counts only while a fence is open.
        if (fence < 0 && trimmed == u"```sh"_s) {
            fence = int(line.indexOf(u'`'));
        } else if (fence >= 0 && trimmed == u"```"_s) {
            fence = -1;
        } else if (fence >= 0) {
            // At most `fence` leading spaces are removed, so indentation deeper than the fence
            // stays; for example, with the fence at column 3, "     cd x" keeps "  cd x".
            qsizetype indent = 0;
            while (indent < fence && indent < line.size() && line[indent] == u' ')
                ++indent;
            script << line.mid(indent);
        }
    }
    // A trailing newline ends the last command. If no block is found the script is just "\n", and
    // readmeRecipe's check for iconv then fails.
    return script.join(u'\n') + u'\n';
}

} // namespace

class TestPrep : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void craftedFolder();
    void kindsFileAndDataFolder_data();
    void kindsFileAndDataFolder();
    void sampleData();
    void launcherTakesRelativeFolder();
    void usage_data();
    void usage();
    void fixMendsLineEndsAndPictures();
    void failedFixLeavesFile();
    void rowLinesFollowTheLoad_data();
    void rowLinesFollowTheLoad();
    void nameRules_data();
    void nameRules();
    void typedNames();
    void readmeRecipe_data();
    void readmeRecipe();
};

// A folder with one of each problem the check finds in a data folder whose
// kinds file can be read, each once, and rows that are right next to them:
// pictures at the largest sizes that still fit, a picture shared from
// another kind, a kind whose catalogue holds a name with a trail byte 0x5C.
void TestPrep::craftedFolder()
{
    testing::TempCwd cwd;
    writeFile(
        u"買う物/買う物の種類.txt"_s,
        crlfLines({u"いろいろ"_s, QString(), u"..\\そと"_s, u"a/b"_s, u"なし"_s, u"いろいろ"_s, u"えるえふ"_s,
                   u"から"_s, u"よめない"_s, u"ゆーてぃーえふ"_s, u"はこなし"_s, u"くだもの"_s}));
    // The expected list has no entry for rows 1, 11, 14 and 16. Row 9's full-width price and row
    // 16's large price draw nothing; row 14 shares くだもの's picture.
    writeFile(u"買う物/いろいろ.csv"_s,
              crlfLines({u"りんご,100"_s, u"..\\..\\そと,100"_s, u"\"a b\",100"_s, u"りんご,120"_s,
                         u"ない,100"_s, u"よめない,100"_s, u"ぴんぐ,100"_s, u"たかい,100"_s,
                         u"ひろい,１２０"_s, u"ねだん,百"_s, u"ふち,100"_s, u"からえ,100"_s, u"ぬけ,100"_s,
                         u"..\\くだもの\\かき,100"_s, u"ねだんなし"_s, u"ソース,999999999"_s}));
    writeFile(u"買う物/いろいろ/りんご.bmp"_s, bitmap(100, 80));
    // A folder standing under the picture's name makes the picture unreadable rather than missing.
    QVERIFY(QDir().mkpath(u"買う物/いろいろ/よめない.bmp"_s));
    // PNG bytes under a .bmp name, which the check offers to convert to a bitmap.
    writeFile(u"買う物/いろいろ/ぴんぐ.bmp"_s, picture(patterned(40, 30), "png"));
    writeFile(u"買う物/いろいろ/たかい.bmp"_s, bitmap(50, 133));
    writeFile(u"買う物/いろいろ/ひろい.bmp"_s, bitmap(152, 50));
    writeFile(u"買う物/いろいろ/ねだん.bmp"_s, bitmap(60, 60));
    writeFile(u"買う物/いろいろ/ふち.bmp"_s, bitmap(151, 132));
    // A zero-byte picture file.
    writeFile(u"買う物/いろいろ/からえ.bmp"_s, QByteArray());
    writeFile(u"買う物/いろいろ/ぬけ.png"_s, picture(patterned(30, 30), "png"));
    writeFile(u"買う物/いろいろ/ねだんなし.bmp"_s, bitmap(60, 60));
    writeFile(u"買う物/いろいろ/ソース.bmp"_s, bitmap(60, 60));
    // Line feeds alone, which make the two rows load as one.
    writeFile(u"買う物/えるえふ.csv"_s, sjBytes(u"ねこ,100\nいぬ,120\n"));
    writeFile(u"買う物/えるえふ/ねこ.bmp"_s, bitmap(60, 60));
    // Only blank lines, so the catalogue counts as empty.
    writeFile(u"買う物/から.csv"_s, "\r\n  \r\n");
    // A folder in place of the catalogue file.
    QVERIFY(QDir().mkpath(u"買う物/よめない.csv"_s));
    writeFile(u"買う物/ゆーてぃーえふ.csv"_s, u"ねこ,100\r\n"_s.toUtf8());
    // The catalogue has a row but no picture folder beside it.
    writeFile(u"買う物/はこなし.csv"_s, "x,100\r\n");
    writeFile(u"買う物/くだもの.csv"_s, crlfLines({u"かき,100"_s}));
    writeFile(u"買う物/くだもの/かき.bmp"_s, bitmap(60, 60));

    // A line of 0 means the problem concerns the file as a whole.
    struct Expected {
        ProblemKind kind;
        QString file;
        int line;
        QString item;
        prep::FixKind fix = prep::FixKind::None;
    };
    const QString kinds = u"買う物/買う物の種類.txt"_s;
    const QString mixed = u"買う物/いろいろ.csv"_s;
    // The start kind's catalogue comes first, by line, then the kinds file by line, then the other
    // catalogues in the order the kinds file lists them.
    const std::vector<Expected> expected = {
        {ProblemKind::NameLeavesDataFolder, mixed, 2, u"..\\..\\そと"_s},
        {ProblemKind::NameNotFileName, mixed, 3, u"a b"_s},
        {ProblemKind::DuplicateName, mixed, 4, u"りんご"_s},
        {ProblemKind::PictureMissing, mixed, 5, u"ない"_s},
        {ProblemKind::PictureUnreadable, mixed, 6, u"よめない"_s},
        {ProblemKind::PictureNotBitmap, mixed, 7, u"ぴんぐ"_s, prep::FixKind::BitmapFromPicture},
        {ProblemKind::PictureTooTall, mixed, 8, u"たかい"_s},
        {ProblemKind::PictureTooWide, mixed, 9, u"ひろい"_s},
        {ProblemKind::PriceNotCountable, mixed, 10, u"ねだん"_s},
        {ProblemKind::PictureEmpty, mixed, 12, u"からえ"_s},
        {ProblemKind::PictureMissing, mixed, 13, u"ぬけ"_s, prep::FixKind::BitmapFromPicture},
        {ProblemKind::PriceNotCountable, mixed, 15, u"ねだんなし"_s},
        {ProblemKind::EmptyKind, kinds, 2, QString()},
        {ProblemKind::KindLeavesDataFolder, kinds, 3, u"..\\そと"_s},
        {ProblemKind::KindNotFileName, kinds, 4, u"a/b"_s},
        {ProblemKind::CatalogueMissing, kinds, 5, u"なし"_s},
        {ProblemKind::DuplicateKind, kinds, 6, u"いろいろ"_s},
        {ProblemKind::LineFeedsAlone, u"買う物/えるえふ.csv"_s, 1, QString(), prep::FixKind::CrLfLineEnds},
        {ProblemKind::CatalogueEmpty, u"買う物/から.csv"_s, 0, u"から"_s},
        {ProblemKind::CatalogueUnreadable, u"買う物/よめない.csv"_s, 0, u"よめない"_s},
        {ProblemKind::TextInUtf8, u"買う物/ゆーてぃーえふ.csv"_s, 0, u"ゆーてぃーえふ"_s},
        {ProblemKind::PictureFolderMissing, u"買う物/はこなし.csv"_s, 1, u"x"_s},
    };

    const std::vector<Problem> problems = prep::checkDataFolder(cwd.path(), Language::English);
    // When the count differs, every problem found is printed first, to show which ones are extra
    // or missing.
    if (problems.size() != expected.size())
        qWarning().noquote() << describe(problems);
    QCOMPARE(problems.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Problem &p = problems[i];
        const QString where = describe({p});
        QCOMPARE(p.kind, expected[i].kind);
        QVERIFY2(p.file == expected[i].file && p.line == expected[i].line, qPrintable(where));
        QVERIFY2(p.item == expected[i].item, qPrintable(where));
        QVERIFY2(p.fix == expected[i].fix, qPrintable(where));
        // Each message must be one line, since the command line prints one line per problem.
        QVERIFY2(!p.message.isEmpty() && !p.message.contains(u'\n'), qPrintable(where));
    }
    // The messages carry what the teacher needs to find the fault.
    QVERIFY(problems[17].message.contains(u"2 items become 1"_s));
    QVERIFY(problems[6].message.contains(u"133"_s) && problems[6].message.contains(u"132"_s));
    QVERIFY(problems[7].message.contains(u"152"_s) && problems[7].message.contains(u"151"_s));
    QVERIFY(problems[5].message.contains(u"PNG"_s));
    QVERIFY(problems[10].message.contains(u"買う物/いろいろ/ぬけ.png"_s));
    // The fix reads the PNG that exists beside the missing bitmap and writes the bitmap name the
    // row needs.
    QCOMPARE(problems[10].fixSource, u"買う物/いろいろ/ぬけ.png"_s);
    QCOMPARE(problems[10].fixTarget, u"買う物/いろいろ/ぬけ.bmp"_s);
    QVERIFY(problems[15].message.contains(u"買う物/なし.csv"_s));

    // The command line: the folder, one line a problem with its file and
    // line, the count; nothing changed.
    const auto before = fileDigests(cwd.path());
    const Run run = runPrep({u"--check"_s, cwd.path()});
    QCOMPARE(run.exitCode, 1);
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    // A heading line, one line per problem, and the count.
    QCOMPARE(lines.size(), int(expected.size()) + 2);
    QCOMPARE(lines.first(), u"Checking "_s + QDir::cleanPath(cwd.path()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // A line of 0 prints only "file: ", as the check's output does.
        const QString place = expected[i].line > 0 ? u"%1:%2: "_s.arg(expected[i].file).arg(expected[i].line)
                                                   : expected[i].file + u": "_s;
        QCOMPARE(lines[int(i) + 1], place + problems[i].message);
    }
    QCOMPARE(lines.last(), u"22 problems found."_s);
    // --check alone must change no file.
    QVERIFY(before == fileDigests(cwd.path()));

    // The same in Japanese.
    const Run japanese = runPrep({u"--check"_s, cwd.path()}, Language::Japanese);
    QCOMPARE(japanese.exitCode, 1);
    QVERIFY2(japanese.out.contains(
                 u"行の終わりが LF だけなので 1 行として読まれます: 2 個の品物が 1 個になります"_s),
             qPrintable(japanese.out));
    QVERIFY(japanese.out.trimmed().endsWith(u"問題が 22 件あります。"_s));
}

void TestPrep::kindsFileAndDataFolder_data()
{
    QTest::addColumn<QString>("kindsFile");   // "missing", "folder" or the text in UTF-8
    QTest::addColumn<bool>("utf8");           // the kinds file written in UTF-8, not code page 932
    QTest::addColumn<bool>("startCatalogue"); // いろいろ.csv there
    QTest::addColumn<bool>("dataFolder");
    QTest::addColumn<QList<ProblemKind>>("kinds");
    QTest::addColumn<QStringList>("files");

    const QString kindsPath = u"買う物/買う物の種類.txt"_s;
    QTest::newRow("no data folder") << u"missing"_s << false << false << false
                                    << QList<ProblemKind>{ProblemKind::DataFolderMissing}
                                    << QStringList{u"買う物"_s};
    QTest::newRow("no kinds file") << u"missing"_s << false << true << true
                                   << QList<ProblemKind>{ProblemKind::KindsFileMissing}
                                   << QStringList{kindsPath};
    QTest::newRow("kinds file is a folder")
        << u"folder"_s << false << true << true << QList<ProblemKind>{ProblemKind::KindsFileUnreadable}
        << QStringList{kindsPath};
    QTest::newRow("kinds file in UTF-8")
        << u"いろいろ\r\nくだもの\r\n"_s << true << true << true
        << QList<ProblemKind>{ProblemKind::TextInUtf8} << QStringList{kindsPath};
    // いろいろ is missing from the kinds file, yet its catalogue exists, so no problem is expected.
    QTest::newRow("start kind not listed, with its catalogue")
        << u"くだもの\r\n"_s << false << true << true << QList<ProblemKind>{} << QStringList{};
    QTest::newRow("start kind not listed, without catalogue")
        << u"くだもの\r\n"_s << false << false << true << QList<ProblemKind>{ProblemKind::CatalogueMissing}
        << QStringList{u"買う物/いろいろ.csv"_s};
    // Both files are missing, and the kinds file comes first.
    QTest::newRow("no kinds file, no start catalogue")
        << u"missing"_s << false << false << true
        << QList<ProblemKind>{ProblemKind::KindsFileMissing, ProblemKind::CatalogueMissing}
        << QStringList{kindsPath, u"買う物/いろいろ.csv"_s};
}

void TestPrep::kindsFileAndDataFolder()
{
    QFETCH(QString, kindsFile);
    QFETCH(bool, utf8);
    QFETCH(bool, startCatalogue);
    QFETCH(bool, dataFolder);
    QFETCH(QList<ProblemKind>, kinds);
    QFETCH(QStringList, files);

    testing::TempCwd cwd;
    // A valid くだもの catalogue with its picture, so only the row's own fault is found.
    if (dataFolder) {
        QVERIFY(QDir().mkpath(u"買う物"_s));
        writeFile(u"買う物/くだもの.csv"_s, crlfLines({u"かき,100"_s}));
        writeFile(u"買う物/くだもの/かき.bmp"_s, bitmap(60, 60));
    }
    if (startCatalogue) {
        writeFile(u"買う物/いろいろ.csv"_s, crlfLines({u"かき,100"_s}));
        writeFile(u"買う物/いろいろ/かき.bmp"_s, bitmap(60, 60));
    }
    // "folder" puts a directory where the kinds file should be.
    if (kindsFile == u"folder"_s)
        QVERIFY(QDir().mkpath(u"買う物/買う物の種類.txt"_s));
    else if (kindsFile != u"missing"_s)
        writeFile(u"買う物/買う物の種類.txt"_s, utf8 ? kindsFile.toUtf8() : sjBytes(kindsFile));

    const std::vector<Problem> problems = prep::checkDataFolder(cwd.path(), Language::English);
    QVERIFY2(problems.size() == std::size_t(kinds.size()), qPrintable(describe(problems)));
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        QCOMPARE(problems[std::size_t(i)].kind, kinds[i]);
        QCOMPARE(problems[std::size_t(i)].file, files[i]);
        QCOMPARE(problems[std::size_t(i)].line, 0);
    }
}

void TestPrep::sampleData()
{
    const QString sample = QStringLiteral(PELVARIN_SOURCE_DIR "/data");
    const QString current = QDir::currentPath();
    const std::vector<Problem> problems = prep::checkDataFolder(sample, Language::English);
    QVERIFY2(problems.empty(), qPrintable(describe(problems)));
    // The check must not leave the current directory changed.
    QCOMPARE(QDir::currentPath(), current);

    // Run in the folder, as the launcher runs it, and given the folder 買う物 itself.
    testing::TempCwd cwd;
    // With no folder given, the current directory is checked and printed as its canonical path.
    QVERIFY(QDir::setCurrent(sample));
    const Run here = runPrep({u"--check"_s});
    QVERIFY(QDir::setCurrent(cwd.path()));
    QCOMPARE(here.exitCode, 0);
    QCOMPARE(here.out, u"Checking %1\nNo problems found.\n"_s.arg(QDir(sample).canonicalPath()));
    // Given the 買う物 folder itself, the program checks and names its parent, which is the sample
    // folder.
    const Run dataFolder = runPrep({u"--check"_s, sample + u"/買う物"_s}, Language::Japanese);
    QCOMPARE(dataFolder.exitCode, 0);
    QCOMPARE(dataFolder.out, u"%1 を調べます。\n問題はありません。\n"_s.arg(QDir::cleanPath(sample)));
}

// The installed launcher enters the data folder's parent before it starts the
// program; a relative folder on the command line is still the caller's.
void TestPrep::launcherTakesRelativeFolder()
{
    testing::TempCwd cwd;
    QVERIFY(QDir().mkpath(u"home/.local/share/pelvarin05"_s));
    QVERIFY(QDir::setCurrent(u"home/.local/share/pelvarin05"_s));
    testing::copySampleData();
    QVERIFY(QDir::setCurrent(cwd.path()));
    // An empty kinds file, so the check of broken fails.
    writeFile(u"broken/買う物/買う物の種類.txt"_s, QByteArray());

    QProcessEnvironment environment;
    environment.insert(u"HOME"_s, cwd.path() + u"/home"_s);
    // An empty XDG_DATA_HOME falls back to HOME/.local/share, so the launcher's own data folder is
    // the copy made here.
    environment.insert(u"XDG_DATA_HOME"_s, QString());
    const QString launcher = QStringLiteral(PELVARIN_PREP_LAUNCHER_FOLDER "/pelvarin05-prep");
    // With no folder given, the launcher checks its own data folder.
    const Run own = runProgram(launcher, {u"--check"_s}, Language::English, environment);
    QCOMPARE(own.exitCode, 0);
    QVERIFY2(own.out.startsWith(
                 u"Checking %1/home/.local/share/pelvarin05\n"_s.arg(QDir(cwd.path()).canonicalPath())),
             qPrintable(own.out));
    // "broken" is resolved against this test's directory, even though the launcher changes
    // directory before starting the program.
    const Run relative = runProgram(launcher, {u"--check"_s, u"broken"_s}, Language::English, environment);
    QCOMPARE(relative.exitCode, 1);
    QVERIFY2(relative.out.startsWith(u"Checking %1/broken\n"_s.arg(QDir(cwd.path()).canonicalPath())),
             qPrintable(relative.out));
    QVERIFY2(relative.out.contains(u"\n買う物/いろいろ.csv: the window starts with the kind \"いろいろ\""_s),
             qPrintable(relative.out));
}

void TestPrep::usage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    // Usage errors exit with 2, write to standard error only and leave standard output empty.
    // --help and --version exit with 0 and write to standard output only.
    QTest::newRow("unknown option") << QStringList{u"--check"_s, u"--quick"_s} << 2 << QString()
                                    << u"--quick"_s;
    QTest::newRow("two folders") << QStringList{u"--check"_s, u"a"_s, u"b"_s} << 2 << QString()
                                 << u"unexpected argument b"_s;
    QTest::newRow("no such folder") << QStringList{u"--check"_s, u"nowhere"_s} << 2 << QString()
                                    << u"there is no folder"_s;
    QTest::newRow("help") << QStringList{u"--help"_s} << 0 << u"Usage: pelvarin05-prep [FOLDER]\n       pelvarin05-prep --check [FOLDER]"_s
                          << QString();
    QTest::newRow("version") << QStringList{u"--version"_s} << 0 << u"pelvarin05-prep "_s << QString();
}

void TestPrep::usage()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    testing::TempCwd cwd;
    const Run run = runPrep(arguments);
    QCOMPARE(run.exitCode, exitCode);
    // An expected text is a prefix of standard output and a part of standard error; an empty one
    // demands no output at all.
    QVERIFY2(out.isEmpty() ? run.out.isEmpty() : run.out.startsWith(out), qPrintable(run.out));
    QVERIFY2(err.isEmpty() ? run.err.isEmpty() : run.err.contains(err), qPrintable(run.err));
}

// --fix on a copy of the sample data with a catalogue of line feeds alone, a
// PNG picture beside a missing bitmap and a PNG bearing a bitmap's name: the
// window's catalogue load then reads every item and its pictures load, and
// every other file is as it was, byte for byte.
void TestPrep::fixMendsLineEndsAndPictures()
{
    testing::TempCwd cwd;
    testing::copySampleData();
    const QByteArray kinds = testing::readFile(u"買う物/買う物の種類.txt"_s);
    // The new kind's line is appended, so the check reads どうぶつ.
    writeFile(u"買う物/買う物の種類.txt"_s, kinds + sjBytes(u"どうぶつ\r\n"));
    // Line feeds alone, with a blank line that the load must skip.
    const QByteArray catalogue = sjBytes(u"ねこ,120\nいぬ,150\n\nうさぎ,80\n");
    writeFile(u"買う物/どうぶつ.csv"_s, catalogue);
    const QImage cat = patterned(90, 70, true);
    const QImage dog = patterned(80, 100);
    const QByteArray catPng = picture(cat, "png");
    const QByteArray dogPng = picture(dog, "png");
    writeFile(u"買う物/どうぶつ/ねこ.png"_s, catPng);
    // PNG bytes under the name the catalogue needs, which the fix keeps as いぬ.png and replaces
    // with a real bitmap.
    writeFile(u"買う物/どうぶつ/いぬ.bmp"_s, dogPng);
    // A real bitmap that needs no fix.
    writeFile(u"買う物/どうぶつ/うさぎ.bmp"_s, bitmap(64, 64));
    auto before = fileDigests(cwd.path());

    const Run run = runPrep({u"--fix"_s, u"."_s});
    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
    QVERIFY2(run.out.contains(u"買う物/どうぶつ.csv: lines ending in a line feed alone will end in CR LF"_s),
             qPrintable(run.out));
    QVERIFY2(run.out.contains(u"買う物/どうぶつ/いぬ.bmp: its content will be kept as いぬ.png"_s),
             qPrintable(run.out));
    // The program checks again after fixing and finds nothing.
    QVERIFY2(run.out.trimmed().endsWith(u"No problems found."_s), qPrintable(run.out));

    // The catalogue gained a carriage return before each line feed, no more.
    QCOMPARE(testing::readFile(u"買う物/どうぶつ.csv"_s),
             sjBytes(u"ねこ,120\r\nいぬ,150\r\n\r\nうさぎ,80\r\n"));
    // The blank line is skipped, so the three goods load as three rows.
    QCOMPARE(loadedRows(u"どうぶつ"_s), (QStringList{u"ねこ,120"_s, u"いぬ,150"_s, u"うさぎ,80"_s}));

    // The pictures load as the sheet loads them, with the photos' pixels, the
    // transparent corner on white; the originals are kept.
    QImage expectedCat(cat.size(), QImage::Format_RGB32);
    expectedCat.fill(Qt::white);
    for (int y = 0; y < cat.height(); ++y)
        for (int x = 0; x < cat.width(); ++x)
            if (qAlpha(cat.pixel(x, y)) == 255)
                expectedCat.setPixel(x, y, cat.pixel(x, y));
    QCOMPARE(loadedPicture(u"どうぶつ"_s, u"ねこ"_s).convertToFormat(QImage::Format_RGB32), expectedCat);
    // The dog picture has no alpha, so its pixels must match exactly.
    QCOMPARE(loadedPicture(u"どうぶつ"_s, u"いぬ"_s).convertToFormat(QImage::Format_RGB32), dog);
    QCOMPARE(testing::readFile(u"買う物/どうぶつ/ねこ.png"_s), catPng);
    QCOMPARE(testing::readFile(u"買う物/どうぶつ/いぬ.png"_s), dogPng);
    const QByteArray written = testing::readFile(u"買う物/どうぶつ/いぬ.bmp"_s);
    // In a BMP file, offset 14 holds the info header's size, 40 for the plain info header, and
    // offset 28 holds the bits per pixel; 24 means no alpha.
    QCOMPARE(written.mid(0, 2), QByteArray("BM"));
    QCOMPARE(int(uchar(written[14])), 40); // the info header
    QCOMPARE(int(uchar(written[28])), 24); // bits a pixel

    // Everything else is as it was; nothing more was left behind.
    auto after = fileDigests(cwd.path());
    // The two rewritten files leave both maps.
    for (const QString &changed : {u"買う物/どうぶつ.csv"_s, u"買う物/どうぶつ/いぬ.bmp"_s}) {
        before.erase(changed);
        after.erase(changed);
    }
    // Each made file must exist; it leaves the map before the rest is compared.
    for (const QString &made : {u"買う物/どうぶつ/ねこ.bmp"_s, u"買う物/どうぶつ/いぬ.png"_s})
        QVERIFY(after.erase(made) == 1);
    QVERIFY(before == after);
}

// A fix that cannot write its temporary file changes nothing and leaves
// nothing behind.
void TestPrep::failedFixLeavesFile()
{
    testing::TempCwd cwd;
    writeFile(u"買う物/えるえふ.csv"_s, "a,1\nb,2\n");
    // The problem is built by hand as the check would report it, pointing the fix at the file
    // itself.
    Problem problem;
    problem.kind = ProblemKind::LineFeedsAlone;
    problem.fix = prep::FixKind::CrLfLineEnds;
    problem.fixSource = problem.fixTarget = u"買う物/えるえふ.csv"_s;

    // The injected fault makes opens of files matching ".tmp" fail with ENOSPC.
    toolkit::injectFault(toolkit::InjectedFault{toolkit::InjectedFault::Open, ".tmp", ENOSPC});
    const prep::FixOutcome outcome = prep::applyFix(cwd.path(), problem, Language::English);
    // The fault is cleared straight after the call, before any check, because a failing check
    // returns early and would otherwise leave the fault in place for later tests.
    toolkit::injectFault(std::nullopt);
    QVERIFY(!outcome.done);
    QVERIFY(outcome.reason.contains(QString::number(ENOSPC)));
    QCOMPARE(testing::readFile(u"買う物/えるえふ.csv"_s), QByteArray("a,1\nb,2\n"));
    // No temporary file is left in the folder.
    QCOMPARE(QDir(u"買う物"_s).entryList(QDir::Files | QDir::Hidden), QStringList{u"えるえふ.csv"_s});

    // The same problem succeeds once the fault is cleared, so the failure came from the injected
    // fault alone.
    QVERIFY(prep::applyFix(cwd.path(), problem, Language::English).done);
    QCOMPARE(testing::readFile(u"買う物/えるえふ.csv"_s), QByteArray("a,1\r\nb,2\r\n"));
}

void TestPrep::rowLinesFollowTheLoad_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QList<int>>("lines");  // each row's first line
    QTest::addColumn<QList<int>>("joined"); // the lines each row takes in

    QTest::newRow("CR LF") << QByteArray("a,1\r\nb,2\r\nc,3") << QList<int>{1, 2, 3} << QList<int>{1, 1, 1};
    QTest::newRow("CR alone") << QByteArray("a,1\rb,2\r") << QList<int>{1, 2} << QList<int>{1, 1};
    QTest::newRow("LF alone") << QByteArray("a,1\nb,2\nc,3\n") << QList<int>{1} << QList<int>{3};
    QTest::newRow("blank lines and blanks before a row")
        << QByteArray("\r\n \t\r\n\r\n  a,1\r\n\r\nb,2\r\n") << QList<int>{4, 6} << QList<int>{1, 1};
    QTest::newRow("line feeds before a row") << QByteArray("\n\na,1\r\n") << QList<int>{3} << QList<int>{1};
    QTest::newRow("a blank line inside a joined row")
        << QByteArray("a,1\n\n  \nb,2\r\nc,3\r\n") << QList<int>{1, 5} << QList<int>{2, 1};
    QTest::newRow("LF CR") << QByteArray("a,1\n\rb,2") << QList<int>{1, 3} << QList<int>{1, 1};
    // 0x1A ends the data, so c,3 is never a row.
    QTest::newRow("end of data") << QByteArray("a,1\r\nb,2\x1A\r\nc,3\r\n") << QList<int>{1, 2}
                                 << QList<int>{1, 1};
    QTest::newRow("empty") << QByteArray() << QList<int>{} << QList<int>{};
    // Blanks and a control character alone make no row.
    QTest::newRow("blanks only") << QByteArray(" \r\n\x01\n") << QList<int>{} << QList<int>{};
    QTest::newRow("0x00 is passed over") << QByteArray("\0a,1\r\n", 6) << QList<int>{1} << QList<int>{1};
}

void TestPrep::rowLinesFollowTheLoad()
{
    QFETCH(QByteArray, text);
    QFETCH(QList<int>, lines);
    QFETCH(QList<int>, joined);
    const std::vector<prep::RowLines> rows =
        prep::catalogueRowLines(std::string_view(text.constData(), std::size_t(text.size())));
    QList<int> gotLines;
    QList<int> gotJoined;
    for (const prep::RowLines &row : rows)
        gotLines << row.line, gotJoined << row.joinedLines;
    QCOMPARE(gotLines, lines);
    QCOMPARE(gotJoined, joined);

    // As many rows as the catalogue load makes (which counts at least one).
    class Bytes : public common::ByteSource {
    public:
        explicit Bytes(const QByteArray &bytes) : m_bytes(bytes) {}
        std::size_t read(char *buffer, std::size_t capacity) override
        {
            // Copies no more than the bytes remaining, and returns 0 once they are used up.
            const std::size_t n = std::min<std::size_t>(capacity, std::size_t(m_bytes.size() - m_at));
            std::memcpy(buffer, m_bytes.constData() + m_at, n);
            m_at += qsizetype(n);
            return n;
        }

    private:
        QByteArray m_bytes;
        qsizetype m_at = 0;
    } source(text);
    catalogue::CatalogueTable table;
    // The load replaces the sentinel only when it reads a row; otherwise the table keeps its one
    // row as it was, which is why at least one row is counted.
    table.setCell(0, 0, "sentinel");
    catalogue::loadCatalogueLines(source, table);
    QCOMPARE(table.RowCount(), std::max(1, int(rows.size())));
    QCOMPARE(table.Cells(0, 0) == "sentinel", rows.empty());
}

void TestPrep::nameRules_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("name"); // code page 932 bytes
    QTest::addColumn<std::optional<NameFault>>("itemFault");
    QTest::addColumn<std::optional<NameFault>>("kindFault");

    // `none` means the name has no fault.
    const std::optional<NameFault> none;
    QTest::newRow("plain") << u"いろいろ"_s << sjBytes(u"りんご") << none << none;
    QTest::newRow("ideographic space") << u"いろいろ"_s << sjBytes(u"赤い　りんご") << none << none;
    QTest::newRow("trail byte 0x5C") << u"いろいろ"_s << sjBytes(u"ソース") << none << none;
    QTest::newRow("empty") << u"いろいろ"_s << QByteArray() << std::optional(NameFault::Empty)
                           << std::optional(NameFault::Empty);
    QTest::newRow("dot") << u"いろいろ"_s << QByteArray(".") << std::optional(NameFault::DotName)
                         << std::optional(NameFault::DotName);
    // ".." is a dot name for an item, but for a kind it leaves the data folder.
    QTest::newRow("dot dot") << u"いろいろ"_s << QByteArray("..") << std::optional(NameFault::DotName)
                             << std::optional(NameFault::LeavesDataFolder);
    QTest::newRow("blank") << u"いろいろ"_s << QByteArray("a b") << std::optional(NameFault::Blank) << none;
    QTest::newRow("tab") << u"いろいろ"_s << QByteArray("a\tb") << std::optional(NameFault::Blank) << none;
    QTest::newRow("comma") << u"いろいろ"_s << QByteArray("a,b") << std::optional(NameFault::Comma) << none;
    QTest::newRow("double quote") << u"いろいろ"_s << QByteArray("a\"b")
                                  << std::optional(NameFault::DoubleQuote) << none;
    QTest::newRow("slash") << u"いろいろ"_s << QByteArray("a/b") << std::optional(NameFault::Slash)
                           << std::optional(NameFault::FolderSeparator);
    // An item may reach a sibling kind's picture through ..\, but a kind may not use that path.
    QTest::newRow("shared picture") << u"いろいろ"_s << sjBytes(u"..\\くだもの\\りんご") << none
                                    << std::optional(NameFault::LeavesDataFolder);
    QTest::newRow("sub-folder") << u"いろいろ"_s << sjBytes(u"小\\りんご") << none
                                << std::optional(NameFault::FolderSeparator);
    QTest::newRow("outside") << u"いろいろ"_s << sjBytes(u"..\\..\\りんご")
                             << std::optional(NameFault::LeavesDataFolder)
                             << std::optional(NameFault::LeavesDataFolder);
    QTest::newRow("nothing after the backslash")
        << u"いろいろ"_s << sjBytes(u"..\\くだもの\\") << std::optional(NameFault::Empty)
        << std::optional(NameFault::LeavesDataFolder);
    QTest::newRow("dot dot after a backslash")
        << u"いろいろ"_s << sjBytes(u"a\\..") << std::optional(NameFault::DotName)
        << std::optional(NameFault::FolderSeparator);
    // A drive prefix leaves the data folder for both.
    QTest::newRow("drive") << u"いろいろ"_s << QByteArray("C:\\x")
                           << std::optional(NameFault::LeavesDataFolder)
                           << std::optional(NameFault::LeavesDataFolder);
    QTest::newRow("lone lead byte") << u"いろいろ"_s << QByteArray("a\x82")
                                    << std::optional(NameFault::NotCp932)
                                    << std::optional(NameFault::NotCp932);
    QTest::newRow("a pair the table lacks")
        << u"いろいろ"_s << QByteArray("\x85\x40") << std::optional(NameFault::NotCp932)
        << std::optional(NameFault::NotCp932);
    // The catalogue path 買う物\<kind>.csv is cut past 259 bytes; a host file
    // name (UTF-8, a kana 3 bytes) holds at most 255 bytes.
    QTest::newRow("catalogue path of 259 bytes") << u"いろいろ"_s << QByteArray(248, 'k') << none << none;
    // 買う物 is 6 bytes in code page 932; with the backslash and ".csv" it adds 11, so 248 bytes give
    // a 259-byte path and 249 give 260.
    QTest::newRow("catalogue path of 260 bytes")
        << u"いろいろ"_s << QByteArray(249, 'k') << none << std::optional(NameFault::TooLong);
    // 251 bytes plus ".bmp" make a 255-byte picture name, which is accepted for an item. As a
    // kind, the same name makes a 262-byte catalogue path, which is too long.
    QTest::newRow("picture file name of 255 bytes")
        << u"いろいろ"_s << QByteArray(251, 'a') << none << std::optional(NameFault::TooLong);
    QTest::newRow("picture file name of 256 bytes")
        << u"いろいろ"_s << QByteArray(252, 'a') << std::optional(NameFault::TooLong)
        << std::optional(NameFault::TooLong);
    // 83 kana take 249 UTF-8 bytes, and 253 with the 4-byte extension. 84 take 252 and 256, past
    // the 255 a host file name holds.
    QTest::newRow("83 kana") << u"いろいろ"_s << sjBytes(QString(83, u'あ')) << none << none;
    QTest::newRow("84 kana") << u"いろいろ"_s << sjBytes(QString(84, u'あ'))
                             << std::optional(NameFault::TooLong) << std::optional(NameFault::TooLong);
}

void TestPrep::nameRules()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, name);
    QFETCH(std::optional<NameFault>, itemFault);
    QFETCH(std::optional<NameFault>, kindFault);
    const std::string bytes(name.constData(), std::size_t(name.size()));
    QCOMPARE(prep::itemNameFault(toolkit::toCp932(kind), bytes), itemFault);
    QCOMPARE(prep::kindNameFault(bytes), kindFault);
    // A name typed as text follows the same rules where code page 932 holds it.
    if (prep::isCp932Text(bytes)) {
        QCOMPARE(prep::itemNameFault(toolkit::toCp932(kind), toolkit::fromCp932(bytes)), itemFault);
        QCOMPARE(prep::kindNameFault(toolkit::fromCp932(bytes)), kindFault);
    }
    // Every item fault must have a message in both languages.
    if (itemFault)
        QVERIFY(!prep::nameFaultText(*itemFault, Language::Japanese).isEmpty()
                && !prep::nameFaultText(*itemFault, Language::English).isEmpty());
}

// A name typed with a character that code page 932 lacks.
void TestPrep::typedNames()
{
    const std::string kind = toolkit::toCp932(u"いろいろ");
    QCOMPARE(prep::itemNameFault(kind, u"りんご"_s), std::optional<NameFault>());
    // é and the emoji have no code page 932 bytes, so typed names holding them are refused.
    QCOMPARE(prep::itemNameFault(kind, u"café"_s), std::optional(NameFault::NotCp932));
    QCOMPARE(prep::itemNameFault(kind, u"ねこ😀"_s), std::optional(NameFault::NotCp932));
    QCOMPARE(prep::kindNameFault(u"ü"_s), std::optional(NameFault::NotCp932));
    QCOMPARE(prep::kindNameFault(u"どうぶつ"_s), std::optional<NameFault>());
}

void TestPrep::readmeRecipe_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("日本語") << u"ja"_s;
    QTest::newRow("English") << u"en"_s;
}

// The README's recipe for a kind of one's own, its commands as they stand
// there, run on a copy of the sample data in a fresh home with the teacher's
// three photos in the current folder: a kind of three goods comes out, and
// the check finds no problem.
void TestPrep::readmeRecipe()
{
    QFETCH(QString, language);
    const QString script = recipeFromReadme(language);
    // This shows the extraction found the recipe's blocks, not an empty script.
    QVERIFY2(script.contains(u"iconv"_s) && script.contains(u"pelvarin05-prep --check"_s),
             qPrintable(script));

    testing::TempCwd cwd;
    const QString home = cwd.path() + u"/home"_s;
    const QString own = home + u"/.local/share/pelvarin05"_s;
    QVERIFY(QDir().mkpath(own));
    QVERIFY(QDir::setCurrent(own));
    testing::copySampleData();
    QVERIFY(QDir::setCurrent(cwd.path()));
    // Digests of the sample before the recipe, to prove only the new kind was added.
    const auto sampleBefore = fileDigests(own + u"/買う物"_s);
    // Three photos: a PNG with a clear corner, a JPEG, and a tall PNG.
    writeFile(u"ねこ.png"_s, picture(patterned(100, 80, true), "png"));
    writeFile(u"いぬ.jpg"_s, picture(patterned(90, 110), "jpeg"));
    writeFile(u"うさぎ.png"_s, picture(patterned(70, 120), "png"));
    writeFile(u"recipe.sh"_s, script.toUtf8());

    QProcessEnvironment environment;
    environment.insert(u"HOME"_s, home);
    environment.insert(u"XDG_DATA_HOME"_s, QString());
    // The launcher's folder comes first on PATH, so the recipe's pelvarin05-prep command runs this
    // build's launcher.
    environment.insert(u"PATH"_s,
                       QStringLiteral(PELVARIN_PREP_LAUNCHER_FOLDER ":") + qEnvironmentVariable("PATH"));
    // With sh -e the script stops at its first failing command, so an exit code of 0 means every
    // step ran.
    const Run run = runProgram(u"sh"_s, {u"-e"_s, u"recipe.sh"_s},
                               language == u"ja"_s ? Language::Japanese : Language::English, environment);
    QVERIFY2(run.exitCode == 0, qPrintable(script + u"\n--- out\n"_s + run.out + u"\n--- err\n"_s + run.err));
    // The recipe's own steps end the lines in CR LF: --fix had none to mend.
    QVERIFY2(!run.out.contains(u"lines ending in a line feed alone"_s)
                 && !run.out.contains(u"LF だけの行の終わり"_s),
             qPrintable(run.out));

    QVERIFY(QDir::setCurrent(own));
    // The recipe's kind is the last line of the kinds file.
    const std::vector<std::string> kinds =
        catalogue::splitKindLines(testing::bytes(testing::readFile(u"買う物/買う物の種類.txt"_s)));
    QVERIFY(!kinds.empty());
    const QString kind = toolkit::fromCp932(kinds.back());
    const QStringList rows = loadedRows(kind);
    QVERIFY2(rows.size() == 3, qPrintable(rows.join(u' ')));
    QStringList names;
    for (const QString &row : rows) {
        const QString name = row.section(u',', 0, 0);
        names << name;
        // Each item's name must pass the rules, its price must be positive, and its picture must
        // load and fit the picture area.
        QVERIFY2(!prep::itemNameFault(toolkit::toCp932(kind), toolkit::toCp932(name)), qPrintable(row));
        QVERIFY2(row.section(u',', 1).toInt() > 0, qPrintable(row));
        const QImage image = loadedPicture(kind, name);
        QVERIFY(!image.isNull() && image.height() <= prep::pictureAreaHeight());
    }
    names.sort();
    QCOMPARE(names, (QStringList{u"いぬ"_s, u"うさぎ"_s, u"ねこ"_s}));
    QVERIFY2(prep::checkDataFolder(own, Language::English).empty(),
             qPrintable(describe(prep::checkDataFolder(own, Language::English))));

    // The sample's own files are as they were, but for the new kind's line.
    auto after = fileDigests(own + u"/買う物"_s);
    // Removes the new kind's catalogue and picture folder, whose paths start with the kind's name.
    for (auto it = after.begin(); it != after.end();) {
        if (it->first.startsWith(kind))
            it = after.erase(it);
        else
            ++it;
    }
    auto before = sampleBefore;
    // The kinds file differs by the new line, so it leaves both maps.
    before.erase(u"買う物の種類.txt"_s);
    after.erase(u"買う物の種類.txt"_s);
    QVERIFY(before == after);
    QVERIFY(QDir::setCurrent(cwd.path()));
}

QTEST_GUILESS_MAIN(TestPrep)
#include "tst_prep.moc"
