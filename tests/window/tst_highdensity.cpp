// The sheet and the keyboard at 100 to 200 % (96 to 192 dots per inch): the
// items grow with the layout, so that prices never run into each other or
// out of their boxes, on screen and in the printed image; the focus that the
// keyboard moves is scrolled into view; the kind list opens at its field.
// Qt reads the screen's density once per process, so each density runs this
// program again as a child ("--at <dpi> <check>...") on an offscreen screen of
// that density, which runs the checks of DensityChecks there with QtTest and
// writes what the parent compares across densities into the folder named by
// PELVARIN_DENSITY_OUTPUT.

#include "common/MulDiv.h"
#include "generation/Clock.h"
#include "support/TestText.h"
#include "support/WindowFixture.h"
#include "support/WindowSupport.h"
#include "toolkit/ApplicationSetup.h"
#include "toolkit/Controls.h"
#include "toolkit/CountField.h"
#include "toolkit/KindSelector.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint32_t Seed = 43200000;
const QString OutputVariable = QStringLiteral("PELVARIN_DENSITY_OUTPUT");

// The kind "t": pictures of three sizes whose price labels, at 96 dots per
// inch, are narrower than their pictures or reach 1.5 pixels past them, so
// that no two labels of a row touch there.
struct TestItem {
    const char *name;
    QSize size;
    const char *price;
    Qt::GlobalColor colour;
};
constexpr TestItem Items[] = {
    {"a", QSize(60, 60), "100", Qt::red},
    {"b", QSize(80, 40), "1200", Qt::blue},
    {"c", QSize(45, 100), "50", Qt::darkGreen},
};

void writeTestKind()
{
    QByteArray catalogue;
    QList<QPair<QString, QByteArray>> pictures;
    for (const TestItem &item : Items) {
        catalogue += QByteArray(item.name) + ',' + item.price + "\r\n";
        pictures.append({QString::fromLatin1(item.name),
                         testing::solidBitmap(item.size.width(), item.size.height(), item.colour)});
    }
    testing::writeKind(catalogue, pictures);
}

QRect rectOf(const generation::Bounds &b) { return QRect(b.left, b.top, b.width, b.height); }

QJsonArray jsonOf(const QRect &r) { return QJsonArray{r.x(), r.y(), r.width(), r.height()}; }

QRect rectOf(const QJsonValue &value)
{
    const QJsonArray a = value.toArray();
    return a.size() == 4 ? QRect(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt()) : QRect();
}

// A rectangle of a control's parent mapped through the layout's scaling:
// left and top scaled, the far edges scaled, halves away from zero.
QRect scaled(const QRect &r, int textHeight)
{
    const auto s = [textHeight](int v) { return common::MulDiv(v, textHeight, 12); };
    return QRect(QPoint(s(r.left()), s(r.top())),
                 QPoint(s(r.left() + r.width()) - 1, s(r.top() + r.height()) - 1));
}

// The control of the tab order that holds the focus: the kind selector and
// the count fields hold an editor of their own.
QWidget *focusedControl()
{
    QWidget *focus = QApplication::focusWidget();
    for (QWidget *w = focus; w; w = w->parentWidget())
        if (qobject_cast<toolkit::KindSelector *>(w) || qobject_cast<toolkit::CountField *>(w))
            return w;
    return focus;
}

// ----- the child: the checks at one density -----

class DensityChecks : public QObject {
    Q_OBJECT

public:
    explicit DensityChecks(int dotsPerInch) : m_dotsPerInch(dotsPerInch) {}

private:
    int m_dotsPerInch;
    std::unique_ptr<testing::WindowFixture> m_fixture;

    TFormPelvarin05 &startOnTestKind(testing::WindowFixture::Shown shown)
    {
        TFormPelvarin05 &window = m_fixture->startWindow(shown);
        writeTestKind();
        window.SpinEditKazuMax->setText(QStringLiteral("5"));
        window.SpinEditKazuMin->setText(QStringLiteral("5"));
        window.ComboBoxKauMonoShurui->setKindText(QStringLiteral("t"));
        window.CSVFileSelect(nullptr);
        window.Renew(nullptr);
        return window;
    }

