// The settings box: the kind selector, the count fields, opening and closing.

#include "support/TestText.h"
#include "support/WindowFixture.h"
#include "support/WindowSupport.h"
#include "common/Failure.h"
#include "toolkit/ApplicationSetup.h"
#include "toolkit/Beep.h"
#include "toolkit/Controls.h"
#include "toolkit/CountField.h"
#include "toolkit/Dialogs.h"
#include "toolkit/EventGuard.h"
#include "toolkit/KindSelector.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString Missing = QStringLiteral("ファイルが見つかりません.");

// Counts renewals by the items of problem row 1: a renewal removes the row's
// items and then adds new ones, so every first addition after a removal is
// one renewal (the row holds items before each renewal in these tests).
class RenewalCounter : public QObject {
public:
    explicit RenewalCounter(QWidget *itemBox) { itemBox->installEventFilter(this); }
    int count() const { return m_count; }
    // Items added, also by renewals that fail after their first picture.
    int additions() const { return m_additions; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ChildRemoved) {
            m_removing = true;
        } else if (event->type() == QEvent::ChildAdded) {
            ++m_additions;
            if (m_removing)
                ++m_count;
            m_removing = false;
        }
        return false;
    }

private:
    int m_count = 0;
    int m_additions = 0;
    bool m_removing = false;
};

// The clock of the count fields' arrow repeat in this test: it stands still
// until the test advances it. The fields made while it exists take their
// repeat timers from it.
class ManualClock {
public:
    ManualClock() { install(); }
    ~ManualClock() { toolkit::CountField::setRepeatTimerMaker({}); }
    ManualClock(const ManualClock &) = delete;
    ManualClock &operator=(const ManualClock &) = delete;

    // The fields made from now on take their repeat timers from this clock.
    void install()
    {
        toolkit::CountField::setRepeatTimerMaker(
            [this](std::function<void()> tick) { return std::make_unique<Timer>(*this, std::move(tick)); });
    }

    // Takes milliseconds; moves the clock on by them, running each timer as
    // its time comes, earliest first (a timer a tick starts included).
    void advance(qint64 milliseconds)
    {
        const qint64 end = m_now + milliseconds;
        while (true) {
            const auto next = std::min_element(m_timers.begin(), m_timers.end(),
                                               [](Timer *a, Timer *b) { return a->dueAt() < b->dueAt(); });
            if (next == m_timers.end() || (*next)->dueAt() > end)
                break;
            m_now = (*next)->dueAt();
            (*next)->fire();
        }
        m_now = end;
    }

    // The delays the timers were started with, in order, since the last
    // clearDelays().
    QList<int> delays() const { return m_delays; }
    void clearDelays() { m_delays.clear(); }
    // Whether a timer is waiting.
    bool pending() const
    {
        return std::any_of(m_timers.begin(), m_timers.end(), [](Timer *t) { return t->dueAt() != Never; });
    }

private:
    static constexpr qint64 Never = std::numeric_limits<qint64>::max();

    class Timer : public toolkit::RepeatTimer {
    public:
        Timer(ManualClock &clock, std::function<void()> tick) : m_clock(clock), m_tick(std::move(tick))
        {
            m_clock.m_timers.push_back(this);
        }
        ~Timer() override { std::erase(m_clock.m_timers, this); }
        void start(int milliseconds) override
        {
            m_clock.m_delays.append(milliseconds);
            m_due = m_clock.m_now + milliseconds;
        }
        void stop() override { m_due = Never; }
        qint64 dueAt() const { return m_due; }
        void fire()
        {
            m_due = Never;
            m_tick();
        }

    private:
        ManualClock &m_clock;
        std::function<void()> m_tick;
        qint64 m_due = Never;
    };

    qint64 m_now = 0;
    std::vector<Timer *> m_timers;
    QList<int> m_delays;
};

QWidget *focused() { return QApplication::focusWidget(); }

// Types text into a control: ASCII as keys, anything else as text committed
// by an input method.
void typeText(QWidget *control, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(control, char(c.unicode()));
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QApplication::sendEvent(control, &commit);
        }
    }
}

} // namespace

class SettingsBoxTest : public QObject {
    Q_OBJECT

private:
    // Made before any window and gone after the last: the arrow repeat of
    // every count field here runs on it.
    ManualClock m_clock;
    std::unique_ptr<testing::WindowFixture> m_fixture;

    TFormPelvarin05 &startWindow() { return m_fixture->startWindow(testing::WindowFixture::Shown::Active); }
    // After a modal box the offscreen platform leaves no window active.
    void reactivate()
    {
        m_fixture->window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m_fixture->window()));
    }
    toolkit::CountField *field(const QString &name) const
    {
        TFormPelvarin05 &window = m_fixture->window();
        return name == QStringLiteral("min") ? window.SpinEditKazuMin : window.SpinEditKazuMax;
    }
    // Runs one step of a count-field scenario.
    void runStep(const QString &step);
    // Opens the list and clicks its entry at the index.
    void chooseWithMouse(int index);

