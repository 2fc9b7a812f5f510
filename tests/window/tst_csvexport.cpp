// The catalogue export from the test panel, through the real save dialog:
// the file written, what the dialog proposes, and failures that must leave
// an existing file as it was.

#include "support/SmallFileSystem.h"
#include "support/TestText.h"
#include "support/WindowFixture.h"
#include "support/WindowSupport.h"
#include "toolkit/Controls.h"
#include "toolkit/HostFiles.h"
#include "toolkit/KindSelector.h"
#include "toolkit/SaveDialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// What the save dialog showed when it came up.
struct SeenDialog {
    // Captured in give() before the answer is applied, so these fields show what the program set
    // up, not what the test typed.
    QString title;
    QStringList nameFilters;
    QString selectedFilter;
    QString folder;
    QString proposedName; // the text of the name field
    // Checked by qtDialogSettingsAreNeitherReadNorWritten to see whether a folder planted in Qt's
    // own settings reached the program's dialog.
    QStringList history;
};

// How to answer one save dialog.
struct Answer {
    // True clicks Save, false clicks Cancel; name and filter are applied before either click.
    bool confirm;
    QString name;   // typed into the name field; empty leaves the proposal
    QString filter; // the file type chosen; empty leaves the preselected one
    // Connected to fileSelected, which fires during the Save click, before the dialog returns to
    // the program, so it can change the file system or limits between the choice and the write.
    std::function<void()> onConfirmed; // runs once the name is confirmed
};

// Empty name and filter keep what the dialog proposed.
Answer confirmed(const QString &name = {}, const QString &filter = {},
                 std::function<void()> onConfirmed = {})
{
    return {true, name, filter, std::move(onConfirmed)};
}

Answer cancelled(const QString &name = {}, const QString &filter = {})
{
    return {false, name, filter, {}};
}

// How the fixture's dialog answerer answers here: the save dialogs with the
// answers queued, in order (cancelled once none is left), recording what each
// showed; every other box with "OK".
class SaveDialogAnswers {
public:
    explicit SaveDialogAnswers(testing::DialogAnswerer &answerer) : m_answerer(answerer)
    {
        // The lambda captures this, so the fallback must be removed before this object dies; the
        // destructor does that.
        m_answerer.setFallback([this](QWidget *shown) {
            if (auto *dialog = qobject_cast<QFileDialog *>(shown))
                give(m_answers.isEmpty() ? cancelled() : m_answers.takeFirst(), dialog);
            else
                testing::pressOk(shown);
        });
    }
    ~SaveDialogAnswers() { m_answerer.setFallback({}); }

    void queue(Answer answer) { m_answers.append(std::move(answer)); }
    qsizetype pending() const { return m_answers.size(); }
    const QList<SeenDialog> &seen() const { return m_seen; }
    // The texts of the boxes other than the save dialog, and whether each
    // carried the stop icon.
    QStringList reports() const
    {
        QStringList texts;
        for (const testing::AnsweredDialog &box : m_answerer.answered())
            if (box.className == u"QMessageBox")
                texts.append(box.text);
        return texts;
    }
    // True when no message box was shown.
    bool allReportsStop() const
    {
        for (const testing::AnsweredDialog &box : m_answerer.answered())
            if (box.className == u"QMessageBox" && !box.stopIcon)
                return false;
        return true;
    }
    // Drops what was seen and answered so far but keeps queued answers; init uses it to forget
    // boxes from the window's start-up.
    void clear()
    {
        m_seen.clear();
        m_answerer.clear();
    }

private:
    void give(const Answer &answer, QFileDialog *dialog)
    {
        // Found by object name inside Qt's widget dialog; a native dialog or another layout lacks
        // them and ends the run.
        auto *nameField = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        if (!nameField || !buttons)
            qFatal("the save dialog lacks its name field or its buttons");
        // Recorded first, before the name or filter is changed.
        m_seen.append({dialog->windowTitle(), dialog->nameFilters(), dialog->selectedNameFilter(),
                       dialog->directory().absolutePath(), nameField->text(), dialog->history()});
        if (!answer.name.isEmpty())
            nameField->setText(answer.name);
        // The string must equal one of the dialog's filters, as CsvFilter and TextFilter do.
        if (!answer.filter.isEmpty())
            dialog->selectNameFilter(answer.filter);
        if (!answer.confirm) {
            buttons->button(QDialogButtonBox::Cancel)->click();
            return;
        }
        if (answer.onConfirmed)
            QObject::connect(dialog, &QFileDialog::fileSelected, dialog, answer.onConfirmed, Qt::DirectConnection);
        buttons->button(QDialogButtonBox::Save)->click();
    }

