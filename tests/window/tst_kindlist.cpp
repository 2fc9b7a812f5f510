// The kind list: the kinds file read into the kind selector at start-up and by
// the test panel's button.

#include "common/DataPaths.h"
#include "generation/TitleLine.h"
#include "support/TestText.h"
#include "support/WindowFixture.h"
#include "support/WindowSupport.h"
#include "toolkit/ApplicationSetup.h"
#include "toolkit/Controls.h"
#include "toolkit/CountField.h"
#include "toolkit/HostFiles.h"
#include "toolkit/KindSelector.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace {

// A relative path, like every path the tests write; the tests replace, remove or turn it into a
// folder before the window reads it, so start-up and the reload button see what the test put
// there.
const QString KindsFile = QStringLiteral("買う物/買う物の種類.txt");
// Compared exactly against the report's text, whether the kinds file is missing, is a folder or
// was removed before a reload, so its wording must match the window's message character for
// character.
const QString BrokenMessage = QStringLiteral("'買い物の種類.txt'が無いか、または壊れています。");

using testing::qbytes;
using testing::raw;
using testing::sjBytes;

// Item texts in index order, so a comparison checks order and duplicates too; an empty selector
// gives an empty list.
QStringList entriesOf(const toolkit::KindSelector *selector)
{
    QStringList entries;
    for (int i = 0; i < selector->count(); ++i)
        entries.append(selector->itemText(i));
    return entries;
}

} // namespace

// QtTest calls init before and cleanup after each test function and each data row, so every row
// starts from a newly built fixture.
class KindListTest : public QObject {
    Q_OBJECT

private:
    // Owned here; empty between cleanup and the next init.
    std::unique_ptr<testing::WindowFixture> m_fixture;

    // Active is needed where the test clicks the list or types keys, as chosenLineByteForByte and
    // editedChoiceIsTypedText do; Exposed is enough elsewhere.
    TFormPelvarin05 &startWindow(bool active = false)
    {
        using Shown = testing::WindowFixture::Shown;
        return m_fixture->startWindow(active ? Shown::Active : Shown::Exposed);
    }

    // Opens the list and clicks its entry at the index.
    void chooseWithMouse(int index) { testing::chooseKindWithMouse(m_fixture->window(), index); }