private Q_SLOTS:
    void init()
    {
        m_clock.clearDelays();
        m_fixture = std::make_unique<testing::WindowFixture>();
    }
    void cleanup() { m_fixture.reset(); }

    void kindTypedCharacterByCharacter();
    void kindChoice_data();
    void kindChoice();
    void countScenarios_data();
    void countScenarios();
    void entrySelection_data();
    void entrySelection();
    void arrowButtonStepsOnRelease();
    void heldArrowRepeats();
    void heldArrowRepeatsOnTheWallClock();
    void failureWhileHoldingStopsTheRepeat();
    void failingNestedRenewalReportedOnce();
    void receiverFailureRaisedAfterEmit_data();
    void receiverFailureRaisedAfterEmit();
    void openAndClose();
    void focusAfterButtonHidesItself_data();
    void focusAfterButtonHidesItself();
    void accessibleNames_data();
    void accessibleNames();
    void kindSelectorAccessible();
};

void SettingsBoxTest::chooseWithMouse(int index) { testing::chooseKindWithMouse(m_fixture->window(), index); }

// Every character loads a catalogue; partial names without one are reported
// and leave the sheet and its title as they were. Nothing is completed.
void SettingsBoxTest::kindTypedCharacterByCharacter()
{
    TFormPelvarin05 &window = startWindow();
    toolkit::KindSelector *selector = window.ComboBoxKauMonoShurui;
    RenewalCounter renewals(window.GroupBoxKaumono1);
    const QPointer<QWidget> item = testing::itemsOf(window, 1).value(0);
    QVERIFY(item);
    const QString title = window.LabelHyoudai->caption();
    testing::DialogAnswerer answerer;

    selector->setFocus(Qt::TabFocusReason);
    QCOMPARE(selector->lineEdit()->selectedText(), QStringLiteral("いろいろ"));
    // Each report takes the focus for a while: type into the selector itself.
    typeText(selector, QStringLiteral("くだも"));
    QCOMPARE(selector->currentText(), QStringLiteral("くだも"));
    QCOMPARE(answerer.texts(), QStringList(3, Missing));
    QCOMPARE(renewals.count(), 0);
    QVERIFY(item);
    QCOMPARE(window.LabelHyoudai->caption(), title);

    typeText(selector, QStringLiteral("の"));
    QCOMPARE(answerer.texts().size(), 3);
    QCOMPARE(renewals.count(), 1);
    QCOMPARE(window.LabelHyoudai->caption(), QStringLiteral("買う物の種類:くだもの, 数:1～5"));

    // Deleting a character is a change too.
    QTest::keyClick(selector, Qt::Key_Backspace);
    QCOMPARE(answerer.texts(), QStringList(4, Missing));
    QCOMPARE(renewals.count(), 1);
    QCOMPARE(window.LabelHyoudai->caption(), QStringLiteral("買う物の種類:くだもの, 数:1～5"));
    QCOMPARE(selector->count(), 6);
}

void SettingsBoxTest::kindChoice_data()
{
    // Entries of the sample kinds file: いろいろ, くだもの, やさい, おかし,
    // ぶんぼうぐ, パン. The kind starts as "いろいろ" (entry 0).
    QTest::addColumn<QString>("startText");  // set by the program, no change
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("renewals");

    QTest::newRow("mouse choice") << QString() << QStringLiteral("mouse 2") << QStringLiteral("やさい") << 1;
    QTest::newRow("mouse choice of the current entry")
        << QString() << QStringLiteral("mouse 0") << QStringLiteral("いろいろ") << 1;
    QTest::newRow("mouse choice of the entry typed")
        << QStringLiteral("おかし") << QStringLiteral("mouse 3") << QStringLiteral("おかし") << 1;
    QTest::newRow("list keys Down Return")
        << QString() << QStringLiteral("list Down") << QStringLiteral("くだもの") << 1;
    QTest::newRow("Down key") << QString() << QStringLiteral("key Down") << QStringLiteral("くだもの") << 1;
    QTest::newRow("Up key after a Down")
        << QString() << QStringLiteral("key Down key Up") << QStringLiteral("いろいろ") << 2;
    QTest::newRow("Up key at the first entry")
        << QString() << QStringLiteral("key Up") << QStringLiteral("いろいろ") << 0;
    QTest::newRow("Tab on a text equal to an entry")
        << QStringLiteral("やさい") << QStringLiteral("key Tab") << QStringLiteral("やさい") << 0;
    QTest::newRow("Return on a text equal to an entry")
        << QStringLiteral("やさい") << QStringLiteral("key Return") << QStringLiteral("やさい") << 0;
    QTest::newRow("Return on a new text")
        << QStringLiteral("ぶどう") << QStringLiteral("key Return") << QStringLiteral("ぶどう") << 0;
    QTest::newRow("list opened and closed on an entry's text")
        << QStringLiteral("パン") << QStringLiteral("list Escape") << QStringLiteral("パン") << 0;
}