    testing::DialogAnswerer &m_answerer;
    QList<Answer> m_answers;
    QList<SeenDialog> m_seen;
};

// These must equal the program's filter texts exactly; dialogAsShown compares them with what the
// dialog lists.
const QString CsvFilter = u"csvファイル (*.csv)"_s;
const QString TextFilter = u"textファイル (*.txt)"_s;

using testing::sjBytes;

// Resolved against the current directory at call time, the folder the fixture's tests work in.
QString absolute(const QString &relative) { return QDir::current().absoluteFilePath(relative); }

// Everything in a folder, hidden entries included.
QStringList entriesOf(const QString &folder)
{
    // Hidden and system entries are included so a leftover temporary file beside the target shows
    // up; sorting by name keeps the comparisons stable.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

using Rows = QList<QStringList>;

// Every cell inside the table's counts, row by row.
Rows cellsOf(catalogue::CatalogueTable &table)
{
    // Only cells inside the current counts are read; text kept beyond them is not seen.
    Rows rows;
    for (int r = 0; r < table.RowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < table.ColCount(); ++c)
            row.append(testing::fromSj(table.Cells(c, r)));
        rows.append(row);
    }
    return rows;
}

// Chooses how failureLeavesExistingFile makes the export fail; FullFileSystem and
// ReadOnlyFileSystem need a small mounted file system.
enum class Fault {
    TargetBecomesFolder,
    MissingFolder,
    DeniedOnCreate,
    FailsAtClose,
    WriteBeyondLimit,
    FullFileSystem,
    ReadOnlyFileSystem
};

} // namespace

// Lets Fault be a column type of QTest data tables.
Q_DECLARE_METATYPE(Fault)

class CsvExportTest : public QObject {
    Q_OBJECT

private:
    // Lives for the whole test case; initTestCase points XDG_CONFIG_HOME at it.
    QTemporaryDir m_config;
    std::unique_ptr<testing::WindowFixture> m_fixture;
    std::unique_ptr<SaveDialogAnswers> m_answerer;

    // Valid only between init and cleanup, while m_fixture exists.
    TFormPelvarin05 &window() { return m_fixture->window(); }

    // Sets the table's counts and the cells of the rows given.
    void setTable(const Rows &rows, int colCount)
    {
        catalogue::CatalogueTable &table = window().StringGridKauMono;
        // Counts are set before the cells; a row shorter than colCount gets empty cells through
        // value(c).
        table.setRowCount(int(rows.size()));
        table.setColCount(colCount);
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < colCount; ++c)
                table.setCell(c, r, testing::sj(rows[r].value(c)));
    }

    // Clicks "CSVファイル保存" with the answer for its save dialog.
    void exportWith(Answer answer)
    {
        // The answer is queued before the click, because the modal dialog is answered inside
        // click().
        m_answerer->queue(std::move(answer));
        window().ButtonCSVFileSaveAs->click();
        // Zero pending shows that a dialog came up and took the answer.
        QCOMPARE(m_answerer->pending(), 0);
    }

    // The catalogue comes from 買う物/<kind>.csv, where these tests write it.
    void loadKind(const QString &kind)
    {
        window().ComboBoxKauMonoShurui->setKindText(kind);
        window().ButtonCSVFileSelect->click();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Qt's user settings go to a folder of the test's own.
        QVERIFY(m_config.isValid());
        // qtDialogSettingsAreNeitherReadNorWritten expects Qt's QtProject.conf in this folder.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    }
    void init()
    {
        m_fixture = std::make_unique<testing::WindowFixture>();
        // The export folder is made fresh for each test and before the window starts; the save
        // dialog opens in it when it exists.
        QVERIFY(QDir().mkdir(u"買うもの"_s));
        // Installed before startWindow so any box shown at start-up is answered with OK; clear()
        // then drops those records, so each test sees only its own.
        m_answerer = std::make_unique<SaveDialogAnswers>(m_fixture->answerer());
        m_fixture->startWindow(testing::WindowFixture::Shown::No);
        m_answerer->clear();
    }
    void cleanup()
    {
        toolkit::injectFault(std::nullopt);
        // The wrapper goes first, while the fixture's answerer it refers to still exists.
        m_answerer.reset();
        m_fixture.reset();
    }

    void exportFile_data();
    void exportFile();
    void failedStartUpLoadExportsOneEmptyLine();
    void dialogAsShown_data();
    void dialogAsShown();
    void cancelChangesNothing();
    void secondExportProposesFirstChoiceAndReplaces();
    void exportedFileLoadsBack();
    void failureLeavesExistingFile_data();
    void failureLeavesExistingFile();
    void folderRefusingNewFiles_data();
    void folderRefusingNewFiles();
    void failedExportToMissingFolderIsProposedAgain_data();
    void failedExportToMissingFolderIsProposedAgain();
    void pipeIsWrittenInPlace();
    void replacementKeepsLinkAndPermissions();
    void qtDialogSettingsAreNeitherReadNorWritten();
};