    // Writes the kind's catalogue, one item "X" at 5 yen, and the item's
    // picture of 13 x 11 pixels where the host finds the paths of the kind.
    static void writeKindFiles(const QByteArray &kind)
    {
        // The paths are built from the kind's raw bytes, not from decoded text, and then passed
        // through hostFileName, so a kind whose bytes are not readable text still names the very
        // files the window opens.
        const std::string bytes = testing::bytes(kind);
        testing::writeFile(QString::fromStdString(toolkit::hostFileName(common::cataloguePath(bytes))),
                           "X,5\r\n");
        testing::writeFile(QString::fromStdString(toolkit::hostFileName(common::picturePath(bytes, "X"))),
                           testing::solidBitmap(13, 11, Qt::red));
    }

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<testing::WindowFixture>();
    }
    void cleanup() { m_fixture.reset(); }

    // Worked examples: "LF CR is two line ends" gives three entries, the middle one empty; "two
    // final line ends" gives an empty third entry but no fourth, since the last line end only
    // closes a line.
    void fileAtStart_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("entries");

        const QStringList three{QStringLiteral("くだもの"), QStringLiteral("やさい"), QStringLiteral("パン")};
        QTest::newRow("CR LF") << sjBytes(QStringLiteral("くだもの\r\nやさい\r\nパン\r\n")) << three;
        QTest::newRow("LF") << sjBytes(QStringLiteral("くだもの\nやさい\nパン\n")) << three;
        QTest::newRow("CR") << sjBytes(QStringLiteral("くだもの\rやさい\rパン\r")) << three;
        QTest::newRow("no final line end") << sjBytes(QStringLiteral("くだもの\r\nやさい\r\nパン")) << three;
        QTest::newRow("two final line ends")
            << sjBytes(QStringLiteral("くだもの\r\nやさい\r\n\r\n"))
            << QStringList{QStringLiteral("くだもの"), QStringLiteral("やさい"), QString()};
        QTest::newRow("LF CR is two line ends")
            << sjBytes(QStringLiteral("くだもの\n\rやさい"))
            << QStringList{QStringLiteral("くだもの"), QString(), QStringLiteral("やさい")};
        QTest::newRow("empty middle line")
            << sjBytes(QStringLiteral("くだもの\r\n\r\nやさい\r\n"))
            << QStringList{QStringLiteral("くだもの"), QString(), QStringLiteral("やさい")};
        QTest::newRow("blanks kept")
            << sjBytes(QStringLiteral("くだもの \r\n やさい\r\n"))
            << QStringList{QStringLiteral("くだもの "), QStringLiteral(" やさい")};
        QTest::newRow("duplicates kept in file order")
            << sjBytes(QStringLiteral("やさい\r\nくだもの\r\nやさい\r\n"))
            << QStringList{QStringLiteral("やさい"), QStringLiteral("くだもの"), QStringLiteral("やさい")};
        // パン and いろいろ are lost although a line end comes before them: reading stops at the 0x00,
        // not at the next line.
        QTest::newRow("0x00 ends the text")
            << sjBytes(QStringLiteral("くだもの\r\nやさい")) + QByteArray("\0", 1)
                   + sjBytes(QStringLiteral("パン\r\nいろいろ\r\n"))
            << QStringList{QStringLiteral("くだもの"), QStringLiteral("やさい")};
        // No entries and no report, yet the kind is still いろいろ and its catalogue loads.
        QTest::newRow("empty file") << QByteArray() << QStringList{};
    }

    // Every line is one entry; the kind stays "いろいろ" whatever the list holds,
    // and its catalogue is loaded.
    void fileAtStart()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, entries);
        testing::writeFile(KindsFile, content);

        testing::DialogAnswerer answerer;
        TFormPelvarin05 &window = startWindow();
        QCOMPARE(answerer.texts(), QStringList{});
        QCOMPARE(entriesOf(window.ComboBoxKauMonoShurui), entries);
        // The kind is checked as bytes and the shown text separately, since the two can differ, as
        // editedChoiceIsTypedText shows.
        QCOMPARE(qbytes(window.kind()), sjBytes(QStringLiteral("いろいろ")));
        QCOMPARE(window.ComboBoxKauMonoShurui->currentText(), QStringLiteral("いろいろ"));
        QCOMPARE(window.LabelHyoudai->caption(), QStringLiteral("買う物の種類:いろいろ, 数:1～5"));
        QVERIFY(testing::itemCount(window) > 0);
    }

    void unreadableAtStart_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::newRow("missing") << QStringLiteral("missing");
        QTest::newRow("a folder in its place") << QStringLiteral("folder");
    }

    // The fixed message comes up before the window is shown; start-up goes on
    // with the layout's one entry and the kind "いろいろ".
    void unreadableAtStart()
    {
        QFETCH(QString, cause);
        // The test expects a kinds file before start; if removal fails the row stops here.
        QVERIFY(QFile::remove(KindsFile));
        if (cause == QStringLiteral("folder"))
            QVERIFY(QDir().mkpath(KindsFile));

        testing::DialogAnswerer answerer;
        TFormPelvarin05 &window = startWindow();
        QCOMPARE(answerer.texts(), QStringList{BrokenMessage});
        const testing::AnsweredDialog dialog = answerer.answered().first();
        QCOMPARE(dialog.objectName, QStringLiteral("MessageDialog"));
        // False means the report came up before the window was shown.
        QVERIFY(!dialog.windowWasVisible);
        QCOMPARE(entriesOf(window.ComboBoxKauMonoShurui), QStringList{QStringLiteral("いろいろ")});
        QCOMPARE(window.ComboBoxKauMonoShurui->currentText(), QStringLiteral("いろいろ"));
        QCOMPARE(window.LabelHyoudai->caption(), QStringLiteral("買う物の種類:いろいろ, 数:1～5"));
        QVERIFY(testing::itemCount(window) > 0);
    }

    void chosenLineByteForByte_data()
    {
        QTest::addColumn<QByteArray>("line");

        QTest::newRow("ordinary text") << sjBytes(QStringLiteral("くだもの"));
        QTest::newRow("blank at the end") << sjBytes(QStringLiteral("やさい "));
        QTest::newRow("trail 0x5C") << sjBytes(QStringLiteral("ソ表"));
        QTest::newRow("control bytes") << raw("a\x1a\x1c\x7f\x01b");
        QTest::newRow("single bytes 0x80, 0xA0, 0xFD to 0xFF") << raw("\x80\xa0\xfd\xfe\xff");
        QTest::newRow("half-width katakana") << raw("\xb8\xc0\xde\xd3\xc9");
        QTest::newRow("lead byte before a blank") << raw("k\x81 x");
        QTest::newRow("lead byte at the end") << raw("k\x81");
        QTest::newRow("pair the table lacks") << raw("\x85\x40k");
        QTest::newRow("twin written with another code") << raw("\xed\x40");
        QTest::newRow("empty line") << QByteArray();
    }

    // A line chosen from the list is the kind with exactly the line's bytes:
    // in the title line and in the paths of its catalogue and pictures.
    void chosenLineByteForByte()
    {
        QFETCH(QByteArray, line);
        // いろいろ stays first so start-up has its usual entry; the line under test sits at index 1,
        // which chooseWithMouse clicks.
        testing::writeFile(KindsFile, sjBytes(QStringLiteral("いろいろ\r\n")) + line + "\r\n");
        writeKindFiles(line);
        testing::DialogAnswerer answerer;
        TFormPelvarin05 &window = startWindow(true);
        // Lower end first, then the upper, so the range narrows from 1～5 to 1～1 without the lower
        // end passing the upper; titleLine is then called with 1, 1.
        window.SpinEditKazuMin->setText(QStringLiteral("1"));
        window.SpinEditKazuMax->setText(QStringLiteral("1"));

        chooseWithMouse(1);
        QCOMPARE(answerer.texts(), QStringList{});
        // Exactly the line's bytes: "k\x81" keeps its last lead byte, and the empty line gives an
        // empty kind.
        QCOMPARE(qbytes(window.kind()), line);
        QCOMPARE(qbytes(window.LabelHyoudai->captionBytes()),
                 qbytes(generation::titleLine(testing::bytes(line), 1, 1)));
        QCOMPARE(window.StringGridKauMono.RowCount(), 1);
        QCOMPARE(window.StringGridKauMono.Cells(0, 0), std::string("X"));
        // A 13 x 11 picture proves the item's picture came from the path built from the line's
        // bytes.
        QCOMPARE(testing::itemsOf(window, 4).value(0)->size(), QSize(13, 11));
    }

    // Once the chosen text is edited, the kind is the text typed, converted;
    // a reload of the list keeps the chosen line's bytes.
    void editedChoiceIsTypedText()
    {
        // The same bytes as the row "pair the table lacks"; the selector shows them as U+FFFD, as
        // the checks below expect.
        const QByteArray line = raw("\x85\x40");
        testing::writeFile(KindsFile, sjBytes(QStringLiteral("いろいろ\r\n")) + line + "\r\n");
        writeKindFiles(line);
        testing::DialogAnswerer answerer;
        TFormPelvarin05 &window = startWindow(true);
        chooseWithMouse(1);
        // The reload after the choice must not turn the kind into the converted text of the entry.
        window.ButtonKauMonoShuruiYomikomi->click();
        QCOMPARE(qbytes(window.kind()), line);

        // The closed list and the failure report leave no window active on
        // the offscreen platform.
        const auto typeKey = [&window](Qt::Key key) {
            // Run before every key, since focus is not given back after the list or the report
            // closes.
            window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window));
            window.ComboBoxKauMonoShurui->setFocus(Qt::MouseFocusReason);
            // The cursor goes to the end without selecting, so the key is added to the text
            // instead of replacing it.
            window.ComboBoxKauMonoShurui->lineEdit()->end(false);
            QTest::keyClick(QApplication::focusWidget(), key);
        };
        typeKey(Qt::Key_X);
        QCOMPARE(window.ComboBoxKauMonoShurui->currentText(), QStringLiteral("\uFFFDx"));
        QCOMPARE(qbytes(window.kind()), raw("\xfc\xfcx"));
        QCOMPARE(answerer.texts(), QStringList{QStringLiteral("ファイルが見つかりません.")});
        // Typed back to the entry's text, it is still typed text.
        typeKey(Qt::Key_Backspace);
        // Backspace gives back the entry's shown text, but the kind is FC FC, not the line's 85
        // 40.
        QCOMPARE(window.ComboBoxKauMonoShurui->currentText(), QStringLiteral("\uFFFD"));
        QCOMPARE(qbytes(window.kind()), raw("\xfc\xfc"));
    }

    // Reloading replaces the list but neither changes the kind nor renews the
    // sheet; a reload that fails leaves the list as it was.
    void reloadKeepsKindAndSheet()
    {
        TFormPelvarin05 &window = startWindow();
        toolkit::KindSelector *selector = window.ComboBoxKauMonoShurui;
        // Set before the spy and the answerer exist, so neither counts this change.
        selector->setKindText(QStringLiteral("おかし"));
        // A QPointer turns null if the widget is deleted, so the check at the end shows the sheet
        // was not renewed.
        const QPointer<QWidget> item = testing::itemsOf(window, 1).value(0);
        QVERIFY(item);
        const QString title = window.LabelHyoudai->caption();
        QSignalSpy kindChanges(selector, &toolkit::KindSelector::kindChanged);
        testing::DialogAnswerer answerer;

        // おかし moves to index 1, yet the current text stays おかし.
        testing::writeFile(KindsFile, sjBytes(QStringLiteral("やさい\r\nおかし\r\n")));
        window.ButtonKauMonoShuruiYomikomi->click();
        QCOMPARE(entriesOf(selector), (QStringList{QStringLiteral("やさい"), QStringLiteral("おかし")}));
        QCOMPARE(selector->currentText(), QStringLiteral("おかし"));
        QCOMPARE(answerer.texts(), QStringList{});

        // With the file gone the reload fails: only the report is added, and the list is the one
        // from the earlier reload.
        QVERIFY(QFile::remove(KindsFile));
        window.ButtonKauMonoShuruiYomikomi->click();
        QCOMPARE(answerer.texts(), QStringList{BrokenMessage});
        QCOMPARE(entriesOf(selector), (QStringList{QStringLiteral("やさい"), QStringLiteral("おかし")}));
        QCOMPARE(selector->currentText(), QStringLiteral("おかし"));

        // Neither reload, the good one or the failing one, emitted kindChanged.
        QCOMPARE(kindChanges.count(), 0);
        QVERIFY(item);
        QCOMPARE(window.LabelHyoudai->caption(), title);
    }
};

PELVARIN_TEST_MAIN(KindListTest)
#include "tst_kindlist.moc"