    // Parks the view where no control that takes the focus is in view: at
    // the left end and the bottom of the sheet.
    static void scrollAway(QScrollArea *scroll)
    {
        scroll->horizontalScrollBar()->setValue(0);
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    }

    static bool inView(TFormPelvarin05 &window, QWidget *control, QString *why)
    {
        QWidget *viewport = window.clientArea();
        const QRect rect(control->mapTo(viewport, QPoint()), control->size());
        *why = QStringLiteral("%1 at %2, %3, %4 x %5 in a viewport of %6 x %7")
                   .arg(control->objectName())
                   .arg(rect.x())
                   .arg(rect.y())
                   .arg(rect.width())
                   .arg(rect.height())
                   .arg(viewport->width())
                   .arg(viewport->height());
        return viewport->rect().contains(rect);
    }

private Q_SLOTS:
    void init()
    {
        generation::setClockSource([] { return Seed; });
        m_fixture = std::make_unique<testing::WindowFixture>();
    }
    void cleanup()
    {
        m_fixture.reset();
        generation::setClockSource({});
    }

    void itemsScaleWithTheLayout();
    void focusFollowsTheKeyboard();
    void listOpensAtItsField();
};

// Writes the items' rectangles and the sheet image for the parent, and checks
// at this density: price labels of 24 pixels scaled with the layout, no two
// labels of a row overlapping, each label and picture inside its box, each
// picture filling its rectangle, and in the printed image each label drawn
// whole, nothing over it.
void DensityChecks::itemsScaleWithTheLayout()
{
    TFormPelvarin05 &window = startOnTestKind(testing::WindowFixture::Shown::Exposed);
    const generation::SheetReport &report = window.generationReport();
    QCOMPARE(report.end, generation::GenerationEnd::Complete);
    const QImage image = window.sheetImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY(!image.isNull());

    QJsonArray rows;
    for (int p = 1; p <= 4; ++p) {
        const generation::DrawnRow &row = report.rows[std::size_t(p - 1)];
        QCOMPARE(int(row.items.size()), 5);
        const QRect box = rectOf(row.box);
        QJsonArray items;
        QList<toolkit::SheetLabel *> labels;
        for (QWidget *item : testing::itemsOf(window, p))
            if (auto *label = qobject_cast<toolkit::SheetLabel *>(item))
                labels.append(label);
        QCOMPARE(labels.size(), 5);
        for (std::size_t n = 0; n < row.items.size(); ++n) {
            const generation::DrawnItem &item = row.items[n];
            const QRect picture = rectOf(item.picture);
            const QRect label = rectOf(item.label);
            const QString where = QStringLiteral("row %1 item %2").arg(p).arg(n + 1);
            // The label's font is 24 pixels at 96 dots per inch, scaled with the layout.
            toolkit::SheetLabel *shown = labels.at(qsizetype(n));
            QCOMPARE(shown->font().pixelSize(), common::MulDiv(24, window.textHeight(), 12));
            QCOMPARE(QRect(shown->mapTo(window.itemBox(p)->parentWidget()->parentWidget(), QPoint()),
                           shown->size()),
                     label);
            QVERIFY2(box.contains(label) && box.contains(picture), qPrintable(where));
            if (n > 0)
                QVERIFY2(rectOf(row.items[n - 1].label).right() < label.left(), qPrintable(where));
            // The picture fills its rectangle, corner to corner.
            const QRgb colour = image.pixel(picture.center());
            QVERIFY2(colour != qRgb(255, 255, 255), qPrintable(where));
            QVERIFY2(image.pixel(picture.topLeft()) == colour && image.pixel(picture.bottomRight()) == colour,
                     qPrintable(where));
            // In the printed image the label is as it draws itself.
            const QImage own = shown->grab().toImage().convertToFormat(QImage::Format_RGB32);
            QVERIFY2(image.copy(label) == own, qPrintable(where));
            items.append(QJsonObject{{QStringLiteral("picture"), jsonOf(picture.translated(-box.topLeft()))},
                                     {QStringLiteral("label"), jsonOf(label.translated(-box.topLeft()))},
                                     {QStringLiteral("name"), QString::fromStdString(item.name)}});
        }
        rows.append(items);
    }

    const QString output = qEnvironmentVariable(qPrintable(OutputVariable));
    if (!output.isEmpty()) {
        QVERIFY(image.save(output + QStringLiteral("/sheet.png")));
        QFile facts(output + QStringLiteral("/items.json"));
        QVERIFY(facts.open(QIODevice::WriteOnly));
        facts.write(QJsonDocument(QJsonObject{{QStringLiteral("textHeight"), window.textHeight()},
                                              {QStringLiteral("rows"), rows}})
                        .toJson());
    }
}

