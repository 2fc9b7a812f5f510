// The window as laid out: controls, start-up, keyboard and how failures reach the user.

#include "support/TestText.h"
#include "support/WindowFixture.h"
#include "support/WindowSupport.h"
#include "toolkit/ApplicationSetup.h"
#include "toolkit/ApplicationTitle.h"
#include "toolkit/Beep.h"
#include "toolkit/Controls.h"
#include "toolkit/CountField.h"
#include "toolkit/Dialogs.h"
#include "toolkit/KindSelector.h"
#include "toolkit/SheetText.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using testing::sj;

class WindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testing::WindowFixture> m_fixture;

    // Returns a reference owned by the fixture, so it must not be kept past cleanup(), which
    // destroys the window along with the fixture.
    TFormPelvarin05 &startWindow() { return m_fixture->startWindow(); }
    // Looks a control up by object name through the window's FindComponent and returns null when
    // no object has that name or the object found is not a widget, since qobject_cast yields null
    // then.
    QWidget *control(const char *name) const
    {
        return qobject_cast<QWidget *>(m_fixture->window().FindComponent(QString::fromLatin1(name)));
    }

private Q_SLOTS:
    // QtTest runs init before every test function and every data row, so each row starts from a
    // new fixture and no window state carries over.
    void init()
    {
        m_fixture = std::make_unique<testing::WindowFixture>();
    }
    void cleanup() { m_fixture.reset(); }

    void layout_data();
    void layout();
    void windowProperties();
    void startShowsSheet();
    void applicationTitle_data();
    void applicationTitle();
    void closingPeriod_data();
    void closingPeriod();
    void focusAtStartAndTabOrder();
    void accelerators_data();
    void accelerators();
    void failureInEventIsReported();
    void missingCatalogueAtStart();
};

