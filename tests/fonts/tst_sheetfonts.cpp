// The sheet's fonts on Japanese desktops: the family chosen in each font
// set-up, the layout's fixed widths, every text whole inside its label, the
// same sheet in both locales, the sheet as it was where IPAGothic is
// installed, and the word to a desktop without any Japanese font.
// Fontconfig and Qt read the fonts once per process, so each set-up runs in
// a process of its own: this program started again as a probe of the window
// (--probe), or the sheet-set program.

#include "common/Messages.h"
#include "generation/Clock.h"
#include "support/PrintService.h"
#include "support/TestText.h"
#include "support/WindowFixture.h"
#include "support/WindowSupport.h"
#include "toolkit/Controls.h"
#include "toolkit/Cp932.h"
#include "toolkit/SheetText.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QTest>

#include <cstring>

namespace {

const QString CLocale = QStringLiteral("C.UTF-8");
const QString JapaneseLocale = QStringLiteral("ja_JP.UTF-8");
constexpr std::uint32_t ProbeSeed = 43200000;

// The sentence a desktop without a Japanese font gets.
QString missingFontMessage() { return toolkit::fromCp932(common::messages::NoJapaneseFont); }

// The environment of a desktop with the font set-up (a folder of
// PELVARIN_FONT_SETUPS) in the locale.
QProcessEnvironment desktop(const QString &setup, const QString &locale)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LANGUAGE", "LOCPATH"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("FONTCONFIG_FILE"),
                       QStringLiteral(PELVARIN_FONT_SETUPS "/%1/fonts.conf").arg(setup));
    environment.insert(QStringLiteral("LANG"), locale);
    if (locale == JapaneseLocale)
        environment.insert(QStringLiteral("LOCPATH"), QStringLiteral(PELVARIN_LOCALE_FOLDER));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