// Tab, Shift+Tab and the access keys each leave the focused control inside
// the viewport, from a view scrolled away from every control that takes the
// focus; so does the first focus at start. At 96 dots per inch the shown
// window is made 500 x 400; above, the sheet is larger than the window as it
// opens.
void DensityChecks::focusFollowsTheKeyboard()
{
    TFormPelvarin05 &window = m_fixture->startWindow(testing::WindowFixture::Shown::Active);
    if (m_dotsPerInch == 96)
        window.resize(500, 400);
    auto *scroll = qobject_cast<QScrollArea *>(window.clientArea()->parentWidget());
    QVERIFY(scroll);
    QString why;
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(window.ButtonNew));
    // Above 96 dots per inch the window opens smaller than the sheet, with
    // "更新(&N)" beyond its right edge unless the view follows the focus.
    if (m_dotsPerInch > 96)
        QTRY_VERIFY2(inView(window, window.ButtonNew, &why), qPrintable(why));
    QTRY_VERIFY2(scroll->verticalScrollBar()->maximum() > 0,
                 qPrintable(QStringLiteral("window %1 x %2").arg(window.width()).arg(window.height())));

    struct Step {
        int key;
        Qt::KeyboardModifiers modifiers;
        QWidget *expected;
    };
    const QList<Step> steps{
        {Qt::Key_Tab, Qt::NoModifier, window.ButtonPrintOut},
        {Qt::Key_Tab, Qt::NoModifier, window.ButtonPrinterSetup},
        {Qt::Key_Tab, Qt::NoModifier, window.ComboBoxKauMonoShurui},
        {Qt::Key_Tab, Qt::NoModifier, window.SpinEditKazuMin},
        {Qt::Key_Tab, Qt::NoModifier, window.SpinEditKazuMax},
        {Qt::Key_Tab, Qt::NoModifier, window.ButtonGroupBoxStartClose},
        {Qt::Key_Tab, Qt::NoModifier, window.ButtonNew},
        {Qt::Key_Backtab, Qt::ShiftModifier, window.ButtonGroupBoxStartClose},
        {Qt::Key_Backtab, Qt::ShiftModifier, window.SpinEditKazuMax},
        {Qt::Key_Backtab, Qt::ShiftModifier, window.SpinEditKazuMin},
        {Qt::Key_Backtab, Qt::ShiftModifier, window.ComboBoxKauMonoShurui},
        {Qt::Key_Backtab, Qt::ShiftModifier, window.ButtonPrinterSetup},
        {Qt::Key_Backtab, Qt::ShiftModifier, window.ButtonPrintOut},
        {Qt::Key_Backtab, Qt::ShiftModifier, window.ButtonNew},
        {Qt::Key_B, Qt::AltModifier, window.ComboBoxKauMonoShurui},
        {Qt::Key_X, Qt::AltModifier, window.ButtonStart},        // closes the box
        {Qt::Key_S, Qt::AltModifier, window.ComboBoxKauMonoShurui}, // opens it again
        {Qt::Key_N, Qt::AltModifier, window.ButtonNew},
    };
    for (const Step &step : steps) {
        scrollAway(scroll);
        QVERIFY2(!inView(window, step.expected, &why), qPrintable(QStringLiteral("before: ") + why));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(step.key), step.modifiers);
        QCOMPARE(focusedControl(), step.expected);
        QVERIFY2(inView(window, step.expected, &why), qPrintable(why));
    }
}