// A choice from the list loads and renews exactly once; Tab, Return and
// closing the list choose nothing, and Return adds nothing to the list.
void SettingsBoxTest::kindChoice()
{
    QFETCH(QString, startText);
    QFETCH(QString, action);
    QFETCH(QString, kind);
    QFETCH(int, renewals);

    TFormPelvarin05 &window = startWindow();
    toolkit::KindSelector *selector = window.ComboBoxKauMonoShurui;
    selector->setFocus(Qt::TabFocusReason);
    if (!startText.isEmpty())
        selector->setKindText(startText);
    RenewalCounter counter(window.GroupBoxKaumono1);
    testing::DialogAnswerer answerer;

    const QStringList words = action.split(u' ');
    for (qsizetype i = 0; i + 1 < words.size(); i += 2) {
        const QString &what = words.at(i);
        const QString &arg = words.at(i + 1);
        const Qt::Key key = arg == QStringLiteral("Down")     ? Qt::Key_Down
                            : arg == QStringLiteral("Up")     ? Qt::Key_Up
                            : arg == QStringLiteral("Tab")    ? Qt::Key_Tab
                            : arg == QStringLiteral("Return") ? Qt::Key_Return
                                                              : Qt::Key_Escape;
        if (what == QStringLiteral("mouse")) {
            chooseWithMouse(arg.toInt());
        } else if (what == QStringLiteral("list")) {
            QTest::keyClick(focused(), Qt::Key_F4);
            QTRY_VERIFY(selector->view()->isVisible());
            QTest::keyClick(selector->view(), key);
            if (key != Qt::Key_Escape)
                QTest::keyClick(selector->view(), Qt::Key_Return);
            QTRY_VERIFY(!selector->view()->isVisible());
        } else {
            QTest::keyClick(focused(), key);
        }
    }

    QCOMPARE(answerer.texts(), QStringList{});
    QCOMPARE(selector->currentText(), kind);
    QCOMPARE(counter.count(), renewals);
    if (renewals > 0)
        QCOMPARE(window.LabelHyoudai->caption(), QStringLiteral("買う物の種類:%1, 数:1～5").arg(kind));
    QCOMPARE(selector->count(), 6);
}

void SettingsBoxTest::runStep(const QString &step)
{
    const QString verb = step.section(u':', 0, 0);
    const QString arg = step.section(u':', 1);
    if (verb == QStringLiteral("enter")) {
        // Entering the field with the keyboard.
        field(arg)->setFocus(Qt::TabFocusReason);
    } else if (verb == QStringLiteral("type")) {
        typeText(focused(), arg);
    } else if (verb == QStringLiteral("key")) {
        static const QHash<QString, Qt::Key> keys{
            {QStringLiteral("Up"), Qt::Key_Up},         {QStringLiteral("Down"), Qt::Key_Down},
            {QStringLiteral("Return"), Qt::Key_Return}, {QStringLiteral("Enter"), Qt::Key_Enter},
            {QStringLiteral("Tab"), Qt::Key_Tab},       {QStringLiteral("Backspace"), Qt::Key_Backspace},
            {QStringLiteral("Delete"), Qt::Key_Delete}, {QStringLiteral("Left"), Qt::Key_Left}};
        QVERIFY2(keys.contains(arg), qPrintable(arg));
        QTest::keyClick(focused(), keys.value(arg));
    } else if (verb == QStringLiteral("paste")) {
        QApplication::clipboard()->setText(arg);
        QTest::keyClick(focused(), Qt::Key_V, Qt::ControlModifier);
    } else if (verb == QStringLiteral("click")) {
        // Clicking into the other field's text.
        QLineEdit *editor = field(arg)->editor();
        QTest::mouseClick(editor, Qt::LeftButton, {}, QPoint(2, editor->height() / 2));
    } else if (verb == QStringLiteral("up") || verb == QStringLiteral("down")) {
        QToolButton *button = verb == QStringLiteral("up") ? field(arg)->upButton() : field(arg)->downButton();
        QTest::mouseClick(button, Qt::LeftButton);
    } else if (verb == QStringLiteral("modal")) {
        // Answered by the scenario's answerer.
        toolkit::showMessageDialog(QStringLiteral("modal"));
        reactivate();
    } else if (verb == QStringLiteral("hide")) {
        // What a print does with the box.
        m_fixture->window().GroupBoxStart->hide();
        m_fixture->window().GroupBoxStart->show();
    } else {
        QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    }
}