// Builds one row per control. The row tag and the name column are both the control's object name,
// and the remaining columns give the expected class, parent, placement, text and font.
void WindowTest::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("parentName");
    // A label's width: its text at the layout's fixed widths, half the
    // character height for each code page 932 byte (the layout's 476 for the
    // date and name line comes from a font of 14 pixels a byte at 27).
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("fontHeight");
    QTest::addColumn<bool>("underline");
    QTest::addColumn<bool>("shown");

    const QString sheet = QStringLiteral("Sheet");
    // Pushes values in the same order as the addColumn calls above; a different order would make
    // QFETCH read a column as the wrong type.
    auto row = [](const char *name, const char *cls, const QString &parent, QRect geometry,
                  const QString &text, int font, bool underline, bool shown) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(cls) << parent
                            << geometry << text << font << underline << shown;
    };
    row("LabelMondai", "toolkit::SheetLabel", sheet, QRect(0, 16, 288, 24),
        QStringLiteral("何円払えばいいでしょう。"), 24, false, true);
    row("LabelHyoudai", "toolkit::SheetLabel", sheet, QRect(120, 720, 180, 12),
        QStringLiteral("買う物の種類:いろいろ, 数:1～5"), 12, false, true);
    row("LabelGappiNamae", "toolkit::SheetLabel", sheet, QRect(544, 14, 459, 27),
        QStringLiteral("　月　日（　）名前　　　　    　　"), 27, true, true);
    row("LabelHurigana", "toolkit::SheetLabel", sheet, QRect(0, 6, 72, 12),
        QStringLiteral("なんえんはら"), 12, false, true);
    row("LabelProjectName", "toolkit::SheetLabel", sheet, QRect(8, 720, 60, 12), QStringLiteral("Pelvarin04"),
        12, false, true);
    // Panels carry no text, so their empty text column is never compared: layout only checks text
    // for labels, buttons, group boxes, combo boxes and count fields.
    row("PanelButtons", "toolkit::SheetPanel", sheet, QRect(576, 8, 326, 25), QString(), 12, false, true);
    row("ButtonPrinterSetup", "toolkit::SheetButton", QStringLiteral("PanelButtons"), QRect(0, 0, 97, 25),
        QStringLiteral("プリンタ設定(&U)"), 12, false, true);
    row("ButtonPrintOut", "toolkit::SheetButton", QStringLiteral("PanelButtons"), QRect(104, 0, 57, 25),
        QStringLiteral("印刷(&P)"), 13, false, true);
    row("ButtonNew", "toolkit::SheetButton", QStringLiteral("PanelButtons"), QRect(168, 0, 75, 25),
        QStringLiteral("更新(&N)"), 12, false, true);
    // The settings button is hidden at start while the settings box is open; the focus and
    // accelerator tests depend on this initial state.
    row("ButtonStart", "toolkit::SheetButton", QStringLiteral("PanelButtons"), QRect(250, 0, 75, 25),
        QStringLiteral("初期設定(&S)"), 12, false, false);
    // Four problem panels stacked down the sheet with tops 164 apart (212 - 48 = 164, 376 - 212 =
    // 164, 540 - 376 = 164) and each 165 high. Each panel holds an item box on the left and an
    // answer box on the right.
    for (int p = 1; p <= 4; ++p) {
        const int top = QList<int>{48, 212, 376, 540}.at(p - 1);
        const QString panel = QStringLiteral("PanelMondai%1").arg(p);
        QTest::newRow(qPrintable(panel)) << panel << QStringLiteral("toolkit::SheetPanel") << sheet
                                         << QRect(8, top, 1010, 165) << QString() << 12 << false << true;
        const QString answerBox = QStringLiteral("GroupBoxHarauOkane%1").arg(p);
        // Only the first panel's boxes have titles; the other three are expected to show an empty
        // title.
        QTest::newRow(qPrintable(answerBox))
            << answerBox << QStringLiteral("toolkit::SheetGroupBox") << panel << QRect(808, 0, 201, 166)
            << (p == 1 ? QStringLiteral("払うお金") : QString()) << 12 << false << true;
        const QString answer = QStringLiteral("LabelHarauOkane%1").arg(p);
        // Each answer line is an underlined 24-pixel label placed near the bottom of its answer
        // box.
        QTest::newRow(qPrintable(answer))
            << answer << QStringLiteral("toolkit::SheetLabel") << answerBox << QRect(24, 129, 168, 24)
            << QStringLiteral("            円") << 24 << true << true;
        const QString itemBox = QStringLiteral("GroupBoxKaumono%1").arg(p);
        QTest::newRow(qPrintable(itemBox))
            << itemBox << QStringLiteral("toolkit::SheetGroupBox") << panel << QRect(0, 0, 809, 166)
            << (p == 1 ? QStringLiteral("買うもの") : QString()) << 12 << false << true;
    }
    // The settings box sits directly on the sheet rather than inside a problem panel, at x 825 to
    // 961 and y 8 to 129, so it overlaps the top of PanelMondai1 (y 48 to 213).
    row("GroupBoxStart", "toolkit::SheetGroupBox", sheet, QRect(825, 8, 136, 121),
        QStringLiteral("初期設定"), 12, false, true);
    const QString kauMono = QStringLiteral("GroupBoxStartKauMono");
    row("GroupBoxStartKauMono", "toolkit::SheetGroupBox", QStringLiteral("GroupBoxStart"),
        QRect(6, 16, 125, 73), QStringLiteral("買う物(&B)"), 12, false, true);
    row("LabelStartKauMonoShurui", "toolkit::SheetLabel", kauMono, QRect(8, 19, 24, 12),
        QStringLiteral("種類"), 12, false, true);
    row("LabelStartKauMonoKazu", "toolkit::SheetLabel", kauMono, QRect(8, 43, 108, 12),
        QStringLiteral("数      ～      個"), 12, false, true);
    row("ComboBoxKauMonoShurui", "toolkit::KindSelector", kauMono, QRect(32, 16, 89, 20),
        QStringLiteral("いろいろ"), 12, false, true);
    row("SpinEditKazuMin", "toolkit::CountField", kauMono, QRect(24, 40, 28, 21), QStringLiteral("1"), 12,
        false, true);
    row("SpinEditKazuMax", "toolkit::CountField", kauMono, QRect(72, 40, 28, 21), QStringLiteral("5"), 12,
        false, true);
    row("ButtonGroupBoxStartClose", "toolkit::SheetButton", QStringLiteral("GroupBoxStart"),
        QRect(8, 90, 75, 25), QStringLiteral("閉じる(&X)"), 12, false, true);
    // The panel of development buttons and every button on it are expected to be hidden at start.
    row("PanelTest", "toolkit::SheetPanel", sheet, QRect(40, 0, 521, 57), QString(), 12, false, false);
    const QString test = QStringLiteral("PanelTest");
    row("ButtonCSVFileSelect", "toolkit::SheetButton", test, QRect(3, 3, 99, 25),
        QStringLiteral("CSVファイル選択"), 12, false, false);
    row("ButtonCSVFileSaveAs", "toolkit::SheetButton", test, QRect(104, 3, 97, 25),
        QStringLiteral("CSVファイル保存"), 12, false, false);
    row("ButtonComponentCreate", "toolkit::SheetButton", test, QRect(203, 3, 105, 25),
        QStringLiteral("ComponentCreate"), 12, false, false);
    row("ButtonComponentDelete", "toolkit::SheetButton", test, QRect(310, 3, 105, 25),
        QStringLiteral("ComponentDelete"), 12, false, false);
    row("ButtonRandomSelect", "toolkit::SheetButton", test, QRect(3, 29, 75, 25),
        QStringLiteral("乱数選択"), 12, false, false);
    row("ButtonKauMonoShuruiYomikomi", "toolkit::SheetButton", test, QRect(312, 27, 137, 25),
        QStringLiteral("買う物の種類読み込み"), 12, false, false);
}

