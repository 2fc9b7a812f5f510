// Long runs in one process: thousands of renewals, changes of kind and
// changes of the count range. The window must own exactly its fixed controls
// and the items of the current sheet throughout, and nothing may grow.

#include "support/TestText.h"
#include "support/WindowFixture.h"
#include "support/WindowSupport.h"
#include "toolkit/ComponentRegistry.h"
#include "toolkit/Controls.h"
#include "toolkit/CountField.h"
#include "toolkit/KindSelector.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <unistd.h>

using namespace Qt::StringLiterals;

#if defined(__SANITIZE_ADDRESS__)
#define PELVARIN_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PELVARIN_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

// The process's resident memory in bytes.
qint64 residentBytes()
{
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * ::sysconf(_SC_PAGESIZE);
}

} // namespace

class LongRunsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testing::WindowFixture> m_fixture;
    testing::DialogAnswerer *m_answerer = nullptr; // the fixture's
    TFormPelvarin05 *m_window = nullptr;           // the fixture's
    toolkit::ComponentRegistry *m_registry = nullptr;
    // Everything the window owns besides the items, and the names among it.
    qsizetype m_fixedObjects = 0;
    qsizetype m_fixedNames = 0;
    qint64 m_residentAfterWarmUp = 0;

    TFormPelvarin05 &window() { return *m_window; }

    qsizetype ownedObjects() const { return m_window->findChildren<QObject *>().size(); }

    // The window holds its fixed controls and the current items, nothing more.
    bool holdsFixedAndItems(const char *where, int step)
    {
        const int items = testing::itemCount(window());
        const qsizetype objects = ownedObjects();
        const qsizetype names = m_registry->count();
        if (objects == m_fixedObjects + items && names == m_fixedNames + items)
            return true;
        qWarning("%s %d: %d items, %lld objects (fixed %lld), %lld names (fixed %lld)", where, step, items,
                 qint64(objects), qint64(m_fixedObjects), qint64(names), qint64(m_fixedNames));
        return false;
    }

    // Every row holds between lower and upper items, each a picture and its label.
    bool rowsWithin(int lower, int upper) const
    {
        for (int row = 1; row <= 4; ++row) {
            const qsizetype controls = testing::itemsOf(*m_window, row).size();
            if (controls % 2 != 0 || controls < 2 * lower || controls > 2 * upper)
                return false;
        }
        return true;
    }

    QWidget *firstItem() const { return testing::itemsOf(*m_window, 1).value(0); }

private Q_SLOTS:
    void initTestCase()
    {
        m_fixture = std::make_unique<testing::WindowFixture>();
        // Two kinds: the first with a catalogue, the second without one.
        testing::writeFile(u"買う物/買う物の種類.txt"_s, testing::sjBytes(u"くだもの\r\nどうぶつ\r\n"));
        m_answerer = &m_fixture->answerer();
        m_window = &m_fixture->startWindow();
        m_registry = m_window->findChild<toolkit::ComponentRegistry *>();
        QVERIFY(m_registry);
        QCOMPARE(m_answerer->texts(), QStringList());

        // One of each operation first, so that whatever the window makes once
        // on first use is there before counting.
        window().ButtonNew->click();
        window().ComboBoxKauMonoShurui->setFocus();
        QTest::keyClick(window().ComboBoxKauMonoShurui, Qt::Key_Down);
        QTest::keyClick(window().ComboBoxKauMonoShurui, Qt::Key_Up);
        QCOMPARE(window().ComboBoxKauMonoShurui->currentText(), u"くだもの"_s);
        QTest::mouseClick(window().SpinEditKazuMin->upButton(), Qt::LeftButton);
        QTest::mouseClick(window().SpinEditKazuMin->downButton(), Qt::LeftButton);
        QCOMPARE(m_answerer->texts(), QStringList{u"ファイルが見つかりません."_s});
        m_answerer->clear();

        const int items = testing::itemCount(window());
        QVERIFY(items >= 8);
        m_fixedObjects = ownedObjects() - items;
        m_fixedNames = m_registry->count() - items;
        // The layout's named controls and the registry itself at least.
        QVERIFY(m_fixedObjects > 40);
        QVERIFY(m_fixedNames > 40);
    }
    void cleanupTestCase()
    {
        m_window = nullptr;
        m_answerer = nullptr;
        m_fixture.reset();
    }

    void renewals();
    void kindChanges();
    void countChanges();
    void nothingGrew();
};