void SettingsBoxTest::countScenarios_data()
{
    QTest::addColumn<QString>("lowerStart");
    QTest::addColumn<QString>("upperStart");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("lower");
    QTest::addColumn<QString>("upper");
    QTest::addColumn<int>("renewals");
    QTest::addColumn<QString>("range");  // the title's range after the steps
    QTest::addColumn<int>("beeps");

    auto row = [](const char *name, const char *lowerStart, const char *upperStart, const char *steps,
                  const char *lower, const char *upper, int renewals, const char *range, int beeps = 0) {
        QTest::newRow(name) << QString::fromUtf8(lowerStart) << QString::fromUtf8(upperStart)
                            << QString::fromUtf8(steps) << QString::fromUtf8(lower) << QString::fromUtf8(upper)
                            << renewals << QString::fromUtf8(range) << beeps;
    };
    // Stepping.
    row("up key at 5", "1", "5", "enter:max|key:Up", "1", "5", 0, "1-5");
    row("down key at 1", "1", "5", "enter:min|key:Down", "1", "5", 0, "1-5");
    row("up key", "1", "5", "enter:min|key:Up", "2", "5", 1, "2-5");
    row("both 3, down in the upper field", "3", "3", "enter:max|key:Down", "3", "3", 2, "3-3");
    row("both 3, up in the lower field", "3", "3", "enter:min|key:Up", "3", "3", 2, "3-3");
    row("up key on a text that is no number", "1", "5", "enter:min|type:-|key:Up", "2", "5", 2, "2-5");
    row("up button", "1", "5", "up:min", "2", "5", 1, "2-5");
    row("down button at 1", "1", "5", "down:min", "1", "5", 0, "1-5");
    row("down button", "1", "4", "down:max", "1", "3", 1, "1-3");
    // Typing and the corrections.
    row("upper 5, typing 7 over the lower field", "1", "5", "enter:min|type:7", "5", "5", 2, "5-5");
    row("typing 9 into the upper field", "1", "5", "enter:max|type:9", "1", "9", 1, "1-5");
    row("typing 9 into the upper field then leaving", "1", "5", "enter:max|type:9|key:Tab", "1", "5", 2,
        "1-5");
    row("typing 0 into the lower field then leaving", "1", "5", "enter:min|type:0|key:Tab", "1", "5", 2,
        "1-5");
    row("typing -2 then leaving by mouse", "1", "5", "enter:min|type:-2|click:max", "1", "5", 3, "1-5");
    row("emptying the lower field, then leaving", "3", "5", "enter:min|key:Delete|key:Tab", "", "5", 1,
        "1-5");
    row("emptying the upper field while the lower holds 3", "3", "5", "enter:max|key:Backspace", "3", "3",
        2, "3-3");
    row("lower above the upper by a second digit", "2", "3", "enter:min|key:Left|type:1", "3", "3", 2,
        "3-3");
    const QString separator = QLocale::system().decimalPoint();
    QTest::newRow("sign and decimal separator taken")
        << QStringLiteral("1") << QStringLiteral("5") << QStringLiteral("enter:max|type:+4") + separator
        << QStringLiteral("1") << QStringLiteral("+4") + separator << 3 << QStringLiteral("1-1") << 0;
    row("paste not filtered", "1", "5", "enter:max|paste:ab", "1", "ab", 1, "1-1");
    // Refused characters.
    row("letter refused", "1", "5", "enter:max|type:a", "1", "5", 0, "1-5", 1);
    row("blank refused", "1", "5", "enter:max|type: ", "1", "5", 0, "1-5", 1);
    row("Return refused", "1", "5", "enter:max|key:Return", "1", "5", 0, "1-5", 1);
    row("Enter refused", "1", "5", "enter:max|key:Enter", "1", "5", 0, "1-5", 1);
    row("input-method text refused", "1", "5", "enter:max|type:３", "1", "5", 0, "1-5", 1);
    // Losing the focus without leaving.
    row("a modal box is no leaving", "1", "5", "enter:max|type:9|modal", "1", "9", 1, "1-5");
    row("hiding the box is no leaving", "1", "5", "enter:max|type:9|hide", "1", "9", 1, "1-5");
}