struct Run {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

Run runProgram(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Run run;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished(5000);
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// What the probe saw of the window on one desktop, and its sheet image.
struct Probe {
    QJsonObject facts;
    QImage sheet;
    QString failure;
};

Probe probeDesktop(const QString &setup, const QString &locale)
{
    Probe probe;
    const QString image = QDir::current().filePath(QStringLiteral("sheet-%1-%2.png").arg(setup, locale));
    const Run run = runProgram(QCoreApplication::applicationFilePath(), {QStringLiteral("--probe"), image},
                               desktop(setup, locale));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(run.out, &error);
    if (run.exitCode != 0 || error.error != QJsonParseError::NoError) {
        probe.failure = QStringLiteral("probe in %1, %2: exit %3\n%4\n%5")
                            .arg(setup, locale)
                            .arg(run.exitCode)
                            .arg(QString::fromUtf8(run.out), run.err);
        return probe;
    }
    probe.facts = document.object();
    probe.sheet = QImage(image).convertToFormat(QImage::Format_RGB32);
    return probe;
}

// The sheet-set program in the current directory on one desktop.
Run runSheets(const QString &setup, const QString &locale, const QStringList &arguments)
{
    QProcessEnvironment environment = desktop(setup, locale);
    // Messages in English, the locale's other categories as they are.
    environment.insert(QStringLiteral("LC_MESSAGES"), CLocale);
    return runProgram(QStringLiteral(PELVARIN_SHEETS_PROGRAM), arguments, environment);
}

QList<QImage> pageImages(const QString &file)
{
    QList<QImage> images;
    for (const QImage &image : testing::pdfImages(file))
        images.append(image.convertToFormat(QImage::Format_RGB32));
    return images;
}

// The fonts a PDF file uses, as pdffonts names them.
QStringList pdfFonts(const QString &file)
{
    QStringList fonts;
    const QStringList lines = testing::run(QStringLiteral("pdffonts"), {file}).split(u'\n');
    for (qsizetype i = 2; i < lines.size(); ++i)
        if (!lines.at(i).isEmpty())
            fonts.append(lines.at(i).section(u' ', 0, 0));
    return fonts;
}

// ---- the probe, run in a process of its own ----

// Whether the label's text lies whole inside it: drawn on the label's
// baseline in a box taller by the label's height above and below (an
// underline ending where the label ends), no ink falls outside the label's
// rows, and the rows inside are the label's own. Ink is a pixel the text
// covers by a third or more; the fainter edge an outline leaves on the next
// row is none.
bool drawnWhole(toolkit::SheetLabel &label)
{
    const QColor background = label.palette().color(label.backgroundRole());
    const int paper = qGray(background.rgb());
    const int text = qGray(label.palette().color(QPalette::WindowText).rgb());
    auto isInk = [&](QRgb pixel) { return 3 * (paper - qGray(pixel)) >= paper - text; };
    QImage own(label.size(), QImage::Format_RGB32);
    own.fill(background);
    label.render(&own);
    const int pad = label.height();
    QImage tall(label.width(), label.height() + 2 * pad, QImage::Format_RGB32);
    tall.fill(background);
    {
        QPainter painter(&tall);
        painter.setPen(label.palette().color(QPalette::WindowText));
        toolkit::drawSheetText(painter, label.font(), QPoint(0, pad + label.baseline()), label.caption(),
                               pad + label.height());
    }
    for (int y = 0; y < tall.height(); ++y) {
        if (y >= pad && y < pad + label.height())
            continue;
        for (int x = 0; x < tall.width(); ++x)
            if (isInk(tall.pixel(x, y)))
                return false;
    }
    return tall.copy(0, pad, label.width(), label.height()) == own;
}

int probe(int argc, char *argv[])
{
    toolkit::prepareProcess();
    QApplication application(argc, argv);
    testing::prepareTestApplication(application);
    const QString imagePath = QString::fromLocal8Bit(argv[2]);

    QJsonObject facts;
    generation::setClockSource([] { return ProbeSeed; });
    {
        testing::WindowFixture fixture;
        // Two starts in one process: a missing font is told once.
        fixture.startWindow(testing::WindowFixture::Shown::No);
        TFormPelvarin05 &window = fixture.startWindow(testing::WindowFixture::Shown::No);
        window.sheetImage().save(imagePath);

        const toolkit::SheetTypeface &typeface = toolkit::sheetTypeface();
        facts[QStringLiteral("family")] = typeface.family;
        facts[QStringLiteral("cells")] = typeface.cells;
        facts[QStringLiteral("japanese")] = typeface.japanese;

        QJsonObject widths;
        QJsonObject whole;
        for (toolkit::SheetLabel *label :
             {window.LabelMondai, window.LabelHurigana, window.LabelGappiNamae, window.LabelHarauOkane1,
              window.LabelStartKauMonoShurui, window.LabelStartKauMonoKazu}) {
            widths[label->objectName()] = label->width();
            whole[label->objectName()] = drawnWhole(*label);
        }
        // Each price label as wide as its code page 932 bytes at half the
        // font's pixel size, and whole.
        bool pricesExact = true;
        bool pricesWhole = true;
        int prices = 0;
        for (int row = 1; row <= 4; ++row)
            for (QWidget *item : testing::itemsOf(window, row))
                if (auto *label = qobject_cast<toolkit::SheetLabel *>(item)) {
                    ++prices;
                    const int bytes = int(toolkit::toCp932(label->caption()).size());
                    pricesExact =
                        pricesExact && label->width() == qRound(bytes * label->font().pixelSize() / 2.0);
                    pricesWhole = pricesWhole && drawnWhole(*label);
                }
        facts[QStringLiteral("widths")] = widths;
        facts[QStringLiteral("whole")] = whole;
        facts[QStringLiteral("prices")] = prices;
        facts[QStringLiteral("pricesExact")] = pricesExact;
        facts[QStringLiteral("pricesWhole")] = pricesWhole;
        facts[QStringLiteral("labelFamily")] = window.LabelHarauOkane1->font().family();

        // The window goes on working: a renewal makes a new sheet.
        const QImage before = window.sheetImage();
        generation::setClockSource([] { return ProbeSeed + 1; });
        window.ButtonNew->click();
        facts[QStringLiteral("renewed")] = testing::itemCount(window) > 0 && window.sheetImage() != before;
        facts[QStringLiteral("reports")] = QJsonArray::fromStringList(fixture.answerer().texts());
    }
    generation::setClockSource({});
    std::fputs(QJsonDocument(facts).toJson(QJsonDocument::Compact).constData(), stdout);
    return 0;
}

} // namespace

class SheetFontsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testing::TempCwd> m_folder;

private Q_SLOTS:
    void init() { m_folder = std::make_unique<testing::TempCwd>(); }
    void cleanup() { m_folder.reset(); }

    void fontSetUps_data();
    void fontSetUps();
    void classSetInBothLocales_data();
    void classSetInBothLocales();
    void noJapaneseFontForClassSets();
    void unchangedWithIPAGothic();
};