// Starts a new window for each row, finds the control by name and checks its class, the object
// name of its parent widget and its position.
void WindowTest::layout()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, parentName);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(int, fontHeight);
    QFETCH(bool, underline);
    QFETCH(bool, shown);

    startWindow();
    QWidget *widget = control(qPrintable(name));
    QVERIFY2(widget, qPrintable(name));
    QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), className);
    QCOMPARE(widget->parentWidget()->objectName(), parentName);
    QCOMPARE(widget->pos(), geometry.topLeft());
    // Label sizes are checked twice: against the width computed from the text and the font height,
    // and against the size listed in the row. A row whose size disagrees with its text fails even
    // if the label draws correctly.
    if (auto *label = qobject_cast<toolkit::SheetLabel *>(widget)) {
        QCOMPARE(label->caption(), text);
        // Labels size themselves to their text: its width by the character height.
        QCOMPARE(label->width(), toolkit::sheetTextWidth(widget->font(), text));
        QCOMPARE(label->height(), fontHeight);
        QCOMPARE(label->size(), geometry.size());
    } else {
        QCOMPARE(widget->size(), geometry.size());
    }
    // These casts are independent, so a widget gets one text comparison for each type it matches;
    // panels match none of them.
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        QCOMPARE(button->text(), text);
    if (auto *group = qobject_cast<QGroupBox *>(widget))
        QCOMPARE(group->title(), text);
    if (auto *combo = qobject_cast<QComboBox *>(widget))
        QCOMPARE(combo->currentText(), text);
    if (auto *field = qobject_cast<toolkit::CountField *>(widget))
        QCOMPARE(field->text(), text);
    // Every control, including panels, is compared on pixel size, underline and typeface family.
    QCOMPARE(widget->font().pixelSize(), fontHeight);
    QCOMPARE(widget->font().underline(), underline);
    QCOMPARE(widget->font().family(), toolkit::sheetTypeface().family);
    // isVisibleTo is measured against the window, so the result reflects the control's own hidden
    // state and not whether the window is on screen.
    QCOMPARE(widget->isVisibleTo(&m_fixture->window()), shown);
}