// Each row starts from the given texts (set before counting) with the focus
// on "更新(&N)", runs its steps and compares the texts, the renewals and the
// range of the last title line.
void SettingsBoxTest::countScenarios()
{
    QFETCH(QString, lowerStart);
    QFETCH(QString, upperStart);
    QFETCH(QString, steps);
    QFETCH(QString, lower);
    QFETCH(QString, upper);
    QFETCH(int, renewals);
    QFETCH(QString, range);
    QFETCH(int, beeps);

    TFormPelvarin05 &window = startWindow();
    window.SpinEditKazuMax->setText(upperStart);
    window.SpinEditKazuMin->setText(lowerStart);
    window.ButtonNew->setFocus(Qt::OtherFocusReason);
    window.ButtonNew->click();
    RenewalCounter counter(window.GroupBoxKaumono1);
    const int beepsBefore = toolkit::beepCount();
    testing::DialogAnswerer answerer;

    for (const QString &step : steps.split(u'|'))
        runStep(step);

    QCOMPARE(window.SpinEditKazuMin->text(), lower);
    QCOMPARE(window.SpinEditKazuMax->text(), upper);
    QCOMPARE(counter.count(), renewals);
    QCOMPARE(window.LabelHyoudai->caption(),
             QStringLiteral("買う物の種類:いろいろ, 数:") + QString(range).replace(u'-', u'～'));
    QCOMPARE(toolkit::beepCount() - beepsBefore, beeps);
    QCOMPARE(answerer.texts(), steps.contains(QStringLiteral("modal")) ? QStringList{QStringLiteral("modal")}
                                                                       : QStringList{});
}

void SettingsBoxTest::entrySelection_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("selected");
    QTest::newRow("Tab") << QStringLiteral("tab") << true;
    QTest::newRow("Shift+Tab") << QStringLiteral("backtab") << true;
    QTest::newRow("up button") << QStringLiteral("button") << true;
    QTest::newRow("click into the text") << QStringLiteral("click") << false;
}

// Entering the upper field with the keyboard or its arrow button selects the
// whole text; a click places the caret.
void SettingsBoxTest::entrySelection()
{
    QFETCH(QString, how);
    QFETCH(bool, selected);

    TFormPelvarin05 &window = startWindow();
    toolkit::CountField *upper = window.SpinEditKazuMax;
    window.SpinEditKazuMax->setText(QStringLiteral("45"));
    QVERIFY(!upper->editor()->testAttribute(Qt::WA_InputMethodEnabled));
    if (how == QStringLiteral("tab")) {
        window.SpinEditKazuMin->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(focused(), Qt::Key_Tab);
    } else if (how == QStringLiteral("backtab")) {
        window.ButtonGroupBoxStartClose->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(focused(), Qt::Key_Backtab, Qt::ShiftModifier);
    } else if (how == QStringLiteral("button")) {
        window.ButtonNew->setFocus(Qt::OtherFocusReason);
        QTest::mousePress(upper->upButton(), Qt::LeftButton);
        QCOMPARE(upper->text(), QStringLiteral("45"));
    } else {
        window.ButtonNew->setFocus(Qt::OtherFocusReason);
        QTest::mouseClick(upper->editor(), Qt::LeftButton, {}, QPoint(2, upper->editor()->height() / 2));
    }
    QCOMPARE(focused(), upper->editor());
    QCOMPARE(upper->editor()->selectedText(), selected ? QStringLiteral("45") : QString());
    if (how == QStringLiteral("button"))
        QTest::mouseRelease(upper->upButton(), Qt::LeftButton);
}

// A click steps on release over the button only; held off the button, the
// repeat pauses.
void SettingsBoxTest::arrowButtonStepsOnRelease()
{
    TFormPelvarin05 &window = startWindow();
    toolkit::CountField *lower = window.SpinEditKazuMin;
    QToolButton *up = lower->upButton();
    RenewalCounter counter(window.GroupBoxKaumono1);

    QTest::mousePress(up, Qt::LeftButton);
    QCOMPARE(lower->text(), QStringLiteral("1"));
    QTest::mouseRelease(up, Qt::LeftButton);
    QCOMPARE(lower->text(), QStringLiteral("2"));
    QCOMPARE(counter.count(), 1);

    // Held with the mouse off the button: no repeat, and no step on release.
    QTest::mousePress(up, Qt::LeftButton);
    QTest::mouseMove(up, QPoint(-20, -20));
    QVERIFY(!up->isDown());
    m_clock.advance(600);
    QCOMPARE(lower->text(), QStringLiteral("2"));
    QTest::mouseRelease(up, Qt::LeftButton, {}, QPoint(-20, -20));
    QCOMPARE(lower->text(), QStringLiteral("2"));
    QCOMPARE(counter.count(), 1);
}

// Holding steps after 0.4 s, then every 0.1 s, and once more on release;
// the next step is timed from the end of the one before.
void SettingsBoxTest::heldArrowRepeats()
{
    TFormPelvarin05 &window = startWindow();
    toolkit::CountField *upper = window.SpinEditKazuMax;
    QToolButton *down = upper->downButton();
    QStringList changes;
    connect(upper, &toolkit::CountField::changed, this, [&] { changes.append(upper->text()); });

    QTest::mousePress(down, Qt::LeftButton);
    QCOMPARE(m_clock.delays(), QList<int>{400});
    m_clock.advance(399);
    QCOMPARE(changes, QStringList());
    m_clock.advance(1);
    QCOMPARE(changes, QStringList{u"4"_s});
    QCOMPARE(m_clock.delays(), (QList<int>{400, 100}));
    m_clock.advance(99);
    QCOMPARE(changes, QStringList{u"4"_s});
    m_clock.advance(1);
    QCOMPARE(changes, (QStringList{u"4"_s, u"3"_s}));

    QTest::mouseRelease(down, Qt::LeftButton);
    QCOMPARE(changes, (QStringList{u"4"_s, u"3"_s, u"2"_s}));
    QVERIFY(!m_clock.pending());
    m_clock.advance(1000);
    QCOMPARE(changes.size(), 3);
    QCOMPARE(m_clock.delays(), (QList<int>{400, 100, 100}));
    disconnect(upper, &toolkit::CountField::changed, this, nullptr);
}

