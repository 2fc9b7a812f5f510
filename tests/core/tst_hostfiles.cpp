/*
 * Tests the host side of file access: turning code page 932 paths into host file names, reading
 * whole files through the data folder checks, the codes and messages carried by EInOutError,
 * injected faults, and saving as an unprivileged user. The reading tests run inside a
 * testing::TempCwd and build fixture files that each hold their own relative name, so a successful
 * read shows which file was opened. A fault set with toolkit::injectFault lasts until cleanup
 * clears it after each test function. Saving runs in a forked child, so dropping root leaves the
 * test process unchanged.
 */
#include "catalogue/CatalogueLoad.h"
#include "common/DataPaths.h"
#include "common/IoErrorMessages.h"
#include "catalogue/KindList.h"
#include "common/Failure.h"
#include "toolkit/HostFiles.h"
#include "toolkit/HostSaveFile.h"

#include "support/TestText.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using testing::raw;

using testing::qbytes;

QByteArray sj(QStringView text) { return testing::sjBytes(text); }


// The failure of reading a whole file: its code and message, or code 0 and
// the file's bytes when it was read.
struct Outcome {
    // Code 0 means the read succeeded, and text then holds the file's bytes instead of a message.
    int code = 0;
    QByteArray text;
};

// Every EInOutError is caught here, so a failing read becomes a comparable Outcome and does not
// abort the test.
Outcome readWhole(const QByteArray &cp932Path)
{
    try {
        return {0, qbytes(toolkit::readWholeFile(testing::bytes(cp932Path)))};
    } catch (const EInOutError &error) {
        return {error.code(), qbytes(error.message())};
    }
}

// Makes the folders and files of a fixture; every file holds its own name.
void makeFixture(const QStringList &folders, const QStringList &files)
{
    // On failure QVERIFY returns only from this helper, and the calling test goes on to its own
    // checks with the failure already recorded.
    for (const QString &folder : folders)
        QVERIFY(QDir().mkpath(folder));
    // Each file's content is its own relative name in UTF-8, which the reading tests compare
    // against files.first().
    for (const QString &file : files)
        testing::writeFile(file, file.toUtf8());
}

// What saveUnprivileged gives when the child could not give up root.
constexpr int NoUnprivilegedUser = 255;

// Saves bytes under hostName in a child process of a user for whom folders
// of others refuse new files: nobody (group nogroup, no other groups) when
// the tests run as root, who never meets EACCES, the user itself otherwise.
// Gives 0 when the file was saved, else the failure's code (below 254).
int saveUnprivileged(const std::string &hostName, const std::string &bytes,
                     toolkit::HostSaveFile::InPlace inPlace = toolkit::HostSaveFile::InPlace::Allowed)
{
    // The save happens in the child because giving up root cannot be undone within a process.
    const pid_t child = ::fork();
    if (child == 0) {
        // The supplementary groups and the gid are dropped before the uid, because once the uid is
        // nobody the process may no longer change its groups.
        if (::geteuid() == 0) {
            const struct passwd *nobody = ::getpwnam("nobody");
            if (!nobody || ::setgroups(0, nullptr) != 0
                || ::setresgid(nobody->pw_gid, nobody->pw_gid, nobody->pw_gid) != 0
                || ::setresuid(nobody->pw_uid, nobody->pw_uid, nobody->pw_uid) != 0)
                ::_exit(NoUnprivilegedUser);
        }
        // Every path out of the child goes through _exit, which skips the exit handlers and output
        // buffers copied from the test process. Codes outside 1 to 253, and errors of any other
        // type, all become 254.
        try {
            toolkit::HostSaveFile file = toolkit::HostSaveFile::create(hostName, inPlace);
            file.write(bytes);
            file.commit();
            ::_exit(0);
        } catch (const EInOutError &error) {
            ::_exit(error.code() > 0 && error.code() < 254 ? error.code() : 254);
        } catch (...) {
            ::_exit(254);
        }
    }
    int status = 0;
    // A failed fork, a failed wait, or a child ended by a signal all read as the generic failure
    // 254.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return 254;
    return WEXITSTATUS(status);
}

} // namespace

class TestHostFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A fault left set by one test would otherwise make reads fail in the next.
    void cleanup() { toolkit::injectFault(std::nullopt); }

    void messages_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");

        QTest::newRow("2") << 2 << u"ファイルが見つかりません"_s;
        QTest::newRow("3") << 3 << u"不正なファイル名です"_s;
        QTest::newRow("4") << 4 << u"オープンしたファイルが多すぎます"_s;
        QTest::newRow("5") << 5 << u"ファイルへのアクセスが拒否されました"_s;
        QTest::newRow("0") << 0 << u"I/O エラー (0)"_s;
        QTest::newRow("1") << 1 << u"I/O エラー (1)"_s;
        QTest::newRow("6") << 6 << u"I/O エラー (6)"_s;
        QTest::newRow("32") << 32 << u"I/O エラー (32)"_s;
        QTest::newRow("1117") << 1117 << u"I/O エラー (1117)"_s;
        // The lowest int is written as -2147483647 - 1 because 2147483648 alone is not an int
        // literal, and the message shows it with its sign.
        QTest::newRow("negative") << -2147483647 - 1 << u"I/O エラー (-2147483648)"_s;
    }

    void messages()
    {
        QFETCH(int, code);
        QFETCH(QString, message);
        // The message is checked twice: once from ioErrorMessage, and once from the error that
        // raiseInOutError throws, which must also carry the same code.
        QCOMPARE(qbytes(common::ioErrorMessage(code)), sj(message));
        try {
            common::raiseInOutError(code);
            // Reached only if raiseInOutError returns without throwing.
            QFAIL("nothing raised");
        } catch (const EInOutError &error) {
            QCOMPARE(error.code(), code);
            QCOMPARE(qbytes(error.message()), sj(message));
        }
    }

    void hostNames_data()
    {
        QTest::addColumn<QByteArray>("cp932Path");
        QTest::addColumn<QString>("hostName");

        QTest::newRow("data folder") << sj(u"買う物\\くだもの.csv") << u"買う物/くだもの.csv"_s;
        // The trail byte of each of these characters is 0x5C, and it stays part of its character
        // instead of becoming a slash.
        QTest::newRow("trail 0x5C stays") << sj(u"買う物\\ソ表\\能.bmp") << u"買う物/ソ表/能.bmp"_s;
        // These characters only look like separators and do not hold the 0x5C byte, so they are
        // kept.
        QTest::newRow("backslash-like characters") << sj(u"買う物\\―＼") << u"買う物/―＼"_s;
        QTest::newRow("slash kept") << raw("a/b\\c") << u"a/b/c"_s;
        // ～ is decoded with the code page 932 table, and under Shift_JIS the same bytes give a
        // different character.
        QTest::newRow("code page 932, not Shift_JIS") << sj(u"～\\x") << u"～/x"_s;
        // A lead byte with no trail byte becomes U+FFFD.
        QTest::newRow("lead byte at the end") << raw("a\x81") << u"a\uFFFD"_s;
        // The slash after the stray lead byte is still a separator.
        QTest::newRow("stray lead byte before a slash") << raw("a\x81/b") << u"a\uFFFD/b"_s;
        QTest::newRow("control bytes as themselves") << raw("a\x1a\x1c\x7f") << u"a\x1a\x1c\x7f"_s;
        // Single bytes that have no character in the code page map to the code points listed, one
        // for each byte.
        QTest::newRow("single bytes without a character")
            << raw("\x80\xa0\xfd\xfe\xff") << u"\u0080\uF8F0\uF8F1\uF8F2\uF8F3"_s;
    }

    void hostNames()
    {
        QFETCH(QByteArray, cp932Path);
        QFETCH(QString, hostName);
        QCOMPARE(qbytes(toolkit::hostFileName(testing::bytes(cp932Path))), hostName.toUtf8());
    }

    void reading_data()
    {
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");

        const QString found = u"(found)"_s;
        const QString missing = u"ファイルが見つかりません"_s;
        const QString badName = u"不正なファイル名です"_s;
        const QString denied = u"ファイルへのアクセスが拒否されました"_s;
        const QStringList kinds{u"買う物/くだもの.csv"_s};
        const QByteArray kind = sj(u"くだもの");
        // The rows build their paths with cataloguePath itself, so cutting and separators match
        // what the program opens.
        const auto csv = [](const QByteArray &k) { return qbytes(common::cataloguePath(testing::bytes(k))); };

        QTest::newRow("catalogue") << QStringList() << kinds << csv(kind) << 0 << found;
        QTest::newRow("kind with trail 0x5C") << QStringList() << QStringList{u"買う物/ソース.csv"_s}
                                              << csv(sj(u"ソース")) << 0 << found;
        QTest::newRow("picture in a kind folder")
            << QStringList() << QStringList{u"買う物/表/能力.bmp"_s}
            << qbytes(common::picturePath(testing::bytes(sj(u"表")), testing::bytes(sj(u"能力")))) << 0 << found;
        QTest::newRow("subfolder kind") << QStringList() << QStringList{u"買う物/a/b.csv"_s}
                                        << csv("a\\b") << 0 << found;
        QTest::newRow("kind with a trailing blank")
            << QStringList() << QStringList{u"買う物/くだもの .csv"_s} << csv(sj(u"くだもの ")) << 0 << found;
        // 7 + 250 + 4 is 261 bytes, cut to 259, so the file that opens is the one whose name ends
        // in ".c".
        QTest::newRow("long path opens its first 259 bytes")
            << QStringList() << QStringList{u"買う物/"_s + QString(250, u'k') + u".c"_s}
            << csv(QByteArray(250, 'k')) << 0 << found;

        QTest::newRow("missing file") << QStringList() << kinds << csv(sj(u"やさい")) << 2 << missing;
        // A missing folder on the way gives 3, not the 2 of a missing file.
        QTest::newRow("missing data folder") << QStringList() << QStringList() << csv(kind) << 3 << badName;
        QTest::newRow("missing kind folder")
            << QStringList() << kinds
            << qbytes(common::picturePath(testing::bytes(kind), "x")) << 3 << badName;
        // A path that uses a file as a folder also gives 3.
        QTest::newRow("path through a file") << QStringList() << kinds << csv(kind + ".csv\\x") << 3 << badName;
        // The 126 double-byte characters make 7 + 252 = 259 bytes, so the extension is cut away,
        // and in UTF-8 they take 378 bytes.
        QTest::newRow("name too long for the host")
            << QStringList() << kinds << csv(sj(QString(126, u'あ'))) << 3 << badName;
        // A folder standing where the file should be gives 5.
        QTest::newRow("folder in the file's place")
            << QStringList{u"買う物/くだもの.csv"_s} << QStringList() << csv(kind) << 5 << denied;

        // Paths out of the data folder are refused before the host is asked,
        // also when the file they name exists.
        const QStringList outside{u"outside.csv"_s, u"買う物/a/keep.csv"_s, u"買う物/n"_s};
        // The outside files exist, so these failures come from refusing the path: outside.csv lies
        // above the data folder, keep.csv makes "a" a real folder, and "n" is the name a cut at
        // 0x00 would leave.
        QTest::newRow("up") << QStringList() << outside << csv("..\\outside") << 3 << badName;
        QTest::newRow("up twice") << QStringList() << outside << csv("a\\..\\..\\outside") << 3 << badName;
        QTest::newRow("up by slash") << QStringList() << outside << csv("a/../../outside") << 3 << badName;
        QTest::newRow("0x00 would cut the name") << QStringList() << outside << csv(raw("n\0")) << 3
                                                 << badName;
        // The absolute kind resolves to a path inside the data folder that does not exist, so it
        // fails like a missing folder.
        QTest::newRow("absolute kind") << QStringList() << outside << csv("/etc/passwd") << 3 << badName;
        // A path that names the data folder itself is refused, and so is one that climbs back up
        // to it.
        QTest::newRow("data folder itself") << QStringList() << outside << sj(u"買う物\\") << 3 << badName;
        QTest::newRow("up to the data folder itself")
            << QStringList() << outside << sj(u"買う物\\a\\..") << 3 << badName;

        // Within the data folder "." and ".." steps are resolved by the text.
        QTest::newRow("another kind's picture")
            << QStringList() << QStringList{u"買う物/くだもの/りんご.bmp"_s}
            << qbytes(common::picturePath(testing::bytes(sj(u"いろいろ")),
                                             testing::bytes(sj(u"..\\くだもの\\りんご"))))
            << 0 << found;
        // Up-steps inside the data folder are resolved in the text, and even a picture name with
        // ".." can reach another kind's folder.
        QTest::newRow("up inside a kind") << QStringList() << QStringList{u"買う物/b.csv"_s} << csv("a\\..\\b") << 0
                                          << found;
        // "missing\\.." is dropped without asking whether "missing" exists, which a host lookup
        // would require.
        QTest::newRow("up from a missing folder") << QStringList() << QStringList{u"買う物/b.csv"_s}
                                                  << csv("missing\\..\\b") << 0 << found;
        QTest::newRow("dot steps") << QStringList() << QStringList{u"買う物/a/b.csv"_s} << csv(".\\a\\.\\b") << 0
                                   << found;
    }

    void reading()
    {
        QFETCH(QStringList, folders);
        QFETCH(QStringList, files);
        QFETCH(QByteArray, path);
        QFETCH(int, code);
        QFETCH(QString, message);
        // Each row gets its own temporary current directory, so fixtures from other rows are never
        // seen.
        testing::TempCwd cwd;
        makeFixture(folders, files);
        const Outcome outcome = readWhole(path);
        QCOMPARE(outcome.code, code);
        // A successful read must return the first fixture file's content, which is its own name,
        // and a failure must return the message text.
        if (code == 0)
            QCOMPARE(outcome.text, files.first().toUtf8());
        else
            QCOMPARE(outcome.text, sj(message));
    }

    // The same paths read in a folder named as the data folder's base, from
    // a current directory that holds nothing: the same outcomes, the codes
    // for a missing file or folder among them, and the file named within
    // that folder.
    void readingInNamedFolder_data() { reading_data(); }

    void readingInNamedFolder()
    {
        QFETCH(QStringList, folders);
        QFETCH(QStringList, files);
        QFETCH(QByteArray, path);
        QFETCH(int, code);
        QFETCH(QString, message);
        testing::TempCwd data;
        makeFixture(folders, files);
        // The base is opened while the fixture's folder is current, and the second TempCwd then
        // moves to an empty folder, so only the base can find the files.
        const toolkit::BaseFolder base = toolkit::BaseFolder::open(QFile::encodeName(data.path()).toStdString());
        testing::TempCwd elsewhere;
        Outcome outcome;
        try {
            outcome = {0, qbytes(toolkit::readWholeFile(testing::bytes(path), base))};
        } catch (const EInOutError &error) {
            outcome = {error.code(), qbytes(error.message())};
        }
        QCOMPARE(outcome.code, code);
        if (code == 0) {
            QCOMPARE(outcome.text, files.first().toUtf8());
            const std::optional<std::string> file = toolkit::resolvedFileName(testing::bytes(path), base);
            QVERIFY(file);
            // resolvedFileName joins the base's path and the relative host name with a slash.
            QCOMPARE(QString::fromStdString(*file), data.path() + u'/' + files.first());
        } else {
            QCOMPARE(outcome.text, sj(message));
        }
        // Reading through the base must leave the current directory where it was.
        QCOMPARE(QDir::currentPath(), elsewhere.path());
    }

    // A named folder is held open: it is read after it was renamed, and the
    // current directory never names the file.
    void namedFolderIsHeldOpen()
    {
        testing::TempCwd cwd;
        makeFixture({}, {u"d/買う物/x.csv"_s});
        const toolkit::BaseFolder base = toolkit::BaseFolder::open("d");
        // Before the rename, the name is spelled from "d", the path the base was opened with.
        QCOMPARE(toolkit::resolvedFileName(common::cataloguePath("x"), base), std::optional<std::string>("d/買う物/x.csv"));
        QVERIFY(QDir().rename(u"d"_s, u"e"_s));
        // Without the base the path is looked up from the current directory, which no longer has a
        // 買う物 folder, so it gives 3.
        QCOMPARE(readWhole(qbytes(common::cataloguePath("x"))).code, 3);
        // With the base, the renamed folder is still read, and the content shows it is the file
        // made as d/買う物/x.csv.
        QCOMPARE(qbytes(toolkit::readWholeFile(common::cataloguePath("x"), base)), "d/買う物/x.csv"_ba);
        // The current directory of each moment, unless a folder is named.
        QCOMPARE(toolkit::resolvedFileName(common::cataloguePath("x"), toolkit::BaseFolder()),
                 std::optional<std::string>("買う物/x.csv"));
        // An up-step out of the data folder gives no name, even through a base.
        QCOMPARE(toolkit::resolvedFileName(common::cataloguePath("..\\x"), base), std::nullopt);
    }

    void namedFolderThatCannotBeOpened_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("code");
        QTest::newRow("missing") << u"missing"_s << 3;
        QTest::newRow("in a missing folder") << u"missing/d"_s << 3;
        // A missing folder, a folder inside a missing one, and a plain file all fail with 3.
        QTest::newRow("a file") << u"f"_s << 3;
    }

    void namedFolderThatCannotBeOpened()
    {
        QFETCH(QString, folder);
        QFETCH(int, code);
        testing::TempCwd cwd;
        makeFixture({}, {u"f"_s});
        try {
            toolkit::BaseFolder::open(QFile::encodeName(folder).toStdString());
            QFAIL("opened");
        } catch (const EInOutError &error) {
            QCOMPARE(error.code(), code);
        }
    }

    // The resolved path is opened, not the path as given: through a link
    // the host would resolve ".." after the link's target, outside.
    void upStepAfterLinkStaysInside()
    {
        testing::TempCwd cwd;
        makeFixture({u"o/deep"_s}, {u"o/x.csv"_s, u"買う物/x.csv"_s});
        // 買う物/l links to o/deep, so a host lookup of l/.. would reach o and open o/x.csv.
        QVERIFY(QFile::link(QDir::current().absoluteFilePath(u"o/deep"_s), u"買う物/l"_s));
        const Outcome outcome = readWhole(qbytes(common::cataloguePath("l\\..\\x")));
        QCOMPARE(outcome.code, 0);
        // The content shows that 買う物/x.csv was read.
        QCOMPARE(outcome.text, u"買う物/x.csv"_s.toUtf8());
    }

    // A kind naming an existing file by its absolute path still stays in
    // the data folder.
    void absoluteKindStaysInside()
    {
        testing::TempCwd cwd;
        makeFixture({u"買う物"_s}, {u"outside.csv"_s});
        // The kind is the absolute path of a file that exists, but the catalogue path puts it
        // under the data folder, where it does not.
        const QByteArray kind = sj(cwd.path() + u"/outside"_s);
        QCOMPARE(readWhole(qbytes(common::cataloguePath(testing::bytes(kind)))).code, 3);
    }

    void largeAndEmptyFiles()
    {
        testing::TempCwd cwd;
        // The bytes follow i * 7 % 251 and include zero bytes, so a read that stopped at a 0x00 or
        // at a fixed length would differ.
        QByteArray large(200 * 1000 + 3, '\0');
        for (qsizetype i = 0; i < large.size(); ++i)
            large[i] = char(i * 7 % 251);
        testing::writeFile(u"買う物/l.csv"_s, large);
        testing::writeFile(u"買う物/e.csv"_s, QByteArray());
        QCOMPARE(readWhole("\x94\x83\x82\xa4\x95\xa8\\l.csv").text, large);
        const Outcome empty = readWhole("\x94\x83\x82\xa4\x95\xa8\\e.csv");
        QCOMPARE(empty.code, 0);
        QCOMPARE(empty.text, QByteArray());
    }

    // A buffer used again holds the new file's bytes and nothing of what it
    // held before, whether that was longer, shorter or nothing.
    void readIntoUsedBuffer_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("content");

        const QByteArray content = "BM" + QByteArray(70 * 1000, 'x') + "end";
        QTest::newRow("longer before") << QByteArray(100 * 1000, 'o') << content;
        QTest::newRow("shorter before") << QByteArray("old") << content;
        QTest::newRow("nothing before") << QByteArray() << content;
        // A long earlier content must not survive an empty file being read into the same buffer.
        QTest::newRow("empty file after a long one") << QByteArray(100 * 1000, 'o') << QByteArray();
    }

    void readIntoUsedBuffer()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, content);
        testing::TempCwd cwd;
        testing::writeFile(u"買う物/f.csv"_s, content);
        std::string bytes = testing::bytes(before);
        // This overload fills the given string and replaces whatever it held.
        toolkit::readWholeFile("\x94\x83\x82\xa4\x95\xa8\\f.csv", bytes);
        QCOMPARE(qbytes(bytes), content);
    }

    // A file whose size the host does not report (0 for the kernel's own
    // files) is still read to its end.
    void fileWithoutReportedSize()
    {
        testing::TempCwd cwd;
        QVERIFY(QDir().mkpath(u"買う物"_s));
        // The link's target is a kernel file, which reports no size.
        QVERIFY(QFile::link(u"/proc/self/cmdline"_s, u"買う物/p.csv"_s));
        QFile direct(u"/proc/self/cmdline"_s);
        QVERIFY(direct.open(QIODevice::ReadOnly));
        // The test process reads its own command line, the same file that readWhole later opens
        // through /proc/self.
        const QByteArray expected = direct.readAll();
        QVERIFY(!expected.isEmpty());
        // The reported size is 0, so a read that trusted the size would return nothing.
        QCOMPARE(QFileInfo(u"買う物/p.csv"_s).size(), 0);
        const Outcome outcome = readWhole("\x94\x83\x82\xa4\x95\xa8\\p.csv");
        QCOMPARE(outcome.code, 0);
        QCOMPARE(outcome.text, expected);
    }

    void injectedFaults_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<int>("errnoValue");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");

        const QString denied = u"ファイルへのアクセスが拒否されました"_s;
        const QString tooMany = u"オープンしたファイルが多すぎます"_s;
        QTest::newRow("open EACCES") << int(toolkit::InjectedFault::Open) << EACCES << 5 << denied;
        QTest::newRow("open EPERM") << int(toolkit::InjectedFault::Open) << EPERM << 5 << denied;
        QTest::newRow("open EMFILE") << int(toolkit::InjectedFault::Open) << EMFILE << 4 << tooMany;
        QTest::newRow("open ENFILE") << int(toolkit::InjectedFault::Open) << ENFILE << 4 << tooMany;
        QTest::newRow("open ENOENT in an existing folder")
            << int(toolkit::InjectedFault::Open) << ENOENT << 2 << u"ファイルが見つかりません"_s;
        // An errno value that has no table code passes through as the code itself, as ETXTBSY does
        // here and ENOSPC does below.
        QTest::newRow("open ETXTBSY") << int(toolkit::InjectedFault::Open) << ETXTBSY << ETXTBSY
                                      << u"I/O エラー (%1)"_s.arg(ETXTBSY);
        // EIO gives 1117 on both read and close.
        QTest::newRow("read EIO") << int(toolkit::InjectedFault::Read) << EIO << 1117 << u"I/O エラー (1117)"_s;
        QTest::newRow("read EACCES") << int(toolkit::InjectedFault::Read) << EACCES << 5 << denied;
        QTest::newRow("close EIO") << int(toolkit::InjectedFault::Close) << EIO << 1117 << u"I/O エラー (1117)"_s;
        QTest::newRow("close ENOSPC") << int(toolkit::InjectedFault::Close) << ENOSPC << ENOSPC
                                      << u"I/O エラー (%1)"_s.arg(ENOSPC);
    }

    void injectedFaults()
    {
        QFETCH(int, operation);
        QFETCH(int, errnoValue);
        QFETCH(int, code);
        QFETCH(QString, message);
        testing::TempCwd cwd;
        makeFixture({}, {u"買う物/くだもの.csv"_s, u"買う物/やさい.csv"_s});
        // The fault is keyed by the file name in UTF-8, and reading やさい.csv first shows that other
        // files are not hit.
        toolkit::injectFault(toolkit::InjectedFault{toolkit::InjectedFault::Operation(operation),
                                                    u"くだもの.csv"_s.toStdString(), errnoValue});
        const Outcome other = readWhole(sj(u"買う物\\やさい.csv"));
        QCOMPARE(other.code, 0);
        const Outcome failed = readWhole(sj(u"買う物\\くだもの.csv"));
        QCOMPARE(failed.code, code);
        QCOMPARE(failed.text, sj(message));
    }

    // EIO, EINTR and ESRCH share numbers with codes of the message table.
    void hostErrorsDoNotReadAsTableCodes()
    {
        // On Linux ESRCH, EINTR and EIO are 3, 4 and 5, the same numbers as table codes, so they
        // must map to IoDeviceErrorCode and not take those messages.
        for (int errnoValue : {ESRCH, EINTR, EIO})
            QCOMPARE(toolkit::inOutErrorCode(errnoValue, "x"), toolkit::IoDeviceErrorCode);
    }

    void catalogueFromHostFile()
    {
        testing::TempCwd cwd;
        testing::writeFile(u"買う物/くだもの.csv"_s, sj(u"りんご,120\r\nバナナ,98\r\n"));
        // The catalogue is loaded straight from the open host file through a HostFileSource, and
        // the file is closed only after the load.
        toolkit::HostFile file = toolkit::HostFile::openForReading(common::cataloguePath(testing::sj(u"くだもの")));
        toolkit::HostFileSource source(file);
        catalogue::CatalogueTable table;
        catalogue::loadCatalogueLines(source, table);
        file.close();
        QCOMPARE(table.RowCount(), 2);
        // Cells takes the column first and the row second, so (0, 1) is the second line's first
        // field.
        QCOMPARE(qbytes(table.Cells(0, 1)), sj(u"バナナ"));
        QCOMPARE(qbytes(table.Cells(1, 1)), QByteArray("98"));
    }

    void savingBesideOrInPlace_data()
    {
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<bool>("targetExists");
        QTest::addColumn<int>("targetMode");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("inPlace"); // the target keeps its file
        QTest::addColumn<bool>("refused"); // writing in place refused by the caller

        // A 0555 folder lets the unprivileged user write an existing writable file but not create
        // a new file beside it, so the save writes in place and the inode stays the same.
        QTest::newRow("writable file in a folder refusing new files") << 0555 << true << 0666 << 0 << true << false;
        QTest::newRow("no file in a folder refusing new files") << 0555 << false << 0 << 5 << false << false;
        QTest::newRow("read-only file in a folder refusing new files") << 0555 << true << 0444 << 5 << true << false;
        // In a folder that takes new files the save replaces the target, so the inode changes.
        QTest::newRow("writable file in an open folder is replaced") << 0777 << true << 0666 << 0 << false << false;
        // With writing in place refused and no room to create a file beside the target, the save
        // fails with 5 and the old file stays.
        QTest::newRow("writing in place refused") << 0555 << true << 0666 << 5 << true << true;
        QTest::newRow("replacing with writing in place refused") << 0777 << true << 0666 << 0 << false << true;
    }

    // Real permissions, not injected failures.
    void savingBesideOrInPlace()
    {
        QFETCH(int, folderMode);
        QFETCH(bool, targetExists);
        QFETCH(int, targetMode);
        QFETCH(int, code);
        QFETCH(bool, inPlace);
        QFETCH(bool, refused);
        testing::TempCwd cwd;
        // Others may read and search the test folder but not write to it, so nobody can reach f,
        // and whether new files can be made there depends on f's own mode.
        QVERIFY(QFile::setPermissions(cwd.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                      | QFile::ReadOther | QFile::ExeOther));
        QVERIFY(QDir().mkdir(u"f"_s));
        const QByteArray target = QFile::encodeName(cwd.path() + u"/f/x.csv"_s);
        const QByteArray previous = "previous\r\n";
        struct stat before {};
        if (targetExists) {
            testing::writeFile(u"f/x.csv"_s, previous);
            // The target is written and measured before f's mode is set, since a 0555 folder would
            // refuse creating it.
            QCOMPARE(::chmod(target.constData(), mode_t(targetMode)), 0);
            QCOMPARE(::stat(target.constData(), &before), 0);
        }
        QCOMPARE(::chmod("f", mode_t(folderMode)), 0);

        // Right after the save, f is made 0755 again before any check can return, so the temporary
        // folder can still be removed.
        const int result = saveUnprivileged(testing::bytes(target), "A,1\r\n",
                                            refused ? toolkit::HostSaveFile::InPlace::Refused
                                                    : toolkit::HostSaveFile::InPlace::Allowed);
        ::chmod("f", 0755);
        if (result == NoUnprivilegedUser)
            QSKIP("root cannot become nobody here");

        QCOMPARE(result, code);
        // f must hold x.csv alone, or nothing at all, so no temporary file is left beside the
        // target.
        QCOMPARE(QDir(u"f"_s).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 targetExists ? QStringList{u"x.csv"_s} : QStringList());
        if (!targetExists)
            return;
        // A failed save leaves the previous bytes.
        QCOMPARE(testing::readFile(u"f/x.csv"_s), code == 0 ? QByteArray("A,1\r\n") : previous);
        struct stat after {};
        QCOMPARE(::stat(target.constData(), &after), 0);
        // The same inode means the file was written in place, and a new inode means it was
        // replaced.
        QCOMPARE(after.st_ino == before.st_ino, inPlace);
        // Writing in place keeps the original owner instead of nobody.
        if (inPlace)
            QCOMPARE(after.st_uid, before.st_uid);
    }

    void kindLines_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArrayList>("lines");

        const QByteArrayList abc{"A", "B", "C"};
        QTest::newRow("CR LF") << raw("A\r\nB\r\nC\r\n") << abc;
        QTest::newRow("LF") << raw("A\nB\nC\n") << abc;
        // CR alone, LF alone and CR LF each end one line.
        QTest::newRow("CR") << raw("A\rB\rC\r") << abc;
        QTest::newRow("mixed ends") << raw("A\rB\nC") << abc;
        // A last line with no line end still counts, and one final line end adds no empty line.
        QTest::newRow("no final end") << raw("A\r\nB\r\nC") << abc;
        QTest::newRow("two final ends") << raw("A\r\nB\r\n\r\n") << QByteArrayList{"A", "B", ""};
        QTest::newRow("LF LF is two ends") << raw("A\n\nB") << QByteArrayList{"A", "", "B"};
        // LF followed by CR counts as two line ends, unlike CR followed by LF.
        QTest::newRow("LF CR is two ends") << raw("A\n\rB") << QByteArrayList{"A", "", "B"};
        QTest::newRow("empty middle line") << raw("A\r\n\r\nB") << QByteArrayList{"A", "", "B"};
        QTest::newRow("blanks kept") << sj(u" くだもの \r\n\tやさい\r\n") << QByteArrayList{sj(u" くだもの "), sj(u"\tやさい")};
        QTest::newRow("duplicates kept") << raw("A\nA") << QByteArrayList{"A", "A"};
        QTest::newRow("trail 0x5C") << sj(u"ソ\r\n表") << QByteArrayList{sj(u"ソ"), sj(u"表")};
        // A 0x00 ends the whole text, so B is kept and everything after the zero byte is dropped.
        QTest::newRow("0x00 ends the text") << raw("A\r\nB\0C\r\nD") << QByteArrayList{"A", "B"};
        QTest::newRow("empty text") << QByteArray() << QByteArrayList{};
        QTest::newRow("one line end") << raw("\r\n") << QByteArrayList{""};
        // A 0x00 at the start leaves no lines at all, the same as empty text.
        QTest::newRow("0x00 first") << raw("\0A") << QByteArrayList{};
    }

    void kindLines()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArrayList, lines);
        QByteArrayList split;
        for (const std::string &line : catalogue::splitKindLines(testing::bytes(text)))
            split << qbytes(line);
        QCOMPARE(split, lines);
    }

    void kindsFileRead()
    {
        testing::TempCwd cwd;
        testing::writeFile(u"買う物/買う物の種類.txt"_s, sj(u"いろいろ\r\nくだもの\r\n"));
        QByteArrayList kinds;
        // The file is written as 買う物/買う物の種類.txt, the host form of the path that kindsFilePath
        // gives.
        for (const std::string &kind : catalogue::splitKindLines(toolkit::readWholeFile(common::kindsFilePath())))
            kinds << qbytes(kind);
        QCOMPARE(kinds, (QByteArrayList{sj(u"いろいろ"), sj(u"くだもの")}));
    }
};

QTEST_APPLESS_MAIN(TestHostFiles)
#include "tst_hostfiles.moc"