void CsvExportTest::exportFile_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<int>("colCount");
    QTest::addColumn<QString>("expected");

    // Each line, the last one included, ends in CRLF.
    QTest::newRow("three items in two columns")
        << Rows{{u"りんご"_s, u"120"_s}, {u"みかん"_s, u"50"_s}, {u"ノート"_s, u"150"_s}} << 2
        << u"りんご,120\r\nみかん,50\r\nノート,150\r\n"_s;
    // An empty last cell still gets its separator: "B,2," then CRLF.
    QTest::newRow("empty third column ends the line in a comma")
        << Rows{{u"A"_s, u"1"_s, u"x"_s}, {u"B"_s, u"2"_s, QString()}} << 3 << u"A,1,x\r\nB,2,\r\n"_s;
    // A field holding a blank, a comma or a double quote is wrapped in quotes, with inner quotes
    // doubled: 7"in becomes "7""in".
    QTest::newRow("blank, comma and double quote are quoted")
        << Rows{{u"赤い りんご"_s, u"120"_s}, {u"a,b"_s, u"5"_s}, {u"7\"in"_s, u"9"_s}} << 2
        << u"\"赤い りんご\",120\r\n\"a,b\",5\r\n\"7\"\"in\",9\r\n"_s;
}

void CsvExportTest::exportFile()
{
    QFETCH(Rows, rows);
    QFETCH(int, colCount);
    QFETCH(QString, expected);
    setTable(rows, colCount);

    exportWith(confirmed(absolute(u"買うもの/out.csv"_s)));

    QCOMPARE(m_answerer->reports(), QStringList());
    // The expected text goes through testing::sj before comparing bytes; the entries check shows
    // no temporary file was left beside out.csv.
    QCOMPARE(testing::bytes(testing::readFile(u"買うもの/out.csv"_s)), testing::sj(expected));
    QCOMPARE(entriesOf(u"買うもの"_s), QStringList{u"out.csv"_s});
    QCOMPARE(cellsOf(window().StringGridKauMono), rows);
}

void CsvExportTest::failedStartUpLoadExportsOneEmptyLine()
{
    // With the start-up catalogue removed, the second start-up's load fails, leaving the counts
    // reset.
    QVERIFY(QFile::remove(u"買う物/いろいろ.csv"_s));
    m_fixture->startWindow(testing::WindowFixture::Shown::No);
    QCOMPARE(m_answerer->reports(), QStringList{u"ファイルが見つかりません."_s});
    m_answerer->clear();

    exportWith(confirmed(absolute(u"買うもの/empty.csv"_s)));

    QCOMPARE(m_answerer->reports(), QStringList());
    // The reset table of one row and two empty cells exports as a single "," and CRLF.
    QCOMPARE(testing::readFile(u"買うもの/empty.csv"_s), QByteArray(",\r\n"));
}

