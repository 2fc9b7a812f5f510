// Faults of the host while the window runs: files that cannot be read, and
// the data folder going away and coming back. Each fault is reported with
// its message, and the window works again once the fault is gone.

#include "support/TestText.h"
#include "support/WindowFixture.h"
#include "support/WindowSupport.h"
#include "toolkit/Controls.h"
#include "toolkit/CountField.h"
#include "toolkit/HostFiles.h"
#include "toolkit/KindSelector.h"

#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTest>

#include <cerrno>

using namespace Qt::StringLiterals;

namespace {

QByteArray picture(int width, int height) { return testing::solidBitmap(width, height, Qt::blue); }

QStringList entriesOf(const QComboBox *box)
{
    QStringList entries;
    for (int i = 0; i < box->count(); ++i)
        entries.append(box->itemText(i));
    return entries;
}

const QString BrokenKindsFile = u"'買い物の種類.txt'が無いか、または壊れています。"_s;
const QString DataFolder = u"買う物"_s;

enum class Fault { None, FolderInPlace, OpenDenied, ReadError, CloseError };

} // namespace

Q_DECLARE_METATYPE(Fault)

class FaultsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testing::WindowFixture> m_fixture;
    testing::DialogAnswerer *m_answerer = nullptr; // the fixture's

    TFormPelvarin05 &startWindow() { return m_fixture->startWindow(); }

    // Makes the fault on the file (relative to the current directory).
    static void makeFault(Fault fault, const QString &file)
    {
        const std::string suffix = QFileInfo(file).fileName().toStdString();
        switch (fault) {
        case Fault::None:
            break;
        case Fault::FolderInPlace:
            QVERIFY(QFile::remove(file));
            QVERIFY(QDir().mkdir(file));
            break;
        case Fault::OpenDenied:
            toolkit::injectFault(toolkit::InjectedFault{toolkit::InjectedFault::Open, suffix, EACCES});
            break;
        case Fault::ReadError:
            toolkit::injectFault(toolkit::InjectedFault{toolkit::InjectedFault::Read, suffix, EIO});
            break;
        case Fault::CloseError:
            toolkit::injectFault(toolkit::InjectedFault{toolkit::InjectedFault::Close, suffix, EIO});
            break;
        }
    }

    // Takes the fault away again: the file is back as it was.
    static void endFault(Fault fault, const QString &file, const QByteArray &content)
    {
        toolkit::injectFault(std::nullopt);
        if (fault == Fault::FolderInPlace) {
            QVERIFY(QDir().rmdir(file));
            testing::writeFile(file, content);
        }
    }

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<testing::WindowFixture>();
        m_answerer = &m_fixture->answerer();
    }
    void cleanup()
    {
        toolkit::injectFault(std::nullopt);
        m_answerer = nullptr;
        m_fixture.reset();
    }

    void unreadablePicture_data();
    void unreadablePicture();
    void unreadableKindsFile_data();
    void unreadableKindsFile();
    void dataFolderVanishesAndComesBack();
};

void FaultsTest::unreadablePicture_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::newRow("a folder in its place") << Fault::FolderInPlace;
    QTest::newRow("open denied") << Fault::OpenDenied;
    QTest::newRow("read error") << Fault::ReadError;
    QTest::newRow("close error") << Fault::CloseError;
}

// A picture that cannot be read stops the renewal at its item with the
// message for a file that cannot be opened; the file itself is untouched.
void FaultsTest::unreadablePicture()
{
    QFETCH(Fault, fault);
    const QString file = u"買う物/t/A.bmp"_s;
    const QByteArray content = picture(12, 8);
    testing::writeFile(u"買う物/t.csv"_s, "A,100\r\n");
    testing::writeFile(file, content);
    TFormPelvarin05 &window = startWindow();
    window.SpinEditKazuMax->setText(u"1"_s);
    window.ComboBoxKauMonoShurui->setKindText(u"t"_s);
    window.ButtonCSVFileSelect->click();
    QCOMPARE(m_answerer->texts(), QStringList());

    makeFault(fault, file);
    window.ButtonNew->click();
    QCOMPARE(m_answerer->texts(), QStringList{u"ファイル 買う物\\t\\A.bmp は開けません."_s});
    QVERIFY(m_answerer->answered().first().stopIcon);
    QCOMPARE(testing::itemCount(window), 0);
    QCOMPARE(window.LabelHyoudai->caption(), u"買う物の種類:t, 数:1～1"_s);

    endFault(fault, file, content);
    QCOMPARE(testing::readFile(file), content);
    m_answerer->clear();
    window.ButtonNew->click();
    QCOMPARE(m_answerer->texts(), QStringList());
    QCOMPARE(testing::itemCount(window), 8);
    QCOMPARE(testing::itemsOf(window, 1).at(0)->size(), QSize(12, 8));
}

void FaultsTest::unreadableKindsFile_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::newRow("open denied") << Fault::OpenDenied;
    QTest::newRow("read error") << Fault::ReadError;
    QTest::newRow("close error") << Fault::CloseError;
}