void WindowTest::windowProperties()
{
    TFormPelvarin05 &window = startWindow();
    QCOMPARE(window.windowTitle(), QStringLiteral("ペルバリン"));
    // frameGeometry includes the window frame, so this is the outer size and not the client size.
    QCOMPARE(window.frameGeometry().size(), QSize(1036, 767));
    QCOMPARE(window.palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(window.clientArea()->palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(ItemGap, 10);
    QCOMPARE(EdgeMargin, 5);
    // The date-and-name line is 34 bytes in code page 932.
    QCOMPARE(sj(window.LabelGappiNamae->caption()).size(), size_t(34));
    // Panels and group boxes stack in creation order; labels lie beneath them.
    QWidget *sheet = window.PanelMondai1->parentWidget();
    // children() lists objects in creation order. The cast drops children that are not widgets, so
    // only controls are compared.
    QList<QWidget *> order;
    for (QObject *child : sheet->children())
        if (auto *w = qobject_cast<QWidget *>(child))
            order.append(w);
    // GroupBoxStart comes after PanelMondai1 and before PanelMondai2, so it stays above panel 1
    // where the two overlap. It does not overlap panel 2, which starts at y 212, below the box's
    // bottom edge at 129.
    const QList<QWidget *> expected = {window.LabelMondai,  window.LabelHyoudai, window.LabelGappiNamae,
                                       window.LabelHurigana, window.LabelProjectName, window.PanelButtons,
                                       window.PanelMondai1, window.GroupBoxStart, window.PanelMondai2,
                                       window.PanelMondai3, window.PanelMondai4, window.PanelTest};
    QCOMPARE(order, expected);
    // Resizing moves no control.
    window.resize(600, 400);
    QCOMPARE(window.PanelMondai4->pos(), QPoint(8, 540));
    auto *scroll = window.findChild<QScrollArea *>();
    // QTRY is used because the scroll bar's visibility changes only after the resize event has
    // been processed.
    QTRY_VERIFY(scroll->verticalScrollBar()->isVisible());
}

void WindowTest::startShowsSheet()
{
    TFormPelvarin05 &window = startWindow();
    // Every one of the four rows must hold an even number of items from 2 to 10; a failure message
    // prints the count found.
    for (int row = 1; row <= 4; ++row) {
        const int items = int(testing::itemsOf(window, row).size());
        QVERIFY2(items >= 2 && items <= 10 && items % 2 == 0, qPrintable(QString::number(items)));
    }
    QVERIFY(window.isVisible());
}

// Expected titles, traced: "C:\\Tools\\SHEET.V2.EXE" keeps the text after the last backslash and
// before the first dot, with the first character unchanged and the rest lowercased, giving
// "Sheet". "pelVARIN" has no dot and gives "pelvarin". ".hidden" has nothing before its dot and
// gives an empty title.
void WindowTest::applicationTitle_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("program") << QStringLiteral("/usr/bin/Pelvarin05") << QStringLiteral("Pelvarin05");
    QTest::newRow("windows name") << QStringLiteral("C:\\Tools\\SHEET.V2.EXE") << QStringLiteral("Sheet");
    QTest::newRow("lower first") << QStringLiteral("./pelVARIN") << QStringLiteral("pelvarin");
    QTest::newRow("one letter") << QStringLiteral("/x/Q.exe") << QStringLiteral("Q");
    QTest::newRow("dot first") << QStringLiteral("/x/.hidden") << QString();
    QTest::newRow("japanese") << QStringLiteral("/x/ペルバリンAB.exe") << QStringLiteral("ペルバリンab");
}

void WindowTest::applicationTitle()
{
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(toolkit::applicationTitleFor(path), title);
}

// A period is expected after a final letter, digit, slash, Japanese character or ideographic full
// stop. None is expected after a final period, closing parenthesis, comma or blank, and an empty
// message stays empty.
void WindowTest::closingPeriod_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("japanese") << QStringLiteral("ファイルが見つかりません")
                              << QStringLiteral("ファイルが見つかりません.");
    QTest::newRow("period") << QStringLiteral("Done.") << QStringLiteral("Done.");
    QTest::newRow("parenthesis") << QStringLiteral("I/O エラー (32)") << QStringLiteral("I/O エラー (32)");
    QTest::newRow("letter") << QStringLiteral("abc") << QStringLiteral("abc.");
    QTest::newRow("digit") << QStringLiteral("code 5") << QStringLiteral("code 5.");
    QTest::newRow("slash") << QStringLiteral("a/") << QStringLiteral("a/.");
    QTest::newRow("comma") << QStringLiteral("a,") << QStringLiteral("a,");
    QTest::newRow("blank") << QStringLiteral("a ") << QStringLiteral("a ");
    QTest::newRow("ideographic full stop") << QStringLiteral("です。") << QStringLiteral("です。.");
    QTest::newRow("empty") << QString() << QString();
}