void CsvExportTest::dialogAsShown_data()
{
    QTest::addColumn<bool>("folderExists");
    QTest::addColumn<QString>("expectedFolder");
    QTest::newRow("opens in 買うもの") << true << u"買うもの"_s;
    // An empty expectedFolder makes the expected folder the current directory itself.
    QTest::newRow("without 買うもの opens in the current directory") << false << QString();
}

void CsvExportTest::dialogAsShown()
{
    QFETCH(bool, folderExists);
    QFETCH(QString, expectedFolder);
    if (!folderExists)
        QVERIFY(QDir().rmdir(u"買うもの"_s));
    const QString currentDirectory = QDir::currentPath();
    const QString folder = QDir::current().absoluteFilePath(expectedFolder);
    // The folder as it was plus the one new file.
    QStringList expectedEntries = entriesOf(folder) << u"sheet.csv"_s;
    expectedEntries.sort();

    // A typed name without an extension is relative to the folder shown and
    // gets ".csv".
    exportWith(confirmed(u"sheet"_s));

    QCOMPARE(m_answerer->seen().size(), 1);
    const SeenDialog &seen = m_answerer->seen().first();
    QCOMPARE(seen.title, u"保存"_s);
    QCOMPARE(seen.nameFilters, (QStringList{CsvFilter, TextFilter}));
    QCOMPARE(seen.selectedFilter, CsvFilter);
    // Both sides are compared in cleaned form.
    QCOMPARE(seen.folder, QDir::cleanPath(folder));
    QCOMPARE(seen.proposedName, QString());
    QCOMPARE(m_answerer->reports(), QStringList());
    QStringList entries = entriesOf(folder);
    entries.sort();
    QCOMPARE(entries, expectedEntries);
    QVERIFY(testing::readFile(folder + u"/sheet.csv"_s).startsWith(sjBytes(u"りんご,120\r\n")));
    // The export does not leave the current directory changed.
    QCOMPARE(QDir::currentPath(), currentDirectory);
}

void CsvExportTest::cancelChangesNothing()
{
    testing::writeFile(u"買うもの/old.csv"_s, "keep\r\n");

    // The first cancel types a name and picks the text filter; the second dialog shows whether a
    // cancelled choice was kept.
    exportWith(cancelled(absolute(u"買うもの/old.csv"_s), TextFilter));
    exportWith(cancelled());

    QCOMPARE(testing::readFile(u"買うもの/old.csv"_s), QByteArray("keep\r\n"));
    QCOMPARE(entriesOf(u"買うもの"_s), QStringList{u"old.csv"_s});
    // A cancel keeps no name, and the filter index stays at 1.
    QCOMPARE(window().SaveDialogCSVSaveAs->FileName(), QString());
    QCOMPARE(window().SaveDialogCSVSaveAs->FilterIndex(), 1);
    QCOMPARE(m_answerer->seen().size(), 2);
    QCOMPARE(m_answerer->seen()[1].proposedName, QString());
    QCOMPARE(m_answerer->seen()[1].selectedFilter, CsvFilter);
    QCOMPARE(m_answerer->reports(), QStringList());
}

void CsvExportTest::secondExportProposesFirstChoiceAndReplaces()
{
    setTable({{u"A"_s, u"1"_s}}, 2);
    // The first export picks first.txt with the text filter; the second confirms the proposal
    // untouched.
    exportWith(confirmed(absolute(u"買うもの/first.txt"_s), TextFilter));
    QCOMPARE(testing::readFile(u"買うもの/first.txt"_s), QByteArray("A,1\r\n"));

    setTable({{u"B"_s, u"2"_s}, {u"C"_s, u"3"_s}}, 2);
    exportWith(confirmed()); // what is proposed

    QCOMPARE(m_answerer->seen().size(), 2);
    const SeenDialog &second = m_answerer->seen()[1];
    QCOMPARE(second.folder, absolute(u"買うもの"_s));
    QCOMPARE(second.proposedName, u"first.txt"_s);
    QCOMPARE(second.selectedFilter, TextFilter);
    // The second export replaced the file with no question asked, and left no extra entry.
    QCOMPARE(testing::readFile(u"買うもの/first.txt"_s), QByteArray("B,2\r\nC,3\r\n"));
    QCOMPARE(entriesOf(u"買うもの"_s), QStringList{u"first.txt"_s});
    // No question came up before the file was replaced.
    QCOMPARE(m_answerer->reports(), QStringList());
}