// Alt+B then Alt+Down opens the kind list at its field, inside the window;
// so does Alt+Down while the field holding the focus was scrolled out of view.
void DensityChecks::listOpensAtItsField()
{
    TFormPelvarin05 &window = m_fixture->startWindow(testing::WindowFixture::Shown::Active);
    if (m_dotsPerInch == 96)
        window.resize(500, 400);
    auto *scroll = qobject_cast<QScrollArea *>(window.clientArea()->parentWidget());
    toolkit::KindSelector *field = window.ComboBoxKauMonoShurui;
    QWidget *list = field->view()->window();

    for (const bool altB : {true, false}) {
        scrollAway(scroll);
        if (altB)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_B, Qt::AltModifier);
        QCOMPARE(focusedControl(), static_cast<QWidget *>(field));
        scrollAway(scroll);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::AltModifier);
        QTRY_VERIFY(list->isVisible());
        QString why;
        QVERIFY2(inView(window, field, &why), qPrintable(why));
        const QRect at(field->mapToGlobal(QPoint()), field->size());
        const QRect opened = list->frameGeometry();
        const QString where = QStringLiteral("field %1, %2 to %3, %4; list %5, %6 to %7, %8")
                                  .arg(at.left()).arg(at.top()).arg(at.right()).arg(at.bottom())
                                  .arg(opened.left()).arg(opened.top()).arg(opened.right()).arg(opened.bottom());
        // Below the field or above it, from its left edge.
        QVERIFY2(qAbs(opened.left() - at.left()) <= 2, qPrintable(where));
        QVERIFY2(qAbs(opened.top() - at.bottom() - 1) <= 2 || qAbs(opened.bottom() + 1 - at.top()) <= 2,
                 qPrintable(where));
        QVERIFY2(QRect(window.clientArea()->mapToGlobal(QPoint()), window.clientArea()->size())
                     .intersects(opened),
                 qPrintable(where));
        QTest::keyClick(field->view(), Qt::Key_Escape);
        QTRY_VERIFY(!list->isVisible());
    }
}

// ----- the test: the children's results compared -----

struct ChildRun {
    bool passed = false;
    QString log;
};

ChildRun runAt(int dotsPerInch, const QStringList &checks, const QString &output,
               const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess child;
    QProcessEnvironment env = environment;
    env.insert(OutputVariable, output);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                QStringList{QStringLiteral("--at"), QString::number(dotsPerInch)} + checks);
    ChildRun run;
    const bool finished = child.waitForFinished(120000);
    if (!finished) {
        child.kill();
        child.waitForFinished(5000);
    }
    run.log = QString::fromUtf8(child.readAll());
    run.passed = finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    if (!run.passed)
        qWarning().noquote() << "--- the child at" << dotsPerInch << "dpi ---\n" << run.log;
    return run;
}

QJsonObject itemsIn(const QString &folder)
{
    QFile file(folder + QStringLiteral("/items.json"));
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

class HighDensityTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_at96;

private Q_SLOTS:
    void initTestCase();
    void itemsScaleWithTheLayout_data();
    void itemsScaleWithTheLayout();
    void sheetAt96Unchanged();
    void focusFollowsTheKeyboard_data();
    void focusFollowsTheKeyboard();
};

void HighDensityTest::initTestCase()
{
    QVERIFY(m_at96.isValid());
    QVERIFY(runAt(96, {QStringLiteral("itemsScaleWithTheLayout")}, m_at96.path()).passed);
}

void HighDensityTest::itemsScaleWithTheLayout_data()
{
    QTest::addColumn<int>("dotsPerInch");
    QTest::addColumn<int>("textHeight");

    QTest::newRow("120 dpi (125 %)") << 120 << 15;
    QTest::newRow("144 dpi (150 %)") << 144 << 18;
    QTest::newRow("192 dpi (200 %)") << 192 << 24;
}