void WindowTest::closingPeriod()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(testing::fromSj(toolkit::withClosingPeriod(sj(message))), shown);
}

void WindowTest::focusAtStartAndTabOrder()
{
    TFormPelvarin05 &window = startWindow();
    // Focus starts on the renew button; QTRY waits for the window to be activated.
    QTRY_COMPARE(QApplication::focusWidget(), window.ButtonNew);

    // Focus may land on an inner child of the combo box or a count field, so this maps such a
    // child back to its control; the checks below can then name the control itself.
    auto focused = [&]() -> QWidget * {
        QWidget *focus = QApplication::focusWidget();
        for (QWidget *c : QList<QWidget *>{window.ComboBoxKauMonoShurui, window.SpinEditKazuMin,
                                           window.SpinEditKazuMax})
            if (focus && (focus == c || c->isAncestorOf(focus)))
                return c;
        return focus;
    };
    // "初期設定(&S)" is hidden at start and skipped.
    const QList<QWidget *> forward = {window.ButtonPrintOut, window.ButtonPrinterSetup,
                                      window.ComboBoxKauMonoShurui, window.SpinEditKazuMin,
                                      window.SpinEditKazuMax, window.ButtonGroupBoxStartClose,
                                      window.ButtonNew};
    for (QWidget *expected : forward) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(focused(), expected);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(focused(), window.ButtonGroupBoxStartClose);

    // With the box closed, the settings button takes its place in the order.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(!window.GroupBoxStart->isVisible());
    window.ButtonNew->setFocus();
    // With the box hidden, the traced order is ButtonNew, ButtonStart, ButtonPrintOut,
    // ButtonPrinterSetup and back to ButtonNew. That is why two Tabs after ButtonPrintOut return
    // to ButtonNew.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(focused(), window.ButtonStart);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(focused(), window.ButtonPrintOut);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(focused(), window.ButtonNew);
}

// Each row gives a key, whether Alt is held, whether the settings box is open and the one effect
// expected: renew, closed, open, kind or beep.
void WindowTest::accelerators_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("alt");
    QTest::addColumn<bool>("boxOpen");
    QTest::addColumn<QString>("effect");

    QTest::newRow("Alt+N renews") << int(Qt::Key_N) << true << true << QStringLiteral("renew");
    // While focus is on a button, the letter alone is expected to act like its Alt accelerator.
    QTest::newRow("N alone on a button renews") << int(Qt::Key_N) << false << true << QStringLiteral("renew");
    QTest::newRow("Alt+X closes the box") << int(Qt::Key_X) << true << true << QStringLiteral("closed");
    QTest::newRow("x alone closes the box") << int(Qt::Key_X) << false << true << QStringLiteral("closed");
    // With the box open, the settings button is hidden, so its accelerator only beeps.
    QTest::newRow("Alt+S beeps while hidden") << int(Qt::Key_S) << true << true << QStringLiteral("beep");
    QTest::newRow("Alt+S opens the closed box") << int(Qt::Key_S) << true << false << QStringLiteral("open");
    QTest::newRow("Alt+X beeps while closed") << int(Qt::Key_X) << true << false << QStringLiteral("beep");
    QTest::newRow("Alt+B focuses the kind") << int(Qt::Key_B) << true << true << QStringLiteral("kind");
    QTest::newRow("Alt+Q matches nothing") << int(Qt::Key_Q) << true << true << QStringLiteral("beep");
}