void SheetFontsTest::fontSetUps_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("cells");
    QTest::addColumn<bool>("japanese");
    QTest::newRow("IPAGothic beside Noto")
        << QStringLiteral("ipa") << QStringLiteral("IPAGothic") << false << true;
    QTest::newRow("Noto alone") << QStringLiteral("noto") << QStringLiteral("Noto Sans Mono CJK JP") << false
                                << true;
    QTest::newRow("Noto without its monospaced face")
        << QStringLiteral("noto-sans") << QStringLiteral("Noto Sans CJK JP") << true << true;
    QTest::newRow("DejaVu alone") << QStringLiteral("dejavu") << QStringLiteral("DejaVu Sans Mono") << true
                                  << false;
}

void SheetFontsTest::fontSetUps()
{
    QFETCH(QString, setup);
    QFETCH(QString, family);
    QFETCH(bool, cells);
    QFETCH(bool, japanese);

    // The layout's widths at 96 dots per inch, whatever the font.
    const QJsonObject layoutWidths{{QStringLiteral("LabelMondai"), 288},
                                   {QStringLiteral("LabelHurigana"), 72},
                                   {QStringLiteral("LabelGappiNamae"), 459},
                                   {QStringLiteral("LabelHarauOkane1"), 168},
                                   {QStringLiteral("LabelStartKauMonoShurui"), 24},
                                   {QStringLiteral("LabelStartKauMonoKazu"), 108}};
    Probe first;
    for (const QString &locale : {CLocale, JapaneseLocale}) {
        const Probe probe = probeDesktop(setup, locale);
        QVERIFY2(probe.failure.isEmpty(), qPrintable(probe.failure));
        const QJsonObject &facts = probe.facts;
        const QString where = QStringLiteral("%1 in %2").arg(setup, locale);
        QCOMPARE(facts.value(QStringLiteral("family")).toString(), family);
        QCOMPARE(facts.value(QStringLiteral("cells")).toBool(), cells);
        QCOMPARE(facts.value(QStringLiteral("japanese")).toBool(), japanese);
        QVERIFY2(facts.value(QStringLiteral("labelFamily")).toString() == family, qPrintable(where));
        QCOMPARE(facts.value(QStringLiteral("widths")).toObject(), layoutWidths);
        const QJsonObject whole = facts.value(QStringLiteral("whole")).toObject();
        for (const QString &label : whole.keys())
            QVERIFY2(whole.value(label).toBool(),
                     qPrintable(QStringLiteral("%1 cut in %2").arg(label, where)));
        QVERIFY(facts.value(QStringLiteral("prices")).toInt() >= 4);
        QVERIFY2(facts.value(QStringLiteral("pricesExact")).toBool(), qPrintable(where));
        QVERIFY2(facts.value(QStringLiteral("pricesWhole")).toBool(), qPrintable(where));
        QVERIFY2(facts.value(QStringLiteral("renewed")).toBool(), qPrintable(where));
        // Two starts, one word about the missing font.
        const QStringList reports = facts.value(QStringLiteral("reports")).toVariant().toStringList();
        QCOMPARE(reports, japanese ? QStringList() : QStringList{missingFontMessage()});

        // The same sheet in both locales.
        if (first.sheet.isNull()) {
            first = probe;
        } else {
            QCOMPARE(probe.sheet.size(), first.sheet.size());
            QVERIFY2(probe.sheet == first.sheet, qPrintable(where));
        }
    }
}

void SheetFontsTest::classSetInBothLocales_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("font");
    QTest::newRow("IPAGothic beside Noto") << QStringLiteral("ipa") << QStringLiteral("IPAGothic");
    QTest::newRow("Noto alone") << QStringLiteral("noto") << QStringLiteral("NotoSansMonoCJKjp-Regular");
    QTest::newRow("Noto without its monospaced face")
        << QStringLiteral("noto-sans") << QStringLiteral("NotoSansCJKjp-Regular");
}