void CsvExportTest::exportedFileLoadsBack()
{
    // Quoted fields, a doubled quote, an empty middle cell and an empty last cell, all to be read
    // back after a round trip.
    testing::writeFile(u"買う物/元.csv"_s,
                       sjBytes(u"\"赤い りんご\",120,青森\r\n\"7\"\"in\",5\r\n\"a,b\",,x\r\n"));
    // Three fields per line, so loading 他 fills column 2 of row 1 with "old".
    testing::writeFile(u"買う物/他.csv"_s, "p,q,r\r\np,q,old\r\n");
    loadKind(u"元"_s);
    const Rows original = cellsOf(window().StringGridKauMono);
    QCOMPARE(original, (Rows{{u"赤い りんご"_s, u"120"_s, u"青森"_s},
                             {u"7\"in"_s, u"5"_s, QString()},
                             {u"a,b"_s, QString(), u"x"_s}}));

    exportWith(confirmed(absolute(u"買う物/先.csv"_s)));
    // 他 is loaded in between so every cell holds other text before 先 is loaded; only cells the
    // load writes return to their original values.
    loadKind(u"他"_s);
    loadKind(u"先"_s);

    // The empty last cell of row 1 is not written by the load: it keeps
    // what the previous catalogue left there.
    Rows expected = original;
    expected[1][2] = u"old"_s;
    QCOMPARE(cellsOf(window().StringGridKauMono), expected);
    QCOMPARE(m_answerer->reports(), QStringList());
}

void CsvExportTest::failureLeavesExistingFile_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("message");

    // All rows but the missing-folder one target this existing file.
    const QString target = u"買うもの/x.csv"_s;
    QTest::newRow("target turned into a folder") << Fault::TargetBecomesFolder << target
                                                 << u"ファイルへのアクセスが拒否されました."_s;
    // 794 checks that the failed export did not create this folder.
    QTest::newRow("folder missing") << Fault::MissingFolder << u"買うもの/無い/x.csv"_s
                                    << u"不正なファイル名です."_s;
    QTest::newRow("read-only file (injected EACCES)") << Fault::DeniedOnCreate << target
                                                      << u"ファイルへのアクセスが拒否されました."_s;
    QTest::newRow("disk full at close (injected ENOSPC)") << Fault::FailsAtClose << target
                                                          << u"I/O エラー (28)"_s;
    QTest::newRow("write beyond the file size limit") << Fault::WriteBeyondLimit << target
                                                      << u"I/O エラー (27)"_s;
    QTest::newRow("full file system") << Fault::FullFileSystem << target << u"I/O エラー (28)"_s;
    QTest::newRow("read-only file system") << Fault::ReadOnlyFileSystem << target << u"I/O エラー (30)"_s;
}