// The same seed draws the same items at every density, and each item's
// picture and label stand where the 96-dpi placement puts them, mapped
// through the layout's scaling; the child has checked that no labels of a
// row overlap and each lies inside its box.
void HighDensityTest::itemsScaleWithTheLayout()
{
    QFETCH(int, dotsPerInch);
    QFETCH(int, textHeight);

    const QTemporaryDir output;
    QVERIFY(runAt(dotsPerInch, {QStringLiteral("itemsScaleWithTheLayout")}, output.path()).passed);
    const QJsonObject base = itemsIn(m_at96.path());
    const QJsonObject scaledSheet = itemsIn(output.path());
    QCOMPARE(base.value(QStringLiteral("textHeight")).toInt(), 12);
    QCOMPARE(scaledSheet.value(QStringLiteral("textHeight")).toInt(), textHeight);

    const QJsonArray baseRows = base.value(QStringLiteral("rows")).toArray();
    const QJsonArray rows = scaledSheet.value(QStringLiteral("rows")).toArray();
    QCOMPARE(rows.size(), 4);
    QCOMPARE(baseRows.size(), 4);
    for (int p = 0; p < 4; ++p) {
        const QJsonArray baseItems = baseRows.at(p).toArray();
        const QJsonArray items = rows.at(p).toArray();
        QCOMPARE(items.size(), baseItems.size());
        for (int n = 0; n < items.size(); ++n) {
            const QJsonObject was = baseItems.at(n).toObject();
            const QJsonObject is = items.at(n).toObject();
            QCOMPARE(is.value(QStringLiteral("name")), was.value(QStringLiteral("name")));
            for (const QString &part : {QStringLiteral("picture"), QStringLiteral("label")})
                QCOMPARE(rectOf(is.value(part)), scaled(rectOf(was.value(part)), textHeight));
        }
    }
    // One item worked by hand: a 60 x 60 picture priced 100 first in its row
    // stands at 10, 72 with its label at 10, 132, 60 x 24 at 96 dots per inch.
    if (dotsPerInch == 144) {
        for (int p = 0; p < 4; ++p) {
            const QJsonObject first = rows.at(p).toArray().at(0).toObject();
            if (first.value(QStringLiteral("name")).toString() == QStringLiteral("a")) {
                QCOMPARE(rectOf(first.value(QStringLiteral("picture"))), QRect(15, 108, 90, 90));
                QCOMPARE(rectOf(first.value(QStringLiteral("label"))), QRect(15, 198, 90, 36));
            }
        }
    }
}

// At 96 dots per inch the sheet is the one drawn before the items were
// scaled with the layout (the same items, seed and fonts: IPAGothic).
void HighDensityTest::sheetAt96Unchanged()
{
    const QTemporaryDir output;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("FONTCONFIG_FILE"), QStringLiteral(PELVARIN_FONT_SETUPS "/ipa/fonts.conf"));
    QVERIFY(runAt(96, {QStringLiteral("itemsScaleWithTheLayout")}, output.path(), environment).passed);
    const QImage sheet = QImage(output.path() + QStringLiteral("/sheet.png")).convertToFormat(QImage::Format_RGB32);
    const QImage before =
        QImage(QStringLiteral(PELVARIN_WINDOW_FIXTURES "/sheet-96dpi.png")).convertToFormat(QImage::Format_RGB32);
    QVERIFY(!before.isNull());
    QCOMPARE(sheet.size(), before.size());
    QVERIFY(sheet == before);
}

void HighDensityTest::focusFollowsTheKeyboard_data()
{
    QTest::addColumn<int>("dotsPerInch");

    QTest::newRow("96 dpi, 500 x 400") << 96;
    QTest::newRow("144 dpi") << 144;
    QTest::newRow("192 dpi") << 192;
}

void HighDensityTest::focusFollowsTheKeyboard()
{
    QFETCH(int, dotsPerInch);
    const QTemporaryDir output;
    QVERIFY(runAt(dotsPerInch, {QStringLiteral("focusFollowsTheKeyboard"), QStringLiteral("listOpensAtItsField")},
                  output.path())
                .passed);
}

int main(int argc, char *argv[])
{
    if (argc >= 3 && std::strcmp(argv[1], "--at") == 0) {
        const int dotsPerInch = std::atoi(argv[2]);
        const auto screens = testing::useOffscreenScreen(dotsPerInch);
        toolkit::prepareProcess();
        int qtArgc = 1;
        QApplication application(qtArgc, argv);
        testing::prepareTestApplication(application);
        DensityChecks checks(dotsPerInch);
        QStringList arguments{QString::fromLocal8Bit(argv[0])};
        for (int i = 3; i < argc; ++i)
            arguments.append(QString::fromLocal8Bit(argv[i]));
        return QTest::qExec(&checks, arguments);
    }
    toolkit::prepareProcess();
    QApplication application(argc, argv);
    testing::prepareTestApplication(application);
    HighDensityTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_highdensity.moc"
