// The kind list: the kinds file read into the kind selector at start-up and by
// the test panel's button.

#include "support/TestText.h"
#include "support/WindowSupport.h"
#include "toolkit/ApplicationSetup.h"
#include "toolkit/Controls.h"
#include "toolkit/KindSelector.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString KindsFile = QStringLiteral("買う物/買う物の種類.txt");
const QString BrokenMessage = QStringLiteral("'買い物の種類.txt'が無いか、または壊れています。");

using testing::sjBytes;

QStringList entriesOf(const toolkit::KindSelector *selector)
{
    QStringList entries;
    for (int i = 0; i < selector->count(); ++i)
        entries.append(selector->itemText(i));
    return entries;
}

} // namespace

class KindListTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testing::TempCwd> m_cwd;
    std::unique_ptr<TFormPelvarin05> m_window;

    TFormPelvarin05 &startWindow()
    {
        m_window = std::make_unique<TFormPelvarin05>();
        testing::showWindow(*m_window);
        return *m_window;
    }

private Q_SLOTS:
    void init()
    {
        m_cwd = std::make_unique<testing::TempCwd>();
        testing::copySampleData();
    }
    void cleanup()
    {
        m_window.reset();
        m_cwd.reset();
    }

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
        QTest::newRow("0x00 ends the text")
            << sjBytes(QStringLiteral("くだもの\r\nやさい")) + QByteArray("\0", 1)
                   + sjBytes(QStringLiteral("パン\r\nいろいろ\r\n"))
            << QStringList{QStringLiteral("くだもの"), QStringLiteral("やさい")};
        QTest::newRow("empty file") << QByteArray() << QStringList{};
    }

    // Every line is one entry; the kind stays "いろいろ" whatever the list holds,
    // and its catalogue is loaded.
    void fileAtStart()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, entries);
        testing::writeFile(KindsFile, content);

        testing::ModalAnswerer answerer;
        TFormPelvarin05 &window = startWindow();
        QCOMPARE(answerer.texts(), QStringList{});
        QCOMPARE(entriesOf(window.ComboBoxKauMonoShurui), entries);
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
        QVERIFY(QFile::remove(KindsFile));
        if (cause == QStringLiteral("folder"))
            QVERIFY(QDir().mkpath(KindsFile));

        testing::ModalAnswerer answerer;
        TFormPelvarin05 &window = startWindow();
        QCOMPARE(answerer.texts(), QStringList{BrokenMessage});
        const testing::AnsweredDialog dialog = answerer.answered().first();
        QCOMPARE(dialog.objectName, QStringLiteral("MessageDialog"));
        QVERIFY(!dialog.windowWasVisible);
        QCOMPARE(entriesOf(window.ComboBoxKauMonoShurui), QStringList{QStringLiteral("いろいろ")});
        QCOMPARE(window.ComboBoxKauMonoShurui->currentText(), QStringLiteral("いろいろ"));
        QCOMPARE(window.LabelHyoudai->caption(), QStringLiteral("買う物の種類:いろいろ, 数:1～5"));
        QVERIFY(testing::itemCount(window) > 0);
    }

    // Reloading replaces the list but neither changes the kind nor renews the
    // sheet; a reload that fails leaves the list as it was.
    void reloadKeepsKindAndSheet()
    {
        TFormPelvarin05 &window = startWindow();
        toolkit::KindSelector *selector = window.ComboBoxKauMonoShurui;
        selector->setKindText(QStringLiteral("おかし"));
        const QPointer<QWidget> item = testing::itemsOf(window, 1).value(0);
        QVERIFY(item);
        const QString title = window.LabelHyoudai->caption();
        QSignalSpy kindChanges(selector, &toolkit::KindSelector::kindChanged);
        testing::ModalAnswerer answerer;

        testing::writeFile(KindsFile, sjBytes(QStringLiteral("やさい\r\nおかし\r\n")));
        window.ButtonKauMonoShuruiYomikomi->click();
        QCOMPARE(entriesOf(selector), (QStringList{QStringLiteral("やさい"), QStringLiteral("おかし")}));
        QCOMPARE(selector->currentText(), QStringLiteral("おかし"));
        QCOMPARE(answerer.texts(), QStringList{});

        QVERIFY(QFile::remove(KindsFile));
        window.ButtonKauMonoShuruiYomikomi->click();
        QCOMPARE(answerer.texts(), QStringList{BrokenMessage});
        QCOMPARE(entriesOf(selector), (QStringList{QStringLiteral("やさい"), QStringLiteral("おかし")}));
        QCOMPARE(selector->currentText(), QStringLiteral("おかし"));

        QCOMPARE(kindChanges.count(), 0);
        QVERIFY(item);
        QCOMPARE(window.LabelHyoudai->caption(), title);
    }
};

PELVARIN_TEST_MAIN(KindListTest)
#include "tst_kindlist.moc"