void CsvExportTest::failureLeavesExistingFile()
{
    QFETCH(Fault, fault);
    QFETCH(QString, target);
    QFETCH(QString, message);
    const QByteArray previous = "previous\r\n";
    std::unique_ptr<testing::SmallFileSystem> smallFileSystem;
    if (fault == Fault::FullFileSystem || fault == Fault::ReadOnlyFileSystem) {
        // Mounted over the export folder at 64k before x.csv is written, so the target lives
        // inside the small file system; without root the row is skipped.
        smallFileSystem = std::make_unique<testing::SmallFileSystem>(absolute(u"買うもの"_s), "64k");
        if (!smallFileSystem->mounted())
            QSKIP("mounting a small file system needs root");
    }
    testing::writeFile(u"買うもの/x.csv"_s, previous);
    if (fault == Fault::FullFileSystem)
        QVERIFY(smallFileSystem->fill());
    if (fault == Fault::ReadOnlyFileSystem)
        QVERIFY(smallFileSystem->makeReadOnly());
    const QStringList before = entriesOf(u"買うもの"_s);
    // Kept to show that the failed export leaves every cell as it was.
    const Rows table = cellsOf(window().StringGridKauMono);

    struct rlimit sizeLimit {};
    // The current limits are saved so they can be restored after the export.
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &sizeLimit), 0);
    std::function<void()> onConfirmed;
    switch (fault) {
    case Fault::TargetBecomesFolder:
        // Between the confirmation and the write, x.csv is replaced by an empty folder.
        onConfirmed = [target] {
            QFile::remove(target);
            QDir().mkdir(target);
        };
        break;
    case Fault::MissingFolder:
    case Fault::FullFileSystem:
    case Fault::ReadOnlyFileSystem:
        break;
    case Fault::DeniedOnCreate:
        // Opening a path matched by "/x.csv" fails with EACCES, as for a read-only file.
        toolkit::injectFault(toolkit::InjectedFault{toolkit::InjectedFault::Open, "/x.csv", EACCES});
        break;
    case Fault::FailsAtClose:
        // The file is written, and only its close fails with ENOSPC.
        toolkit::injectFault(toolkit::InjectedFault{toolkit::InjectedFault::Close, "/x.csv", ENOSPC});
        break;
    case Fault::WriteBeyondLimit:
        // The first line fits; the second is cut off by the limit.
        onConfirmed = [sizeLimit] {
            // SIGXFSZ is ignored so exceeding the 16-byte limit makes the write fail with an error
            // instead of killing the process.
            std::signal(SIGXFSZ, SIG_IGN);
            struct rlimit small = sizeLimit;
            small.rlim_cur = 16;
            ::setrlimit(RLIMIT_FSIZE, &small);
        };
        break;
    }

    exportWith(confirmed(absolute(target), {}, onConfirmed));
    ::setrlimit(RLIMIT_FSIZE, &sizeLimit);
    std::signal(SIGXFSZ, SIG_DFL);
    toolkit::injectFault(std::nullopt);

    QCOMPARE(m_answerer->reports(), QStringList{message});
    QVERIFY(m_answerer->allReportsStop());
    // Equal entries show that no temporary file was left and the target was neither removed nor
    // renamed.
    QCOMPARE(entriesOf(u"買うもの"_s), before);
    if (fault == Fault::TargetBecomesFolder) {
        QVERIFY(QFileInfo(target).isDir());
        QCOMPARE(entriesOf(target), QStringList());
    } else {
        QCOMPARE(testing::readFile(u"買うもの/x.csv"_s), previous);
    }
    QVERIFY(!QFileInfo::exists(u"買うもの/無い"_s));
    QCOMPARE(cellsOf(window().StringGridKauMono), table);
}

void CsvExportTest::folderRefusingNewFiles_data()
{
    QTest::addColumn<int>("errnoValue"); // of creating the temporary file
    QTest::addColumn<bool>("targetExists");
    QTest::addColumn<int>("sizeLimit"); // bytes a file may hold; 0 for no limit
    QTest::addColumn<QString>("message"); // the failure report; empty for none
    QTest::addColumn<QByteArray>("expected"); // the target afterwards

    // The 10 bytes "A,1\r\nB,2\r\n"; a limit of 5 admits exactly "A,1\r\n", and the second line
    // fails.
    const QByteArray exported = "A,1\r\nB,2\r\n";
    QTest::newRow("EACCES over a writable file") << EACCES << true << 0 << QString() << exported;
    QTest::newRow("EPERM over a writable file") << EPERM << true << 0 << QString() << exported;
    QTest::newRow("write beyond the size limit in place")
        << EACCES << true << 5 << u"I/O エラー (27)"_s << QByteArray("A,1\r\n");
    // Without a file there is nothing to write in place, so the refusal is reported and nothing is
    // created.
    QTest::newRow("no file to write in place") << EACCES << false << 0
                                               << u"ファイルへのアクセスが拒否されました."_s << QByteArray();
    // EROFS on the temporary file is reported as an error and the previous content stays, unlike
    // EACCES or EPERM.
    QTest::newRow("read-only file system is no refusal of the folder")
        << EROFS << true << 0 << u"I/O エラー (30)"_s << QByteArray("previous\r\n");
}

