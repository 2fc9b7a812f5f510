// Japanese input into the kind selector through an input method: text being
// composed changes nothing, every committed conversion is one change of the
// kind.

#include "support/TestText.h"
#include "support/WindowFixture.h"
#include "support/WindowSupport.h"
#include "toolkit/Controls.h"
#include "toolkit/KindSelector.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using testing::sj;

namespace {

const QString Missing = QStringLiteral("ファイルが見つかりません.");

// Sends input-method events to the kind selector once it has the focus again,
// as the platform's input context does. A failure report takes the focus; the
// offscreen platform does not give it back when the report closes, so the
// window is activated again as a window manager would. Each step is "preedit:<text>" (composing,
// nothing committed), "commit:<text>" (a conversion committed, composing
// ended), "commit:<text>|<preedit>" (committed while the next composition
// starts) or "cancel" (composing ended without a commit).
void runInputMethod(QWidget *selector, const QStringList &steps)
{
    for (const QString &step : steps) {
        const QString verb = step.section(u':', 0, 0);
        const QString arg = step.section(u':', 1);
        QList<QInputMethodEvent::Attribute> attributes;
        QString preedit;
        QString commit;
        if (verb == QStringLiteral("preedit")) {
            preedit = arg;
        } else if (verb == QStringLiteral("commit")) {
            commit = arg.section(u'|', 0, 0);
            preedit = arg.section(u'|', 1);
        } else {
            QVERIFY2(verb == QStringLiteral("cancel"), qPrintable(step));
        }
        if (!preedit.isEmpty())
            attributes.append({QInputMethodEvent::Cursor, int(preedit.size()), 1});
        QInputMethodEvent event(preedit, attributes);
        if (!commit.isEmpty())
            event.setCommitString(commit);
        if (QGuiApplication::focusObject() != selector)
            selector->window()->activateWindow();
        QTRY_COMPARE(QGuiApplication::focusObject(), selector);
        QApplication::sendEvent(selector, &event);
    }
}

} // namespace

class InputMethodTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testing::WindowFixture> m_fixture;

private Q_SLOTS:
    void init() { m_fixture = std::make_unique<testing::WindowFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void conversions_data();
    void conversions();
};

void InputMethodTest::conversions_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("text");      // the kind afterwards, without text being composed
    QTest::addColumn<int>("changes");
    QTest::addColumn<int>("reports");       // catalogues not found
    QTest::addColumn<QString>("secondItem"); // catalogue row 2 afterwards

    const QString mixed = QStringLiteral("えんぴつ");
    QTest::newRow("composing only")
        << QStringList{QStringLiteral("preedit:く"), QStringLiteral("preedit:くだ"), QStringLiteral("preedit:くだもの")}
        << QString() << 0 << 0 << mixed;
    QTest::newRow("composing cancelled")
        << QStringList{QStringLiteral("preedit:や"), QStringLiteral("preedit:やさ"), QStringLiteral("cancel")}
        << QStringLiteral("いろいろ") << 0 << 0 << mixed;
    QTest::newRow("one conversion committed")
        << QStringList{QStringLiteral("preedit:く"), QStringLiteral("preedit:くだもの"), QStringLiteral("commit:くだもの")}
        << QStringLiteral("くだもの") << 1 << 0 << QStringLiteral("バナナ");
    QTest::newRow("one conversion per commit")
        << QStringList{QStringLiteral("preedit:ぶん"), QStringLiteral("commit:ぶん"), QStringLiteral("preedit:ぼう"),
                       QStringLiteral("commit:ぼう"), QStringLiteral("preedit:ぐ"), QStringLiteral("commit:ぐ")}
        << QStringLiteral("ぶんぼうぐ") << 3 << 2 << QStringLiteral("ボールペン");
    QTest::newRow("commit while the next composition starts")
        << QStringList{QStringLiteral("preedit:やさ"), QStringLiteral("commit:やさ|い"), QStringLiteral("commit:い")}
        << QStringLiteral("やさい") << 2 << 1 << QStringLiteral("トマト");
}

void InputMethodTest::conversions()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, text);
    QFETCH(int, changes);
    QFETCH(int, reports);
    QFETCH(QString, secondItem);

    TFormPelvarin05 &window = m_fixture->startWindow(testing::WindowFixture::Shown::Active);
    toolkit::KindSelector *selector = window.ComboBoxKauMonoShurui;
    // Entering with Tab selects the whole text: the first commit replaces it.
    selector->setFocus(Qt::TabFocusReason);
    QVERIFY(selector->testAttribute(Qt::WA_InputMethodEnabled));
    QSignalSpy kindChanges(selector, &toolkit::KindSelector::kindChanged);
    const QString title = window.LabelHyoudai->caption();
    testing::DialogAnswerer answerer;

    runInputMethod(selector, steps);

    QCOMPARE(selector->currentText(), text);
    QCOMPARE(int(kindChanges.count()), changes);
    QCOMPARE(answerer.texts(), QStringList(reports, Missing));
    QCOMPARE(window.StringGridKauMono.Cells(0, 1), sj(secondItem));
    // A change whose catalogue loads renews the sheet under the new kind.
    const bool renewed = changes > reports;
    QCOMPARE(window.LabelHyoudai->caption(),
             renewed ? QStringLiteral("買う物の種類:%1, 数:1～5").arg(text) : title);
}

PELVARIN_TEST_MAIN(InputMethodTest)
#include "tst_inputmethod.moc"