void LongRunsTest::renewals()
{
    constexpr int Renewals = 10000;
    QElapsedTimer timer;
    timer.start();
    for (int i = 1; i <= Renewals; ++i) {
        const QPointer<QWidget> previous = firstItem();
        window().ButtonNew->click();
        if (!previous.isNull() || !rowsWithin(1, 5))
            QFAIL(qPrintable(u"renewal %1 left the previous sheet or made a wrong one"_s.arg(i)));
        if (!holdsFixedAndItems("renewal", i))
            QFAIL("the window's controls grew");
        if (i == 100)
            m_residentAfterWarmUp = residentBytes();
    }
    qInfo("%d renewals: %lld ms", Renewals, timer.elapsed());
    QCOMPARE(m_answerer->texts(), QStringList());
}

// Half of the changes go to a kind without a catalogue: each of those is
// reported and keeps the sheet; the other half load and renew.
void LongRunsTest::kindChanges()
{
    constexpr int Changes = 1000;
    toolkit::KindSelector *kinds = window().ComboBoxKauMonoShurui;
    kinds->setFocus();
    QElapsedTimer timer;
    timer.start();
    for (int i = 1; i <= Changes; ++i) {
        const bool toMissing = i % 2 == 1;
        const QPointer<QWidget> previous = firstItem();
        QTest::keyClick(kinds, toMissing ? Qt::Key_Down : Qt::Key_Up);
        const QString expectedKind = toMissing ? u"どうぶつ"_s : u"くだもの"_s;
        if (kinds->currentText() != expectedKind)
            QFAIL(qPrintable(u"change %1 chose %2"_s.arg(i).arg(kinds->currentText())));
        if (m_answerer->texts().size() != (i + 1) / 2)
            QFAIL(qPrintable(u"change %1: %2 reports"_s.arg(i).arg(m_answerer->texts().size())));
        // A failed load keeps the sheet; a good one renews it.
        if (previous.isNull() == toMissing)
            QFAIL(qPrintable(u"change %1 kept or replaced the wrong sheet"_s.arg(i)));
        if (!holdsFixedAndItems("kind change", i))
            QFAIL("the window's controls grew");
    }
    qInfo("%d changes of kind: %lld ms", Changes, timer.elapsed());
    QCOMPARE(m_answerer->texts().size(), Changes / 2);
    QCOMPARE(QSet<QString>(m_answerer->texts().begin(), m_answerer->texts().end()),
             QSet<QString>{u"ファイルが見つかりません."_s});
    QCOMPARE(window().LabelHyoudai->caption(), u"買う物の種類:くだもの, 数:1～5"_s);
    m_answerer->clear();
}

// The lower end steps 1, 2, 1 and the upper end 5, 4, 5, by the fields'
// arrow buttons; every change renews within the new range.
void LongRunsTest::countChanges()
{
    constexpr int Changes = 1000;
    toolkit::CountField *lower = window().SpinEditKazuMin;
    toolkit::CountField *upper = window().SpinEditKazuMax;
    QElapsedTimer timer;
    timer.start();
    for (int i = 1; i <= Changes; ++i) {
        const int step = (i - 1) % 4;
        QToolButton *button = step == 0 ? lower->upButton()
                            : step == 1 ? lower->downButton()
                            : step == 2 ? upper->downButton()
                                        : upper->upButton();
        const int expectedLower = step == 0 ? 2 : 1;
        const int expectedUpper = step == 2 ? 4 : 5;
        const QPointer<QWidget> previous = firstItem();
        QTest::mouseClick(button, Qt::LeftButton);
        if (window().countLower() != expectedLower || window().countUpper() != expectedUpper)
            QFAIL(qPrintable(u"change %1 gave %2 to %3"_s.arg(i).arg(window().countLower()).arg(window().countUpper())));
        if (!previous.isNull() || !rowsWithin(expectedLower, expectedUpper))
            QFAIL(qPrintable(u"change %1 did not renew within its range"_s.arg(i)));
        if (!holdsFixedAndItems("count change", i))
            QFAIL("the window's controls grew");
    }
    qInfo("%d changes of the count range: %lld ms", Changes, timer.elapsed());
    QCOMPARE(m_answerer->texts(), QStringList());
    QCOMPARE(window().LabelHyoudai->caption(), u"買う物の種類:くだもの, 数:1～5"_s);
}

// Memory: once warmed up, 11,500 more renewals add no more than caches may.
// Under the address sanitiser freed memory is held back on purpose, and its
// leak check at exit takes this place.
void LongRunsTest::nothingGrew()
{
#ifdef PELVARIN_ADDRESS_SANITIZER
    QSKIP("resident memory is no measure under the address sanitiser; its leak check runs at exit");
#else
    QVERIFY(m_residentAfterWarmUp > 0);
    const qint64 growth = residentBytes() - m_residentAfterWarmUp;
    qInfo("resident memory grew by %lld KiB after the warm-up", growth / 1024);
    QVERIFY2(growth < 32 * 1024 * 1024, qPrintable(QString::number(growth)));
#endif
}

PELVARIN_TEST_MAIN(LongRunsTest)
#include "tst_longruns.moc"