// A folder that takes no new file: creating the temporary file beside the
// target fails. An existing target is then written itself.
void CsvExportTest::folderRefusingNewFiles()
{
    QFETCH(int, errnoValue);
    QFETCH(bool, targetExists);
    QFETCH(int, sizeLimit);
    QFETCH(QString, message);
    QFETCH(QByteArray, expected);
    const QString target = u"買うもの/x.csv"_s;
    const QByteArray hostTarget = QFile::encodeName(absolute(target));
    struct stat before {};
    if (targetExists) {
        testing::writeFile(target, "previous\r\n");
        // A relative symlink in the same folder; the export names the link, not the file.
        QVERIFY(QFile::link(u"x.csv"_s, u"買うもの/link.csv"_s));
        QCOMPARE(::stat(hostTarget.constData(), &before), 0);
    }
    const QStringList entries = entriesOf(u"買うもの"_s);
    setTable({{u"A"_s, u"1"_s}, {u"B"_s, u"2"_s}}, 2);
    // Opens of the temporary file, matched by ".tmp", fail with the row's errno value.
    toolkit::injectFault(toolkit::InjectedFault{toolkit::InjectedFault::Open, ".tmp", errnoValue});

    struct rlimit limit {};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    std::function<void()> onConfirmed;
    if (sizeLimit > 0)
        onConfirmed = [limit, sizeLimit] {
            std::signal(SIGXFSZ, SIG_IGN);
            struct rlimit small = limit;
            small.rlim_cur = rlim_t(sizeLimit);
            ::setrlimit(RLIMIT_FSIZE, &small);
        };
    exportWith(confirmed(absolute(u"買うもの/link.csv"_s), {}, onConfirmed));
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, SIG_DFL);

    QCOMPARE(m_answerer->reports(), message.isEmpty() ? QStringList() : QStringList{message});
    // No temporary file is left, and no file appears when the target did not exist.
    QCOMPARE(entriesOf(u"買うもの"_s), entries);
    if (!targetExists)
        return;
    QCOMPARE(testing::readFile(target), expected);
    // The same file, through the link that named it.
    struct stat after {};
    QCOMPARE(::stat(hostTarget.constData(), &after), 0);
    // The same inode shows the file was written in place, not replaced by a new one.
    QCOMPARE(after.st_ino, before.st_ino);
    QVERIFY(QFileInfo(u"買うもの/link.csv"_s).isSymLink());
}

void CsvExportTest::failedExportToMissingFolderIsProposedAgain_data()
{
    QTest::addColumn<QString>("name"); // relative to the current directory
    QTest::addColumn<QString>("message");

    const QString badName = u"不正なファイル名です."_s;
    QTest::newRow("missing folder outside the one shown") << u"無い/x.csv"_s << badName;
    QTest::newRow("missing folders in the one shown") << u"買うもの/無い/深い/x.csv"_s << badName;
    QTest::newRow("folder that is a file") << u"買うもの/file/x.csv"_s << badName;
}

void CsvExportTest::failedExportToMissingFolderIsProposedAgain()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    testing::writeFile(u"買うもの/file"_s, "file\r\n");
    const QString confirmedName = absolute(name);

    exportWith(confirmed(confirmedName));
    exportWith(confirmed()); // what is proposed

    QCOMPARE(m_answerer->seen().size(), 2);
    QCOMPARE(m_answerer->seen()[1].proposedName, confirmedName);
    QCOMPARE(m_answerer->seen()[1].folder, absolute(u"買うもの"_s));
    QCOMPARE(window().SaveDialogCSVSaveAs->FileName(), confirmedName);
    QCOMPARE(m_answerer->reports(), (QStringList{message, message}));
    QCOMPARE(entriesOf(u"買うもの"_s), QStringList{u"file"_s});
    QCOMPARE(testing::readFile(u"買うもの/file"_s), QByteArray("file\r\n"));
}