void WindowTest::accelerators()
{
    QFETCH(int, key);
    QFETCH(bool, alt);
    QFETCH(bool, boxOpen);
    QFETCH(QString, effect);

    TFormPelvarin05 &window = startWindow();
    // The closed-box rows close the box the same way a user would, by clicking its close button.
    if (!boxOpen)
        window.ButtonGroupBoxStartClose->click();
    window.ButtonNew->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), window.ButtonNew);
    // A renewal is detected when the first item of row 1 is destroyed, which clears the QPointer.
    // This relies on row 1 having at least one item, which startShowsSheet checks.
    const QWidget *firstItem = testing::itemsOf(window, 1).value(0);
    QPointer<const QWidget> watch(firstItem);
    // The beep count is read before the key press so that only beeps caused by the press are
    // counted: exactly one for "beep" rows and none for any other row.
    const int beeps = toolkit::beepCount();

    // The key is sent to the renew button, which had focus before the press.
    QTest::keyClick(window.ButtonNew, Qt::Key(key), alt ? Qt::AltModifier : Qt::NoModifier);

    QCOMPARE(watch.isNull(), effect == QStringLiteral("renew"));
    QCOMPARE(toolkit::beepCount() - beeps, effect == QStringLiteral("beep") ? 1 : 0);
    if (effect == QStringLiteral("closed"))
        QVERIFY(!window.GroupBoxStart->isVisibleTo(&window) && window.ButtonStart->isVisibleTo(&window));
    if (effect == QStringLiteral("open"))
        QVERIFY(window.GroupBoxStart->isVisibleTo(&window) && !window.ButtonStart->isVisibleTo(&window));
    // The combo box may pass focus to an inner child, so either the combo box or one of its
    // children counts as focused.
    if (effect == QStringLiteral("kind"))
        QVERIFY(window.ComboBoxKauMonoShurui->isAncestorOf(QApplication::focusWidget())
                || QApplication::focusWidget() == window.ComboBoxKauMonoShurui);
}

// Starts the window normally, then makes a renewal fail, so the failure comes from a button's
// event and not from start-up.
void WindowTest::failureInEventIsReported()
{
    TFormPelvarin05 &window = startWindow();
    // A picture that cannot be read makes the next renewal fail.
    QDir(QStringLiteral("買う物")).rename(QStringLiteral("いろいろ"), QStringLiteral("gone"));
    // The answerer is created after start-up, so it records only dialogs raised by the clicks
    // below.
    testing::DialogAnswerer answerer;
    window.ButtonNew->click();
    // Exactly one dialog is expected for the failed renewal.
    QCOMPARE(answerer.answered().size(), 1);
    const testing::AnsweredDialog report = answerer.answered().first();
    QCOMPARE(report.objectName, QStringLiteral("FailureReport"));
    QCOMPARE(report.title, toolkit::applicationTitle());
    QVERIFY(report.stopIcon);
    // The expected text ends with the period that withClosingPeriod adds, so the report's message
    // goes through that function.
    QVERIFY2(report.text.startsWith(QStringLiteral("ファイル 買う物\\いろいろ\\"))
                 && report.text.endsWith(QStringLiteral(".bmp は開けません.")),
             qPrintable(report.text));
    // The window stays usable: restoring the folder, the next renewal works.
    QDir(QStringLiteral("買う物")).rename(QStringLiteral("gone"), QStringLiteral("いろいろ"));
    window.ButtonNew->click();
    // The count is still one: the second renewal raised no dialog. At least 8 items means each of
    // the four rows holds its minimum of 2 again.
    QCOMPARE(answerer.answered().size(), 1);
    QVERIFY(testing::itemCount(window) >= 8);
}

void WindowTest::missingCatalogueAtStart()
{
    // The catalogue is removed before the window starts, so loading fails during start-up.
    QFile::remove(QStringLiteral("買う物/いろいろ.csv"));
    // Unlike the previous test, the answerer exists before startWindow, so it records the start-up
    // dialog.
    testing::DialogAnswerer answerer;
    TFormPelvarin05 &window = startWindow();
    QCOMPARE(answerer.texts(), QStringList{QStringLiteral("ファイルが見つかりません.")});
    // The start-up report is raised before the window is shown.
    QVERIFY(!answerer.answered().first().windowWasVisible);
    QCOMPARE(testing::itemCount(window), 0);
    QCOMPARE(window.LabelProjectName->caption(), QStringLiteral("Pelvarin04"));
    // The caption stays equal to the control's object name, showing that the caption is not filled
    // in when loading fails.
    QCOMPARE(window.LabelHyoudai->caption(), QStringLiteral("LabelHyoudai"));
    // The settings controls are in their usual start-up state even though loading failed.
    QVERIFY(window.GroupBoxStart->isVisible());
    QVERIFY(!window.ButtonStart->isVisible());
}

PELVARIN_TEST_MAIN(WindowTest)
#include "tst_window.moc"
