// Loading the catalogue of the current kind from the window, and what a
// failed load leaves for the next renewal.

#include "support/TestText.h"
#include "support/WindowFixture.h"
#include "support/WindowSupport.h"
#include "toolkit/Controls.h"
#include "toolkit/HostFiles.h"
#include "toolkit/KindSelector.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <cerrno>

// Each test function gets a fresh WindowFixture from init, and cleanup tears it down, so no window
// state or folder change carries over between rows.
class CatalogueSelectTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testing::WindowFixture> m_fixture;

private Q_SLOTS:
    void init() { m_fixture = std::make_unique<testing::WindowFixture>(); }
    void cleanup()
    {
        // The injected fault is cleared before the fixture goes, so a fault set by one data row
        // can never reach the next row or the fixture's teardown.
        toolkit::injectFault(std::nullopt);
        m_fixture.reset();
    }

    void failedLoads_data();
    void failedLoads();
    void failedLoadLeavesRowZeroForNextRenewal();
    void loadFromTestPanelDoesNotRenew();
};

// Each row gives the kind typed into the selector, a setup step applied just before the load (""
// for none), and the one message box text expected. The two path rows check that kind names
// leading out of the data folder get the same message as a missing data folder.
void CatalogueSelectTest::failedLoads_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("message");
    QTest::newRow("no catalogue") << QStringLiteral("どうぶつ") << QString()
                                  << QStringLiteral("ファイルが見つかりません.");
    QTest::newRow("no data folder") << QStringLiteral("くだもの") << QStringLiteral("remove folder")
                                    << QStringLiteral("不正なファイル名です.");
    QTest::newRow("folder in its place") << QStringLiteral("くだもの") << QStringLiteral("folder")
                                         << QStringLiteral("ファイルへのアクセスが拒否されました.");
    QTest::newRow("access denied") << QStringLiteral("くだもの") << QStringLiteral("deny")
                                   << QStringLiteral("ファイルへのアクセスが拒否されました.");
    QTest::newRow("read error") << QStringLiteral("くだもの") << QStringLiteral("read error")
                                << QStringLiteral("I/O エラー (1117)");
    QTest::newRow("parent step") << QStringLiteral("..\\..\\etc\\passwd") << QString()
                                 << QStringLiteral("不正なファイル名です.");
    QTest::newRow("absolute") << QStringLiteral("/etc/passwd") << QString()
                              << QStringLiteral("不正なファイル名です.");
}

void CatalogueSelectTest::failedLoads()
{
    QFETCH(QString, kind);
    QFETCH(QString, setup);
    QFETCH(QString, message);

    TFormPelvarin05 window;
    // Row count and the first and last names are taken before any setup, to check later that a
    // failed load keeps the cells even outside the reset counts.
    const int rowsBefore = window.StringGridKauMono.RowCount();
    // More than one row is needed, so the last cell checked differs from row 0.
    QVERIFY(rowsBefore > 1);
    const std::string firstName(window.StringGridKauMono.Cells(0, 0));
    const std::string lastName(window.StringGridKauMono.Cells(0, rowsBefore - 1));

    if (setup == QStringLiteral("remove folder"))
        QVERIFY(QDir(QStringLiteral("買う物")).removeRecursively());
    if (setup == QStringLiteral("folder")) {
        QVERIFY(QFile::remove(QStringLiteral("買う物/くだもの.csv")));
        // The catalogue file is replaced by a folder of the same name, so opening it as a file
        // fails.
        QVERIFY(QDir().mkdir(QStringLiteral("買う物/くだもの.csv")));
    }
    if (setup == QStringLiteral("deny"))
        toolkit::injectFault(toolkit::InjectedFault{toolkit::InjectedFault::Open, "くだもの.csv", EACCES});
    if (setup == QStringLiteral("read error"))
        toolkit::injectFault(toolkit::InjectedFault{toolkit::InjectedFault::Read, "くだもの.csv", EIO});

    testing::DialogAnswerer answerer;
    window.ComboBoxKauMonoShurui->setKindText(kind);
    window.ButtonCSVFileSelect->click();
    QCOMPARE(answerer.texts(), QStringList{message});
    // For the read-error row only the message is checked, not the table.
    if (setup != QStringLiteral("read error")) {
        // A failed open leaves the counts reset and every cell as it was.
        QCOMPARE(window.StringGridKauMono.RowCount(), 1);
        QCOMPARE(window.StringGridKauMono.ColCount(), 2);
        QCOMPARE(window.StringGridKauMono.Cells(0, 0), firstName);
        QCOMPARE(window.StringGridKauMono.Cells(0, rowsBefore - 1), lastName);
    }
}