void CsvExportTest::pipeIsWrittenInPlace()
{
    // A target that cannot be replaced by another file is written itself.
    const QByteArray pipeName = QFile::encodeName(absolute(u"買うもの/pipe.csv"_s));
    // Mode 0600 keeps the pipe private to the user running the test.
    QCOMPARE(::mkfifo(pipeName.constData(), 0600), 0);
    // A reader opened first with O_NONBLOCK returns at once and lets the program's open for
    // writing find a reader.
    const int reader = ::open(pipeName.constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(reader >= 0);
    setTable({{u"A"_s, u"1"_s}}, 2);

    exportWith(confirmed(absolute(u"買うもの/pipe.csv"_s)));

    char buffer[64] = {};
    // Reads at most 64 bytes; a count of -1 is clamped to 0 below, so an empty read fails the
    // comparison.
    const ssize_t count = ::read(reader, buffer, sizeof buffer);
    ::close(reader);
    QCOMPARE(QByteArray(buffer, int(qMax<ssize_t>(count, 0))), QByteArray("A,1\r\n"));
    struct stat status {};
    QCOMPARE(::stat(pipeName.constData(), &status), 0);
    // Still a FIFO, so it was written, not replaced.
    QVERIFY(S_ISFIFO(status.st_mode));
    QCOMPARE(entriesOf(u"買うもの"_s), QStringList{u"pipe.csv"_s});
    QCOMPARE(m_answerer->reports(), QStringList());
}

void CsvExportTest::replacementKeepsLinkAndPermissions()
{
    testing::writeFile(u"買うもの/real.csv"_s, "old\r\n");
    // Read and write for the owner and read for the group, to see that the replacement keeps them.
    const auto mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    QVERIFY(QFile::setPermissions(u"買うもの/real.csv"_s, mode));
    QVERIFY(QFile::link(u"real.csv"_s, u"買うもの/link.csv"_s));
    setTable({{u"A"_s, u"1"_s}}, 2);

    exportWith(confirmed(absolute(u"買うもの/link.csv"_s)));

    QVERIFY(QFileInfo(u"買うもの/link.csv"_s).isSymLink());
    QCOMPARE(testing::readFile(u"買うもの/real.csv"_s), QByteArray("A,1\r\n"));
    // User bits are masked out because QFile reports them for whoever runs the test.
    QCOMPARE(QFile::permissions(u"買うもの/real.csv"_s) & ~(QFile::ReadUser | QFile::WriteUser), mode);
    // The link and the real file only, with no temporary file left.
    QCOMPARE(entriesOf(u"買うもの"_s), (QStringList{u"link.csv"_s, u"real.csv"_s}));
    QCOMPARE(m_answerer->reports(), QStringList());
}

void CsvExportTest::qtDialogSettingsAreNeitherReadNorWritten()
{
    const QString conf = m_config.filePath(u"QtProject.conf"_s);
    const QString planted = absolute(u"買う物"_s);
    // A plain dialog of Qt's, opened in the folder given, if any; gives the
    // history it showed.
    auto plainQtDialogHistory = [](const QString &folder) {
        // Qt's widget dialog, which keeps its history in Qt's settings.
        QFileDialog plain;
        plain.setOption(QFileDialog::DontUseNativeDialog);
        if (!folder.isEmpty())
            plain.setDirectory(folder);
        return plain.history();
    };

    // Qt's own dialog keeps its history in the folder of the test: a dialog
    // made and destroyed there writes it, the next one reads it.
    QFile::remove(conf);
    // The first dialog, opened in the planted folder, writes the history; the second, opened
    // anywhere, must read it back.
    plainQtDialogHistory(planted);
    QVERIFY2(QFileInfo::exists(conf), "Qt's file dialog keeps its settings elsewhere");
    QVERIFY(plainQtDialogHistory({}).contains(planted));
    const QByteArray kept = testing::readFile(conf);

    exportWith(confirmed(absolute(u"買うもの/out.csv"_s)));
    m_fixture->endWindow();

    QCOMPARE(m_answerer->seen().size(), 1);
    // The program's dialog did not show the planted folder, so it did not read Qt's settings; the
    // unchanged bytes after endWindow show it wrote none.
    QVERIFY(!m_answerer->seen().first().history.contains(planted));
    QCOMPARE(testing::readFile(conf), kept);
    QCOMPARE(entriesOf(m_config.path()), QStringList{u"QtProject.conf"_s});
    // Afterwards Qt's settings are where they were.
    QVERIFY(plainQtDialogHistory({}).contains(planted));
}

// A main with the default screen, as in the other window tests.
PELVARIN_TEST_MAIN(CsvExportTest)
#include "tst_csvexport.moc"