void SheetFontsTest::classSetInBothLocales()
{
    QFETCH(QString, setup);
    QFETCH(QString, font);
    testing::copySampleData();
    const QStringList arguments = {QStringLiteral("--seed"), QStringLiteral("2024"), QStringLiteral("-o")};
    QList<QImage> sheets[2];
    QImage pages[2];
    const QString locales[2] = {CLocale, JapaneseLocale};
    for (int i = 0; i < 2; ++i) {
        const QString file = QStringLiteral("set-%1.pdf").arg(i);
        const Run run = runSheets(setup, locales[i], arguments + QStringList{file});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // The page's line, the only text of the document, is in the sheet's font.
        const QStringList fonts = pdfFonts(file);
        QVERIFY2(!fonts.isEmpty() && fonts.size() == fonts.count(fonts.first())
                     && fonts.first().endsWith(font),
                 qPrintable(fonts.join(u' ')));
        sheets[i] = pageImages(file);
        QCOMPARE(sheets[i].size(), 2);
        pages[i] = testing::pdfRaster(file, 72);
        QVERIFY(!pages[i].isNull());
    }
    // The sheet and its key, and the page with its line.
    QVERIFY(sheets[0] == sheets[1]);
    QVERIFY(pages[0] == pages[1]);
}

void SheetFontsTest::noJapaneseFontForClassSets()
{
    testing::copySampleData();
    for (const QString &locale : {CLocale, JapaneseLocale}) {
        const Run run =
            runSheets(QStringLiteral("dejavu"), locale, {QStringLiteral("-o"), QStringLiteral("set.pdf")});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err, QStringLiteral("pelvarin05-sheets: %1\n").arg(missingFontMessage()));
        QCOMPARE(run.out, QByteArray());
        QVERIFY(!QFile::exists(QStringLiteral("set.pdf")));
    }
}

void SheetFontsTest::unchangedWithIPAGothic()
{
    // A kind of five items in plain colours, one full-width price among them.
    testing::writeKind("a,120\r\nb," + testing::sjBytes(u"８５") + "\r\nc,1000\r\nd,7\r\ne,250\r\n",
                       {{QStringLiteral("a"), testing::solidBitmap(40, 30, Qt::green)},
                        {QStringLiteral("b"), testing::solidBitmap(30, 50, Qt::blue)},
                        {QStringLiteral("c"), testing::solidBitmap(60, 40, Qt::red)},
                        {QStringLiteral("d"), testing::solidBitmap(20, 20, Qt::yellow)},
                        {QStringLiteral("e"), testing::solidBitmap(50, 50, Qt::cyan)}});
    const Run run = runSheets(QStringLiteral("ipa"), CLocale,
                              {QStringLiteral("--kind"), QStringLiteral("t"), QStringLiteral("--seed"),
                               QStringLiteral("0"), QStringLiteral("--no-answers"), QStringLiteral("-o"),
                               QStringLiteral("set.pdf")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QList<QImage> pages = pageImages(QStringLiteral("set.pdf"));
    QCOMPARE(pages.size(), 1);
    const QImage &sheet = pages.first();
    // The sheet as the program drew it with IPAGothic before its texts were
    // fitted to their fonts' ink (the same font set-up, kind and seed).
    const QImage before = QImage(QStringLiteral(PELVARIN_FONT_FIXTURES "/sheet-ipagothic.png"))
                              .convertToFormat(QImage::Format_RGB32);
    QCOMPARE(sheet.size(), before.size());

    // Everything but the question is as it was. The question's ink reaches
    // a row above the 19 that IPAGothic's descent gives its baseline, so it
    // went down one pixel: each of its rows is the row above it before,
    // where the reading aid, drawn over its top, does not cover that row.
    const QRect question(0, 16, 288, 24);
    const QRect readingAid(0, 6, 72, 12);
    QPoint changed(-1, -1);
    for (int y = 0; y < sheet.height() && changed.x() < 0; ++y) {
        for (int x = 0; x < sheet.width(); ++x) {
            bool same = true;
            if (!question.contains(x, y))
                same = sheet.pixel(x, y) == before.pixel(x, y);
            else if (y > question.top() && !readingAid.contains(x, y) && !readingAid.contains(x, y - 1))
                same = sheet.pixel(x, y) == before.pixel(x, y - 1);
            if (!same) {
                changed = QPoint(x, y);
                break;
            }
        }
    }
    QVERIFY2(changed.x() < 0,
             qPrintable(QStringLiteral("changed at %1, %2").arg(changed.x()).arg(changed.y())));
    // Its last row was empty: nothing of it went out at the bottom.
    for (int x = question.left(); x <= question.right(); ++x)
        QCOMPARE(before.pixel(x, question.bottom()), qRgb(255, 255, 255));
}

int main(int argc, char *argv[])
{
    if (argc == 3 && std::strcmp(argv[1], "--probe") == 0)
        return probe(argc, argv);
    toolkit::prepareProcess();
    QApplication application(argc, argv);
    testing::prepareTestApplication(application);
    SheetFontsTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sheetfonts.moc"