// Reading the kinds file again fails with the fixed message and keeps the
// list, the kind and the sheet; once the fault is gone it reads the file.
void FaultsTest::unreadableKindsFile()
{
    QFETCH(Fault, fault);
    const QString file = u"買う物/買う物の種類.txt"_s;
    TFormPelvarin05 &window = startWindow();
    const QStringList entries = entriesOf(window.ComboBoxKauMonoShurui);
    QCOMPARE(entries.size(), 6);
    const QPointer<QWidget> item = testing::itemsOf(window, 1).value(0);
    QVERIFY(item);

    testing::writeFile(file, testing::sjBytes(u"やさい\r\nパン"));
    makeFault(fault, file);
    window.ButtonKauMonoShuruiYomikomi->click();
    QCOMPARE(m_answerer->texts(), QStringList{BrokenKindsFile});
    QCOMPARE(m_answerer->answered().first().objectName, u"MessageDialog"_s);
    QCOMPARE(entriesOf(window.ComboBoxKauMonoShurui), entries);
    QCOMPARE(window.ComboBoxKauMonoShurui->currentText(), u"いろいろ"_s);
    QVERIFY(item);

    endFault(fault, file, {});
    m_answerer->clear();
    window.ButtonKauMonoShuruiYomikomi->click();
    QCOMPARE(m_answerer->texts(), QStringList());
    QCOMPARE(entriesOf(window.ComboBoxKauMonoShurui), (QStringList{u"やさい"_s, u"パン"_s}));
    QVERIFY(item);
}

// The data folder is renamed away while the program runs: every operation
// that reads it reports its failure and the window stays usable; once the
// folder is back, every operation works again.
void FaultsTest::dataFolderVanishesAndComesBack()
{
    TFormPelvarin05 &window = startWindow();
    toolkit::KindSelector *kinds = window.ComboBoxKauMonoShurui;
    const QStringList entries = entriesOf(kinds);
    QCOMPARE(entries.value(0), u"いろいろ"_s);
    QCOMPARE(entries.value(1), u"くだもの"_s);
    QCOMPARE(entries.value(2), u"やさい"_s);
    QVERIFY(QDir().rename(DataFolder, u"away"_s));

    // A renewal: the first picture cannot be opened.
    window.ButtonNew->click();
    QCOMPARE(m_answerer->answered().size(), 1);
    const QRegularExpression pictureReport(u"^ファイル 買う物\\\\いろいろ\\\\[^\\\\]+\\.bmp は開けません\\.$"_s);
    QVERIFY2(pictureReport.match(m_answerer->texts().first()).hasMatch(), qPrintable(m_answerer->texts().first()));
    QCOMPARE(testing::itemCount(window), 0);

    // A change of kind by the user: the catalogue load fails, no renewal.
    m_answerer->clear();
    kinds->setFocus();
    QTest::keyClick(kinds, Qt::Key_Down);
    QCOMPARE(kinds->currentText(), u"くだもの"_s);
    QCOMPARE(m_answerer->texts(), QStringList{u"不正なファイル名です."_s});
    QCOMPARE(window.LabelHyoudai->caption(), u"買う物の種類:いろいろ, 数:1～5"_s);
    QCOMPARE(window.StringGridKauMono.RowCount(), 1);

    // The test panel's catalogue load and kind list.
    m_answerer->clear();
    window.ButtonCSVFileSelect->click();
    window.ButtonKauMonoShuruiYomikomi->click();
    QCOMPARE(m_answerer->texts(), (QStringList{u"不正なファイル名です."_s, BrokenKindsFile}));
    QCOMPARE(entriesOf(kinds), entries);

    // Nothing was made in the folder's place.
    QVERIFY(!QFileInfo::exists(DataFolder));
    QVERIFY(QDir().rename(u"away"_s, DataFolder));

    m_answerer->clear();
    testing::writeFile(u"買う物/買う物の種類.txt"_s, testing::sjBytes(u"いろいろ\r\nくだもの\r\nやさい\r\nパン"));
    window.ButtonKauMonoShuruiYomikomi->click();
    QCOMPARE(entriesOf(kinds), (QStringList{u"いろいろ"_s, u"くだもの"_s, u"やさい"_s, u"パン"_s}));
    window.ButtonCSVFileSelect->click();
    QVERIFY(window.StringGridKauMono.RowCount() > 1);
    window.ButtonNew->click();
    QCOMPARE(window.LabelHyoudai->caption(), u"買う物の種類:くだもの, 数:1～5"_s);
    QVERIFY(testing::itemCount(window) >= 8);
    // The reloaded list's current entry is its first; two steps reach やさい.
    kinds->setFocus();
    QTest::keyClick(kinds, Qt::Key_Down);
    QTest::keyClick(kinds, Qt::Key_Down);
    QCOMPARE(kinds->currentText(), u"やさい"_s);
    QCOMPARE(window.LabelHyoudai->caption(), u"買う物の種類:やさい, 数:1～5"_s);
    QVERIFY(testing::itemCount(window) >= 8);
    QCOMPARE(m_answerer->texts(), QStringList());
}

PELVARIN_TEST_MAIN(FaultsTest)
#include "tst_faults.moc"