// The fields' own timer repeats too: a hold on the wall clock steps, and the
// release steps once more.
void SettingsBoxTest::heldArrowRepeatsOnTheWallClock()
{
    QWidget parent;
    toolkit::CountField::setRepeatTimerMaker({});
    auto *field = new toolkit::CountField(&parent);
    m_clock.install();
    field->setText(u"5"_s);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    int changes = 0;
    connect(field, &toolkit::CountField::changed, this, [&] { ++changes; });

    QTest::mousePress(field->downButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(changes > 0, 10000);
    const int held = changes;
    const int shown = field->text().toInt();
    QTest::mouseRelease(field->downButton(), Qt::LeftButton);
    QCOMPARE(field->text().toInt(), std::max(shown - 1, 1));
    QCOMPARE(changes, shown > 1 ? held + 1 : held);
    QVERIFY(!field->downButton()->isDown());
}

// A renewal that fails during a hold is reported once; the repeat stops and
// the release no longer steps.
void SettingsBoxTest::failureWhileHoldingStopsTheRepeat()
{
    TFormPelvarin05 &window = startWindow();
    toolkit::CountField *lower = window.SpinEditKazuMin;
    QToolButton *up = lower->upButton();
    QVERIFY(QDir(QStringLiteral("買う物")).rename(QStringLiteral("いろいろ"), QStringLiteral("gone")));
    testing::DialogAnswerer answerer;

    QTest::mousePress(up, Qt::LeftButton);
    m_clock.advance(400);
    QTRY_COMPARE(answerer.answered().size(), 1);
    QCOMPARE(lower->text(), QStringLiteral("2"));
    QVERIFY(!m_clock.pending());
    m_clock.advance(400);
    QTest::mouseRelease(up, Qt::LeftButton);
    QCOMPARE(answerer.answered().size(), 1);
    QCOMPARE(lower->text(), QStringLiteral("2"));
    QVERIFY(!up->isDown());
}

void SettingsBoxTest::failingNestedRenewalReportedOnce()
{
    TFormPelvarin05 &window = startWindow();
    QVERIFY(QDir(QStringLiteral("買う物")).rename(QStringLiteral("いろいろ"), QStringLiteral("gone")));
    window.SpinEditKazuMax->setFocus(Qt::TabFocusReason);
    testing::DialogAnswerer answerer;
    QTest::keyClick(focused(), Qt::Key_Backspace);
    reactivate();
    window.SpinEditKazuMin->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(focused(), window.SpinEditKazuMin->editor());
    answerer.clear();
    RenewalCounter counter(window.GroupBoxKaumono1);

    // Upper "" reads 1; typing 3 into the lower field corrects it back to "1",
    // whose nested renewal fails: the correction stays, reported once.
    typeText(focused(), QStringLiteral("3"));
    QCOMPARE(answerer.answered().size(), 1);
    QVERIFY(answerer.texts().first().endsWith(QStringLiteral(".bmp は開けません.")));
    QCOMPARE(window.SpinEditKazuMin->text(), QStringLiteral("1"));
    // One renewal was tried (it fails at the first picture of row 1).
    QCOMPARE(counter.additions(), 1);
}

void SettingsBoxTest::receiverFailureRaisedAfterEmit_data()
{
    QTest::addColumn<bool>("insideOperation");
    QTest::addColumn<QStringList>("steps");

    // Qt's dispatch ends normally (the later receiver is called, its guarded
    // operation is not), then setText raises the failure again: the outer
    // operation stops there and reports it.
    QTest::newRow("inside a guarded operation")
        << true << QStringList{u"receiver"_s, u"later receiver"_s, u"outer: before report"_s};
    // The receiver's run is the outermost: it reports, and all goes on.
    QTest::newRow("outermost") << false
                               << QStringList{u"receiver"_s, u"receiver: before report"_s,
                                              u"later guarded receiver"_s, u"later receiver"_s,
                                              u"after the emit"_s};
}

// A failure of a guarded receiver of a count field's change never passes
// through Qt's signal dispatch, and is reported once.
void SettingsBoxTest::receiverFailureRaisedAfterEmit()
{
    QFETCH(bool, insideOperation);
    QFETCH(QStringList, steps);
    QWidget parent;
    auto *field = new toolkit::CountField(&parent);
    QStringList done;
    const auto note = [&done](const QString &step) { done.append(step); };
    connect(field, &toolkit::CountField::changed, this, [&] {
        toolkit::runGuarded(
            [&] {
                note(u"receiver"_s);
                throw Failure("receiver failed");
            },
            [&] { note(u"receiver: before report"_s); });
    });
    connect(field, &toolkit::CountField::changed, this, [&] {
        toolkit::runGuarded([&] { note(u"later guarded receiver"_s); });
        note(u"later receiver"_s);
    });
    testing::DialogAnswerer answerer;

    const auto setText = [&] {
        field->setText(u"3"_s);
        note(u"after the emit"_s);
    };
    if (insideOperation)
        toolkit::runGuarded(setText, [&] { note(u"outer: before report"_s); });
    else
        setText();
    QCOMPARE(done, steps);
    QCOMPARE(answerer.texts(), QStringList{u"receiver failed."_s});
    QCOMPARE(field->text(), u"3"_s);
}

// Opening and closing leave the kind, the counts and the sheet as they were;
// after a print the box lies open over its button, which Tab still reaches.
void SettingsBoxTest::openAndClose()
{
    TFormPelvarin05 &window = startWindow();
    auto state = [&] {
        return QString(window.GroupBoxStart->isVisibleTo(&window) ? QStringLiteral("box") : QStringLiteral("-"))
            + u' ' + (window.ButtonStart->isVisibleTo(&window) ? QStringLiteral("button") : QStringLiteral("-"));
    };
    QCOMPARE(state(), QStringLiteral("box -"));
    const QPointer<QWidget> item = testing::itemsOf(window, 1).value(0);
    const QString title = window.LabelHyoudai->caption();
    testing::DialogAnswerer answerer;

    QTest::mouseClick(window.ButtonGroupBoxStartClose, Qt::LeftButton);
    QCOMPARE(state(), QStringLiteral("- button"));
    QTest::mouseClick(window.ButtonStart, Qt::LeftButton);
    QCOMPARE(state(), QStringLiteral("box -"));
    QTest::mouseClick(window.ButtonGroupBoxStartClose, Qt::LeftButton);

    // What a print does: both hidden, then both shown again.
    window.PanelButtons->hide();
    window.GroupBoxStart->hide();
    window.GroupBoxStart->show();
    window.PanelButtons->show();
    QCOMPARE(state(), QStringLiteral("box button"));
    window.ButtonNew->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(focused(), Qt::Key_Tab);
    QCOMPARE(focused(), window.ButtonStart);
    QTest::keyClick(focused(), Qt::Key_S, Qt::AltModifier);
    QCOMPARE(state(), QStringLiteral("box -"));

    QVERIFY(item);
    QCOMPARE(window.LabelHyoudai->caption(), title);
    QCOMPARE(window.ComboBoxKauMonoShurui->currentText(), QStringLiteral("いろいろ"));
    QCOMPARE(window.SpinEditKazuMin->text(), QStringLiteral("1"));
    QCOMPARE(window.SpinEditKazuMax->text(), QStringLiteral("5"));
    QCOMPARE(answerer.texts(), QStringList{});
}

void SettingsBoxTest::focusAfterButtonHidesItself_data()
{
    // The control that has the focus first, the keys pressed one after the
    // other, the control that has the focus then, and whether the box is open.
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("open");
    const QString close = QStringLiteral("ButtonGroupBoxStartClose");
    const QString open = QStringLiteral("ButtonStart");
    const QString kind = QStringLiteral("ComboBoxKauMonoShurui");
    QTest::newRow("Enter on close") << close << QStringList{QStringLiteral("Return")} << open << false;
    QTest::newRow("Enter twice opens the box again")
        << close << QStringList{QStringLiteral("Return"), QStringLiteral("Return")} << kind << true;
    QTest::newRow("Enter three times stays in the box")
        << close << QStringList{QStringLiteral("Return"), QStringLiteral("Return"), QStringLiteral("Return")} << kind
        << true;
    QTest::newRow("Space on close, Space on open")
        << close << QStringList{QStringLiteral("Space"), QStringLiteral("Space")} << kind << true;
    QTest::newRow("Alt+X from the kind, then Alt+S")
        << kind << QStringList{QStringLiteral("Alt+X"), QStringLiteral("Alt+S")} << kind << true;
    QTest::newRow("Alt+X from a count field") << QStringLiteral("SpinEditKazuMin") << QStringList{QStringLiteral("Alt+X")}
                                            << open << false;
}

// A button that hides itself hands the focus to its counterpart now shown;
// no run of keys lands on a dialog.
void SettingsBoxTest::focusAfterButtonHidesItself()
{
    QFETCH(QString, start);
    QFETCH(QStringList, keys);
    QFETCH(QString, end);
    QFETCH(bool, open);
    TFormPelvarin05 &window = startWindow();
    testing::DialogAnswerer answerer;
    auto *first = qobject_cast<QWidget *>(window.FindComponent(start));
    QVERIFY(first);
    first->setFocus(Qt::TabFocusReason);
    QVERIFY(focused() == first || first->isAncestorOf(focused()));
    for (const QString &key : keys) {
        // The key opens or closes the box when it presses one of its two
        // buttons: at once, or through an accelerator a moment later.
        const bool wasOpen = window.GroupBoxStart->isVisible();
        const bool toggles = key.startsWith(QStringLiteral("Alt+")) || focused() == window.ButtonStart
            || focused() == window.ButtonGroupBoxStartClose;
        if (key == QStringLiteral("Return"))
            QTest::keyClick(focused(), Qt::Key_Return);
        else if (key == QStringLiteral("Space"))
            QTest::keyClick(focused(), Qt::Key_Space);
        else if (key == QStringLiteral("Alt+X"))
            QTest::keyClick(focused(), Qt::Key_X, Qt::AltModifier);
        else if (key == QStringLiteral("Alt+S"))
            QTest::keyClick(focused(), Qt::Key_S, Qt::AltModifier);
        if (toggles)
            QTRY_COMPARE(window.GroupBoxStart->isVisible(), !wasOpen);
    }
    QTRY_COMPARE(focused(), qobject_cast<QWidget *>(window.FindComponent(end)));
    QCOMPARE(window.GroupBoxStart->isVisible(), open);
    QCOMPARE(window.ButtonStart->isVisible(), !open);
    QCOMPARE(answerer.texts(), QStringList());
    QVERIFY(!QApplication::activeModalWidget());
}

void SettingsBoxTest::accessibleNames_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");

    QTest::newRow("settings box") << QStringLiteral("GroupBoxStart") << QStringLiteral("初期設定");
    QTest::newRow("inner box") << QStringLiteral("GroupBoxStartKauMono") << QStringLiteral("買う物(B)");
    QTest::newRow("kind selector") << QStringLiteral("ComboBoxKauMonoShurui") << QStringLiteral("種類");
    QTest::newRow("lower count") << QStringLiteral("SpinEditKazuMin") << QStringLiteral("数 下限");
    QTest::newRow("upper count") << QStringLiteral("SpinEditKazuMax") << QStringLiteral("数 上限");
    QTest::newRow("close button") << QStringLiteral("ButtonGroupBoxStartClose") << QStringLiteral("閉じる(X)");
}