void CatalogueSelectTest::failedLoadLeavesRowZeroForNextRenewal()
{
    TFormPelvarin05 window;
    const QString firstName = testing::fromSj(window.StringGridKauMono.Cells(0, 0));
    // QPointer turns null when its widget is destroyed, so the loop below can tell whether the
    // load removed any item.
    QList<QPointer<QWidget>> before;
    for (QWidget *item : testing::itemsOf(window, 1))
        before.append(item);
    // Taken to show that the load alone does not change the title.
    const QString title = window.LabelHyoudai->caption();

    testing::DialogAnswerer answerer;
    window.ComboBoxKauMonoShurui->setKindText(QStringLiteral("どうぶつ"));
    window.ButtonCSVFileSelect->click();
    // The load alone renews nothing.
    for (const QPointer<QWidget> &item : before)
        QVERIFY(!item.isNull());
    QCOMPARE(window.LabelHyoudai->caption(), title);

    // The next renewal draws row 0, the first item of the previous catalogue,
    // and looks its picture up in the new kind's folder.
    window.ButtonNew->click();
    // Two boxes are expected: the load's "not found", then the renewal's failure to open row 0's
    // picture in the どうぶつ folder, named after the previous catalogue's first item.
    QCOMPARE(answerer.texts(),
             (QStringList{QStringLiteral("ファイルが見つかりません."),
                          QStringLiteral("ファイル 買う物\\どうぶつ\\%1.bmp は開けません.").arg(firstName)}));
    // The title already names the new kind even though its catalogue did not load.
    QCOMPARE(window.LabelHyoudai->caption(), QStringLiteral("買う物の種類:どうぶつ, 数:1～5"));
}

void CatalogueSelectTest::loadFromTestPanelDoesNotRenew()
{
    TFormPelvarin05 window;
    // value(0) gives null when row 1 has no item, and the QVERIFY then fails.
    QPointer<QWidget> item = testing::itemsOf(window, 1).value(0);
    QVERIFY(item);
    window.ComboBoxKauMonoShurui->setKindText(QStringLiteral("くだもの"));
    testing::DialogAnswerer answerer;
    window.ButtonCSVFileSelect->click();
    // A successful load shows no box at all.
    QCOMPARE(answerer.answered().size(), 0);
    QVERIFY(!item.isNull());
    // The table holds the catalogue of the new kind, as its file says.
    const QStringList lines = testing::fromSj(testing::bytes(testing::readFile(QStringLiteral("買う物/くだもの.csv"))))
                                  .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(window.StringGridKauMono.RowCount(), int(lines.size()));
    for (int r = 0; r < lines.size(); ++r) {
        const QStringList fields = lines.at(r).split(u',');
        QCOMPARE(testing::fromSj(window.StringGridKauMono.Cells(0, r)), fields.at(0));
        QCOMPARE(testing::fromSj(window.StringGridKauMono.Cells(1, r)), fields.at(1));
    }
}

// Uses the default screen, since the DPI of 0 makes useOffscreenScreen change nothing.
PELVARIN_TEST_MAIN(CatalogueSelectTest)
#include "tst_catalogueselect.moc"