// Each control of the box tells assistive technology its own caption, or its
// label's text, as its name.
void SettingsBoxTest::accessibleNames()
{
    QFETCH(QString, control);
    QFETCH(QString, name);
    TFormPelvarin05 &window = startWindow();
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(window.FindComponent(control));
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), name);
}

// The kind selector is a combo box named by its label, with the kind's text
// as its value, whatever the text is and however it got there.
void SettingsBoxTest::kindSelectorAccessible()
{
    TFormPelvarin05 &window = startWindow();
    toolkit::KindSelector *selector = window.ComboBoxKauMonoShurui;
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(selector);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::ComboBox);
    QCOMPARE(accessible->text(QAccessible::Value), QStringLiteral("いろいろ"));
    QVERIFY(accessible->state().editable);
    QVERIFY(!accessible->state().expanded);

    const auto labels = accessible->relations(QAccessible::Label);
    QVERIFY(!labels.isEmpty());
    QCOMPARE(labels.first().first->object(), window.LabelStartKauMonoShurui);
    QAccessibleInterface *label = QAccessible::queryAccessibleInterface(window.LabelStartKauMonoShurui);
    const auto labelled = label->relations(QAccessible::Labelled);
    QCOMPARE(labelled.size(), 1);
    QCOMPARE(labelled.first().first->object(), selector);

    chooseWithMouse(2);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("種類"));
    QCOMPARE(accessible->text(QAccessible::Value), QStringLiteral("やさい"));
    testing::DialogAnswerer answerer;
    selector->setFocus(Qt::TabFocusReason);
    typeText(selector->lineEdit(), QStringLiteral("x"));
    QCOMPARE(answerer.texts(), QStringList{Missing});
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("種類"));
    QCOMPARE(accessible->text(QAccessible::Value), QStringLiteral("x"));

    QCOMPARE(accessible->childCount(), 2);
    QCOMPARE(accessible->child(1)->object(), selector->lineEdit());
    QCOMPARE(accessible->indexOfChild(accessible->child(0)), 0);
}

PELVARIN_TEST_MAIN(SettingsBoxTest)
#include "tst_settingsbox.moc"
