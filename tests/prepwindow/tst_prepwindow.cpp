// The preparation window on real data folders: saving what was read gives
// the same bytes, one edit changes one line, a kind made from photos shows on
// the window program's sheet, names and prices are checked as typed, removed
// kinds go to the trash, a failed save leaves every file as it was, a
// spreadsheet's list reads alike in both encodings, a picture there already
// is replaced only when asked, and the check after a save offers its fixes.

#include "UnitPelvarin05.h"
#include "generation/Clock.h"
#include "prep/DataFolders.h"
#include "prep/GoodsModels.h"
#include "prep/GoodsPage.h"
#include "prep/PrepDocument.h"
#include "prep/PrepWindow.h"
#include "prep/SpreadsheetCsv.h"
#include "prep/Trash.h"
#include "support/DialogAnswerer.h"
#include "support/SmallFileSystem.h"
#include "support/TabControls.h"
#include "support/TestText.h"
#include "support/WindowSupport.h"
#include "toolkit/Controls.h"
#include "toolkit/CountField.h"
#include "toolkit/Cp932.h"
#include "toolkit/HostFiles.h"
#include "toolkit/KindSelector.h"
#include "toolkit/ScreenDensity.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QBuffer>
#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QImageWriter>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QUndoStack>

#include <cerrno>
#include <fcntl.h>
#include <set>
#include <sys/mount.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using testing::DialogAnswerer;

namespace {

// Every file under a folder, hidden ones included, with its bytes' hash.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    // Keys are paths relative to the folder (the +1 drops the separator) and values are SHA-1
    // hashes of the bytes, so two snapshots compare equal only when the same files exist with the
    // same contents; folders are not listed, so an empty folder added or removed does not show.
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        files.insert(path.mid(folder.size() + 1), QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1));
    }
    return files;
}

// Gives an empty array when the file cannot be opened, so a missing file and an empty file read
// alike here.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The sample data copied into a folder of its own.
void copySampleInto(const QString &folder)
{
    // copyDataFolder answers with an empty string on success and a message otherwise; any failure
    // stops the whole run, since every test that calls this needs the copy.
    const QString failure = prep::copyDataFolder(QStringLiteral(PELVARIN_SOURCE_DIR "/data"), folder);
    if (!failure.isEmpty())
        qFatal("cannot copy the sample data: %s", qPrintable(failure));
}

// Encodes the image in memory with the named format ("png", "jpeg"), so tests can write the bytes
// as the photo files a teacher would bring.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return bytes;
}

// A picture of a size with a shape on it, so that its kind can be told.
QImage drawing(int width, int height, QColor colour, bool transparent = false)
{
    // ARGB32 keeps the alpha channel, so a transparent fill stays transparent in a PNG; the
    // ellipse is inset by 2 pixels on each side, e.g. a 300 × 200 picture gets an ellipse at (2,2)
    // of 296 × 196.
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(transparent ? Qt::transparent : Qt::white);
    QPainter painter(&image);
    painter.setBrush(colour);
    painter.drawEllipse(2, 2, width - 4, height - 4);
    return image;
}

// Types a name into the name box and confirms it.
DialogAnswerer::Step typeName(const QString &name)
{
    // The name is captured by value because the step runs later, when the dialog opens; clearing
    // first replaces any name the box proposed, and the dialog must hold a line edit and a button
    // box or the run stops.
    return [name](QWidget *dialog) {
        auto *field = dialog->findChild<QLineEdit *>();
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        if (!field || !buttons)
            qFatal("the name box lacks its field");
        field->clear();
        field->insert(name);
        buttons->button(QDialogButtonBox::Ok)->click();
    };
}

// Sets environment variables (an empty value unsets one) for a scope and
// puts them back as they were.
class EnvironmentScope {
public:
    // Each old value is saved before it is changed; a value passed as empty unsets the variable,
    // so QByteArray() is the way to remove one for the scope.
    explicit EnvironmentScope(const QList<std::pair<const char *, QByteArray>> &values)
    {
        for (const auto &[name, value] : values) {
            m_saved.append({name, qgetenv(name)});
            if (value.isEmpty())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }
    // A variable that was unset before reads back as a null array and is unset again; one that was
    // set to an empty string is put back as empty.
    ~EnvironmentScope()
    {
        for (const auto &[name, value] : m_saved) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }

private:
    // The names are kept as pointers, so they must outlive the scope; the callers here pass string
    // literals.
    QList<std::pair<const char *, QByteArray>> m_saved;
};

// The first finding of the window's check, for a failure's message.
QString firstFinding(const prep::PrepWindow &window)
{
    // An empty string when the check found nothing, so a passing comparison still has a message to
    // print.
    const auto &findings = window.findings();
    return findings.empty() ? QString() : findings.front().file + u": "_s + findings.front().message;
}

} // namespace

// Each test opens its own window on a fresh temporary folder, so no test sees another's edits or
// saved files.
class TestPrepWindow : public QObject {
    Q_OBJECT

private:
    // A window on a fresh copy of the sample data, all kinds read.
    std::unique_ptr<prep::PrepWindow> openCopy(const QString &folder)
    {
        // The copy is made before the window opens the folder, so the window reads the sample as
        // it is on disk.
        copySampleInto(folder);
        auto window = std::make_unique<prep::PrepWindow>();
        if (!window->openFolder(folder))
            qFatal("cannot open the copy");
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qFatal("the window does not show");
        // Every kind's catalogue is read now, so later byte comparisons and edits do not depend on
        // which kinds the window loaded lazily.
        for (const auto &kind : window->document().kinds())
            window->document().ensureLoaded(*kind);
        return window;
    }

    // The first kind whose shown name matches, or null; the pointer stays owned by the document
    // and is valid only while that kind remains in it.
    static prep::Kind *kindNamed(prep::PrepDocument &document, const QString &name)
    {
        for (const auto &kind : document.kinds())
            if (kind->displayName() == name)
                return kind.get();
        return nullptr;
    }

    // Saves and waits for the check that follows.
    static bool saveAndCheck(prep::PrepWindow &window)
    {
        // The spy is made before the save so a check that finishes during the save is still
        // counted; the result is false when the save fails or no check ends within 20 seconds.
        QSignalSpy checked(&window, &prep::PrepWindow::checkFinished);
        if (!window.save())
            return false;
        return checked.wait(20000);
    }

private Q_SLOTS:
    void roundTripKeepsEveryByte();
    void onePriceChangesOneLine();
    void kindFromPhotosShowsOnTheSheet();
    void namesAndPrices_data();
    void namesAndPrices();
    void undoAndRedo();
    void removedKindGoesToTrash();
    void failedSaveLeavesFiles_data();
    void failedSaveLeavesFiles();
    void listsReadAlike();
    void previewAtLayoutDensity();
    void closingAsks();
    void dataFolderChoice();
    void controlsNamedAndReachable();
    void existingPictureReplacedOnlyWhenAsked_data();
    void existingPictureReplacedOnlyWhenAsked();
    void missingCatalogueAndFixAfterSave();
};

// Saving a document that was only read must write no byte, and the sample data must pass the check
// with no findings.
void TestPrepWindow::roundTripKeepsEveryByte()
{
    QTemporaryDir dir;
    const auto window = openCopy(dir.path());
    const auto before = snapshot(dir.path());
    QVERIFY(!window->document().hasUnsavedChanges());
    QVERIFY(saveAndCheck(*window));
    QCOMPARE(snapshot(dir.path()), before);
    QVERIFY(window->findings().empty());
    // Editing a line and editing it back writes nothing either.
    prep::Kind *kind = kindNamed(window->document(), u"おかし"_s);
    QVERIFY(kind);
    auto &page = window->goodsPage();
    page.showKind(kind, 0);
    auto *table = window->findChild<QTableView *>(u"goods"_s);
    const QModelIndex price = table->model()->index(0, prep::GoodsTableModel::PriceColumn);
    const QString old = price.data().toString();
    // Full-width digits are a different value from the old price; setting the old text back must
    // leave the document with nothing to write, so the second snapshot matches the first too.
    QVERIFY(table->model()->setData(price, u"１２３"_s));
    QVERIFY(table->model()->setData(price, old));
    QVERIFY(saveAndCheck(*window));
    QCOMPARE(snapshot(dir.path()), before);
}

void TestPrepWindow::onePriceChangesOneLine()
{
    QTemporaryDir dir;
    const auto window = openCopy(dir.path());
    const auto before = snapshot(dir.path());
    const QString csv = dir.path() + u"/買う物/くだもの.csv"_s;
    const QByteArray oldBytes = fileBytes(csv);
    prep::Kind *kind = kindNamed(window->document(), u"くだもの"_s);
    QVERIFY(kind);
    // The second argument picks the row shown, here the third goods of the list.
    window->goodsPage().showKind(kind, 2);
    auto *table = window->findChild<QTableView *>(u"goods"_s);
    // Typed into the table as a teacher types it.
    table->setFocus();
    table->setCurrentIndex(table->model()->index(2, prep::GoodsTableModel::PriceColumn));
    // F2 opens the cell's editor, found by its object name among the table's children.
    QTest::keyClick(table, Qt::Key_F2);
    auto *editor = table->findChild<QLineEdit *>(u"priceEditor"_s);
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, u"999"_s);
    // Return commits the edit through the delegate, as a teacher's typing would.
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits a moment later.
    QTRY_VERIFY(window->document().hasUnsavedChanges());
    QVERIFY(saveAndCheck(*window));

    // Every other file keeps its exact hash and no file is added or removed.
    auto after = snapshot(dir.path());
    QCOMPARE(after.size(), before.size());
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (it.key() != u"買う物/くだもの.csv"_s)
            QCOMPARE(after.value(it.key()), it.value());
    }
    // Splitting on '\n' alone keeps each line's '\r', which is why the new line must end with
    // ",999\r": the CR LF ending survives the edit.
    const QList<QByteArray> oldLines = oldBytes.split('\n');
    const QList<QByteArray> newLines = fileBytes(csv).split('\n');
    QCOMPARE(newLines.size(), oldLines.size());
    int changed = 0;
    // Only the line at index 2 may differ, and the text before its first comma (the goods' name)
    // must be the same, so exactly one price field changed.
    for (qsizetype i = 0; i < oldLines.size(); ++i) {
        if (oldLines[i] == newLines[i])
            continue;
        ++changed;
        QCOMPARE(i, 2);
        QVERIFY2(newLines[i].endsWith(",999\r"), newLines[i].constData());
        QCOMPARE(newLines[i].left(newLines[i].indexOf(',')), oldLines[i].left(oldLines[i].indexOf(',')));
    }
    QCOMPARE(changed, 1);
}

// As from the menu: a teacher without a folder of their own takes the
// window's offer of a copy of the sample data, makes a kind of three photos
// with prices and saves; the window program, in the folder the launcher
// then picks, offers the kind and draws its goods.
void TestPrepWindow::kindFromPhotosShowsOnTheSheet()
{
    QTemporaryDir dir;
    const QString home = dir.path() + u"/home"_s;
    QDir().mkpath(home);
    // HOME points into the temporary folder and the XDG variables are unset, so the own folder and
    // the menu's choice are derived from that HOME; the sample data variable names the source
    // tree's data.
    const EnvironmentScope environment({{"HOME", QFile::encodeName(home)},
                                        {"XDG_DATA_HOME", QByteArray()},
                                        {"XDG_CONFIG_HOME", QByteArray()},
                                        {"PELVARIN05_SAMPLE_DATA", PELVARIN_SOURCE_DIR "/data"}});
    const auto window = std::make_unique<prep::PrepWindow>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // With no own folder yet, starting the window opens nothing and shows the banner with its
    // offer.
    window->openStartFolder();
    QVERIFY(!window->document().isOpen());
    auto *offer = window->findChild<QPushButton *>(u"bannerButton"_s);
    QVERIFY(offer && offer->isVisible());
    // Taking the offer copies the sample into the own folder under HOME, opens it, and makes it
    // the folder the menu's program uses.
    QTest::mouseClick(offer, Qt::LeftButton);
    const QString folder = prep::ownFolder();
    QCOMPARE(folder, home + u"/.local/share/pelvarin05"_s);
    QCOMPARE(window->document().folder(), folder);
    QCOMPARE(prep::menuFolder(), folder);
    // Three photos of the teacher's, of three formats.
    const QString photos = dir.path() + u"/photos"_s;
    QDir().mkpath(photos);
    // Three formats: a transparent PNG of 300 × 200, an opaque JPEG of 400 × 600 and an SVG of 100
    // × 100.
    QFile png(photos + u"/ねこ.png"_s);
    QVERIFY(png.open(QIODevice::WriteOnly));
    png.write(encoded(drawing(300, 200, Qt::red, true), "png"));
    png.close();
    QFile jpeg(photos + u"/いぬ.jpg"_s);
    QVERIFY(jpeg.open(QIODevice::WriteOnly));
    jpeg.write(encoded(drawing(400, 600, Qt::blue), "jpeg"));
    jpeg.close();
    QFile svg(photos + u"/うさぎ.svg"_s);
    QVERIFY(svg.open(QIODevice::WriteOnly));
    svg.write("<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>"
              "<circle cx='50' cy='50' r='40' fill='green'/></svg>");
    svg.close();

    prep::GoodsPage &page = window->goodsPage();
    {
        // The answerer types the kind's name into the box addKind opens; zero remaining steps
        // shows that the box was shown and answered.
        DialogAnswerer answerer({typeName(u"どうぶつ"_s)});
        page.addKind();
        QCOMPARE(answerer.remaining(), 0);
    }
    QVERIFY(page.currentKind());
    QCOMPARE(page.currentKind()->displayName(), u"どうぶつ"_s);
    // The import runs after addPictures returns, so the spy is made first and the test waits for
    // importEnded.
    QSignalSpy ended(&page, &prep::GoodsPage::importEnded);
    page.addPictures({png.fileName(), jpeg.fileName(), svg.fileName()});
    QVERIFY(ended.wait(20000));
    const auto kind = page.currentKind();
    QCOMPARE(kind->goods.size(), std::size_t(3));
    auto *table = window->findChild<QTableView *>(u"goods"_s);
    // The rows' order is not assumed: each row's name picks its price from this map.
    const QMap<QString, QString> prices{{u"ねこ"_s, u"120"_s}, {u"いぬ"_s, u"150"_s}, {u"うさぎ"_s, u"80"_s}};
    for (int row = 0; row < 3; ++row) {
        const QString name = table->model()->index(row, prep::GoodsTableModel::NameColumn).data().toString();
        QVERIFY2(prices.contains(name), qPrintable(name));
        QVERIFY(table->model()->setData(table->model()->index(row, prep::GoodsTableModel::PriceColumn), prices[name]));
    }
    QVERIFY(saveAndCheck(*window));
    QVERIFY2(window->findings().empty(), qPrintable(firstFinding(*window)));
    QVERIFY(window->savedText().contains(u"次に起動したとき"_s));

    // The window program, started on the folder, offers the kind and draws it.
    std::map<std::string, QSize> sizes;
    // Each picture is written as a BMP named after its goods in the kind's folder, with its longer
    // side at most 120; the sizes are keyed by the name's bytes, the form the sheet's drawn items
    // use.
    for (const prep::Goods &goods : kind->goods) {
        const QImage written(folder + u"/買う物/どうぶつ/"_s + goods.name() + u".bmp"_s);
        QVERIFY(!written.isNull());
        QVERIFY(qMax(written.width(), written.height()) <= 120);
        sizes[goods.nameBytes()] = written.size();
    }
    QCOMPARE(prep::menuFolder(), folder);
    // At the layout's own density, where the sheet draws pictures at their
    // files' sizes (this test's screen has 144 dots per inch).
    const toolkit::LayoutDensityScope layout;
    // The sheet is built on the folder the menu would use, given as its encoded path, so it reads
    // exactly what the save wrote.
    TFormPelvarin05 sheet(toolkit::BaseFolder::open(QFile::encodeName(prep::menuFolder()).toStdString()));
    bool listed = false;
    // The kind must be one of the combo's entries, not merely text typed into it.
    for (int i = 0; i < sheet.ComboBoxKauMonoShurui->count(); ++i)
        listed = listed || sheet.ComboBoxKauMonoShurui->itemText(i) == u"どうぶつ"_s;
    QVERIFY(listed);
    sheet.ComboBoxKauMonoShurui->setKindText(u"どうぶつ"_s);
    sheet.CSVFileSelect(&sheet);
    QCOMPARE(sheet.StringGridKauMono.RowCount(), 3);
    for (int row = 0; row < 3; ++row) {
        // The grid holds the catalogue's bytes; converting them back lets each row's price be
        // checked against the price typed for that name.
        const QString name = testing::fromSj(sheet.StringGridKauMono.Cells(0, row));
        QCOMPARE(testing::fromSj(sheet.StringGridKauMono.Cells(1, row)), prices.value(name));
    }
    // Setting both counts to 5 asks for rows of five goods, more than the kind's three.
    sheet.SpinEditKazuMin->setText(u"5"_s);
    sheet.SpinEditKazuMax->setText(u"5"_s);
    // A fixed clock makes the sheet's draw repeatable; it is reset straight after, so later code
    // sees the real clock again.
    generation::setClockSource([] { return 20261216u; });
    sheet.Renew(&sheet);
    generation::setClockSource({});
    std::set<std::string> drawn;
    // Every drawn item must carry its typed price and a picture of the size written to disk, and
    // the three distinct names show that each goods was drawn at least once.
    for (const generation::DrawnRow &row : sheet.generationReport().rows) {
        for (const generation::DrawnItem &item : row.items) {
            drawn.insert(item.name);
            QCOMPARE(testing::fromSj(item.price), prices.value(testing::fromSj(item.name)));
            QCOMPARE(QSize(item.picture.width, item.picture.height), sizes.at(item.name));
        }
    }
    QCOMPARE(sheet.generationReport().end, generation::GenerationEnd::Complete);
    QCOMPARE(drawn.size(), std::size_t(3));
}

void TestPrepWindow::namesAndPrices_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("nameMessage");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("priceMessage");
    // Prices that are not counted, such as words or ten digits, are accepted but leave the answer
    // sheet's total as "?".
    const QString noSum = u"答えの用紙の合計は「?」"_s;
    // An empty message column means the problems label must stay empty for that input.
    QTest::newRow("plain") << u"ねこ"_s << QString() << u"120"_s << QString();
    QTest::newRow("full-width digits") << u"いぬ"_s << QString() << u"１５０"_s << QString();
    QTest::newRow("nine digits") << u"ぞう"_s << QString() << u"123456789"_s << QString();
    QTest::newRow("ten digits") << u"くじら"_s << QString() << u"1234567890"_s << noSum;
    QTest::newRow("words") << u"とり"_s << QString() << u"時価"_s << noSum;
    QTest::newRow("empty price") << u"かめ"_s << QString() << QString() << u"値段が空です"_s;
    QTest::newRow("blank") << u"しろ くま"_s << u"空白があります"_s << u"1"_s << QString();
    // An ideographic space in a name is allowed while an ASCII space is not.
    QTest::newRow("ideographic space") << u"しろ　くま"_s << QString() << u"1"_s << QString();
    QTest::newRow("comma") << u"a,b"_s << u"コンマがあります"_s << u"1"_s << QString();
    QTest::newRow("double quote") << u"a\"b"_s << u"二重引用符"_s << u"1"_s << QString();
    QTest::newRow("slash") << u"a/b"_s << u"「/」があります"_s << u"1"_s << QString();
    QTest::newRow("empty") << QString() << u"名前が空です"_s << u"1"_s << QString();
    QTest::newRow("dot") << u".."_s << u"「.」と「..」"_s << u"1"_s << QString();
    // Backslash paths are taken as folders: one that climbs out of 買う物 is refused, while one
    // naming another kind's picture is accepted.
    QTest::newRow("leaves") << u"..\\..\\x"_s << u"「買う物」の外"_s << u"1"_s << QString();
    QTest::newRow("shared") << u"..\\くだもの\\りんご"_s << QString() << u"1"_s << QString();
    QTest::newRow("not cp932") << u"ねこ😺"_s << u"シフト JIS"_s << u"1😺"_s << u"シフト JIS"_s;
    QTest::newRow("duplicate") << u"りんご"_s << u"同じ名前の品物がもうあります"_s << u"1"_s << QString();
}

// For each row's name and price, the text is typed into row 1 and the reason must show before any
// commit.
void TestPrepWindow::namesAndPrices()
{
    QFETCH(QString, name);
    QFETCH(QString, nameMessage);
    QFETCH(QString, price);
    QFETCH(QString, priceMessage);
    QTemporaryDir dir;
    const auto window = openCopy(dir.path());
    prep::Kind *kind = kindNamed(window->document(), u"くだもの"_s);
    window->goodsPage().showKind(kind, 0);
    auto *table = window->findChild<QTableView *>(u"goods"_s);
    auto *problems = window->findChild<QLabel *>(u"goodsProblems"_s);
    // As typed: the reason shows at once.
    for (const auto &[column, text, message] :
         {std::tuple{int(prep::GoodsTableModel::NameColumn), name, nameMessage},
          std::tuple{int(prep::GoodsTableModel::PriceColumn), price, priceMessage}}) {
        table->setFocus();
        table->setCurrentIndex(table->model()->index(1, column));
        QTest::keyClick(table, Qt::Key_F2);
        auto *editor = table->findChild<QLineEdit *>(column == prep::GoodsTableModel::NameColumn ? u"nameEditor"_s
                                                                                             : u"priceEditor"_s);
        QVERIFY(editor);
        editor->clear();
        editor->insert(text);
        if (message.isEmpty())
            QVERIFY2(problems->text().isEmpty(), qPrintable(problems->text()));
        else
            QVERIFY2(problems->text().contains(message), qPrintable(problems->text()));
        // Escape drops the edit, so the document keeps its values; the test waits until the editor
        // is gone so the next column does not find the old one.
        QTest::keyClick(editor, Qt::Key_Escape);
        QTRY_VERIFY(!table->findChild<QLineEdit *>());
    }
}

void TestPrepWindow::undoAndRedo()
{
    QTemporaryDir dir;
    const auto window = openCopy(dir.path());
    const auto before = snapshot(dir.path());
    prep::PrepDocument &document = window->document();
    QUndoStack &undo = window->undoStack();
    // The kinds file and the catalogue are taken as bytes before any edit, to be compared after
    // every command has been undone.
    const std::string kindsFile = document.kindsFileBytes();
    prep::Kind *kind = kindNamed(document, u"くだもの"_s);
    const std::string catalogue = document.catalogueBytes(*kind);
    prep::GoodsPage &page = window->goodsPage();
    page.showKind(kind, 1);
    auto *table = window->findChild<QTableView *>(u"goods"_s);
    table->setCurrentIndex(table->model()->index(1, 1));
    // Six commands follow, one each: rename goods, move goods, remove goods, move kind, rename
    // kind and remove kind, which is the count the undo stack must hold.
    QVERIFY(table->model()->setData(table->model()->index(1, prep::GoodsTableModel::NameColumn), u"なし２"_s));
    page.moveGoods(1);
    table->setCurrentIndex(table->model()->index(0, 1));
    page.removeGoods();
    page.moveKind(1);
    {
        DialogAnswerer answerer({typeName(u"くだものたち"_s)});
        page.renameKind();
    }
    page.removeKind();
    QCOMPARE(undo.count(), 6);
    QVERIFY(document.hasUnsavedChanges());
    // Undoing every command must give back the exact bytes and clear the unsaved state.
    while (undo.canUndo())
        undo.undo();
    QCOMPARE(document.kindsFileBytes(), kindsFile);
    QCOMPARE(document.catalogueBytes(*kind), catalogue);
    QVERIFY(!document.hasUnsavedChanges());
    // After redoing everything the kind is removed under both its names; one undo brings it back,
    // renamed.
    while (undo.canRedo())
        undo.redo();
    QVERIFY(!kindNamed(document, u"くだもの"_s) && !kindNamed(document, u"くだものたち"_s));
    undo.undo();
    QVERIFY(kindNamed(document, u"くだものたち"_s));
    QVERIFY(saveAndCheck(*window));
    // The save writes the renamed kind's catalogue and folder and removes the old catalogue.
    QVERIFY(QFileInfo::exists(dir.path() + u"/買う物/くだものたち.csv"_s));
    QVERIFY(QFileInfo(dir.path() + u"/買う物/くだものたち"_s).isDir());
    QVERIFY(!QFileInfo::exists(dir.path() + u"/買う物/くだもの.csv"_s));
    // The renamed goods keep their picture under the new name.
    QVERIFY(QFileInfo::exists(dir.path() + u"/買う物/くだものたち/なし２.bmp"_s));
    QVERIFY2(window->findings().empty(), qPrintable(firstFinding(*window)));
    Q_UNUSED(before);
}

void TestPrepWindow::removedKindGoesToTrash()
{
    QTemporaryDir dir;
    // HOME is redirected and XDG_DATA_HOME unset, so the trash is the one under the temporary
    // HOME; the working directory is changed to an empty folder to show nothing is written there.
    const QString home = dir.path() + u"/home"_s;
    const QString current = dir.path() + u"/current"_s;
    QDir().mkpath(home);
    QDir().mkpath(current);
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("HOME", QFile::encodeName(home));
    qunsetenv("XDG_DATA_HOME");
    const QString previous = QDir::currentPath();
    QDir::setCurrent(current);
    // The guard puts back the working directory and HOME; XDG_DATA_HOME is set again only when it
    // had a value.
    const auto restore = qScopeGuard([&] {
        QDir::setCurrent(previous);
        qputenv("HOME", oldHome);
        if (!oldDataHome.isNull())
            qputenv("XDG_DATA_HOME", oldDataHome);
    });
    const QString folder = dir.path() + u"/data"_s;
    const auto window = openCopy(folder);
    // No .local/share exists before the save, so the trash folder seen later was made by the save.
    QVERIFY(!QFileInfo::exists(home + u"/.local/share"_s));
    window->goodsPage().showKind(kindNamed(window->document(), u"パン"_s));
    window->goodsPage().removeKind();
    {
        // An answerer with no steps records any dialog; an empty record shows the save asked
        // nothing.
        DialogAnswerer answerer;
        QVERIFY(saveAndCheck(*window));
        QVERIFY2(answerer.texts().isEmpty(), qPrintable(answerer.texts().join(u'\n')));
    }
    QVERIFY(!QFileInfo::exists(folder + u"/買う物/パン.csv"_s));
    QVERIFY(!QFileInfo::exists(folder + u"/買う物/パン"_s));
    // Both the catalogue and the kind's picture folder must appear in the trash's files folder,
    // the folder with its pictures.
    const QString trash = home + u"/.local/share/Trash/files"_s;
    QVERIFY(QFileInfo(trash + u"/パン.csv"_s).isFile());
    QVERIFY(QFileInfo(trash + u"/パン"_s).isDir());
    QVERIFY(QDir(trash + u"/パン"_s).entryList(QDir::Files).size() > 0);
    QCOMPARE(QDir(current).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    // A path shaped like a trash entry under the working directory is not taken as trash; only the
    // one under the redirected HOME is.
    QVERIFY(!prep::isInTrash(current + u"/files/パン.csv"_s));
    QVERIFY(prep::isInTrash(trash + u"/パン.csv"_s));
}

void TestPrepWindow::failedSaveLeavesFiles_data()
{
    // The first fault makes opening any ".tmp" file fail with ENOSPC; the other two mount a small
    // file system, which needs root.
    QTest::addColumn<QString>("fault");
    QTest::newRow("no room for a temporary file") << u"injected"_s;
    QTest::newRow("full file system") << u"full"_s;
    QTest::newRow("read-only file system") << u"read-only"_s;
}

void TestPrepWindow::failedSaveLeavesFiles()
{
    QFETCH(QString, fault);
    QTemporaryDir dir;
    const QString folder = dir.path() + u"/data"_s;
    QDir().mkpath(folder);
    std::unique_ptr<testing::SmallFileSystem> small;
    if (fault != u"injected") {
        if (::geteuid() != 0)
            QSKIP("mounting a small file system needs root");
        // The 8 MB file system is mounted on the folder before the copy, so the data lives on it.
        small = std::make_unique<testing::SmallFileSystem>(folder, "8m");
        QVERIFY(small->mounted());
    }
    const auto window = openCopy(folder);
    prep::PrepDocument &document = window->document();
    prep::GoodsPage &page = window->goodsPage();
    // A price, a kind renamed, a kind added with a picture.
    page.showKind(kindNamed(document, u"くだもの"_s), 0);
    auto *table = window->findChild<QTableView *>(u"goods"_s);
    QVERIFY(table->model()->setData(table->model()->index(0, prep::GoodsTableModel::PriceColumn), u"777"_s));
    {
        DialogAnswerer answerer({typeName(u"やさいたち"_s)});
        page.showKind(kindNamed(document, u"やさい"_s));
        page.renameKind();
    }
    {
        DialogAnswerer answerer({typeName(u"どうぶつ"_s)});
        page.addKind();
    }
    const QString photo = dir.path() + u"/ねこ.png"_s;
    QFile png(photo);
    QVERIFY(png.open(QIODevice::WriteOnly));
    png.write(encoded(drawing(90, 90, Qt::red), "png"));
    png.close();
    QSignalSpy ended(&page, &prep::GoodsPage::importEnded);
    page.addPictures({photo});
    QVERIFY(ended.wait(20000));
    QVERIFY(document.hasUnsavedChanges());

    // The fault is set only after all the edits, so it strikes the save alone.
    if (fault == u"injected")
        toolkit::injectFault(toolkit::InjectedFault{toolkit::InjectedFault::Open, ".tmp", ENOSPC});
    else if (fault == u"full")
        QVERIFY(small->fill());
    else
        QVERIFY(small->makeReadOnly());
    // The snapshot is taken after the fault, so it is the state the failed save must leave.
    const auto before = snapshot(folder);
    DialogAnswerer answerer;
    QVERIFY(!window->save());
    // The injected fault is cleared at once so later file work, the temporary folder's removal
    // included, is not affected.
    toolkit::injectFault(std::nullopt);
    // One message must say every file is as it was and give the reason: not writable for the
    // read-only case, full for both others.
    QCOMPARE(answerer.texts().size(), 1);
    QVERIFY2(answerer.texts().front().contains(u"ファイルはどれも元のまま"_s), qPrintable(answerer.texts().front()));
    QVERIFY2(answerer.texts().front().contains(fault == u"read-only" ? u"書き込みのできない"_s : u"いっぱい"_s),
             qPrintable(answerer.texts().front()));
    QCOMPARE(snapshot(folder), before);
    // The edits stay unsaved, so the teacher can save again once there is room.
    QVERIFY(document.hasUnsavedChanges());
}

void TestPrepWindow::listsReadAlike()
{
    // The header line is not goods, so four lines give three goods; the second has a quoted name
    // with an ideographic space and a quoted price holding a comma.
    const QString list = u"名前,値段,絵\nねこ,120,ねこ.png\n\"しろ　くま\",\"1,000\"\nいぬ,１５０\n"_s;
    // The UTF-8 copy starts with a byte-order mark and keeps LF endings; the CP932 copy has CR LF,
    // so both encoding and line endings differ.
    QByteArray utf8 = "\xEF\xBB\xBF" + list.toUtf8();
    QByteArray cp932 = testing::sjBytes(list);
    cp932.replace("\n", "\r\n");
    const prep::GoodsList fromUtf8 = prep::readGoodsList(utf8);
    const prep::GoodsList fromCp932 = prep::readGoodsList(cp932);
    QCOMPARE(fromUtf8.encoding, u"UTF-8"_s);
    QCOMPARE(fromCp932.encoding, u"CP932"_s);
    QCOMPARE(fromUtf8.goods.size(), std::size_t(3));
    QCOMPARE(fromCp932.goods.size(), std::size_t(3));
    for (std::size_t i = 0; i < 3; ++i) {
        QCOMPARE(fromCp932.goods[i].name, fromUtf8.goods[i].name);
        QCOMPARE(fromCp932.goods[i].price, fromUtf8.goods[i].price);
        QCOMPARE(fromCp932.goods[i].picture, fromUtf8.goods[i].picture);
        QCOMPARE(fromCp932.goods[i].line, fromUtf8.goods[i].line);
    }
    QCOMPARE(fromUtf8.goods[1].name, u"しろ　くま"_s);
    QCOMPARE(fromUtf8.goods[1].price, u"1,000"_s);
    // Line numbers count from the file's first line: the header is 1, so the third goods is on 4.
    QCOMPARE(fromUtf8.goods[2].line, 4);

    // Through the window: the same goods from both files, the picture found
    // beside the list.
    QTemporaryDir dir;
    // The data folder is a subfolder, so the lists and the photo written beside them lie outside
    // it.
    const auto window = openCopy(dir.path() + u"/data"_s);
    QFile png(dir.path() + u"/ねこ.png"_s);
    QVERIFY(png.open(QIODevice::WriteOnly));
    png.write(encoded(drawing(60, 40, Qt::red), "png"));
    png.close();
    QList<QStringList> seen;
    for (const auto &[name, bytes] : {std::pair{u"utf8.csv"_s, utf8}, std::pair{u"cp932.csv"_s, cp932}}) {
        QFile file(dir.path() + u"/"_s + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        {
            // Each list gets a kind named after its file without ".csv".
            DialogAnswerer answerer({typeName(name.chopped(4))});
            window->goodsPage().addKind();
        }
        QSignalSpy ended(&window->goodsPage(), &prep::GoodsPage::importEnded);
        window->goodsPage().importList(file.fileName());
        QVERIFY(ended.wait(20000));
        QStringList goods;
        for (const prep::Goods &item : window->goodsPage().currentKind()->goods)
            goods.append(item.name() + u'|' + item.price() + u'|' + (item.newPicture ? u"picture"_s : u"none"_s));
        seen.append(goods);
    }
    QCOMPARE(seen[0], (QStringList{u"ねこ|120|picture"_s, u"しろ　くま|1,000|none"_s, u"いぬ|１５０|none"_s}));
    QCOMPARE(seen[1], seen[0]);
}

void TestPrepWindow::previewAtLayoutDensity()
{
    QTemporaryDir dir;
    const auto window = openCopy(dir.path());
    prep::GoodsPage &page = window->goodsPage();
    prep::Kind *kind = kindNamed(window->document(), u"くだもの"_s);
    page.showKind(kind, 0);
    page.renewPreview();
    // The message explains an empty preview when drawing fails.
    QVERIFY2(!page.previewImage().isNull(), qPrintable(page.previewMessage()));
    // The sheet at 96 dots per inch whatever the screen: the window's sheet
    // there, less the panel of buttons to its right.
    const QSize saved = page.previewImage().size();
    // An edit not yet saved shows on the sheet: every item is the one left.
    auto *table = window->findChild<QTableView *>(u"goods"_s);
    // Rows are removed from index 1 until one remains, so every item the sheet draws is that goods
    // with its unsaved price.
    while (table->model()->rowCount() > 1) {
        table->setCurrentIndex(table->model()->index(1, 1));
        page.removeGoods();
    }
    QVERIFY(table->model()->setData(table->model()->index(0, prep::GoodsTableModel::PriceColumn), u"4321"_s));
    page.renewPreview();
    QVERIFY2(!page.previewImage().isNull(), qPrintable(page.previewMessage()));
    // The preview keeps its size whatever goods are left.
    QCOMPARE(page.previewImage().size(), saved);
    QVERIFY(snapshot(dir.path()).size() > 0);
    {
        // Inside the scope the density reads as the base density; it is restored when the scope
        // ends.
        const toolkit::LayoutDensityScope layout;
        QCOMPARE(toolkit::screenDotsPerInch(), toolkit::BaseDotsPerInch);
    }
    // The preview's width must lie between 800 and 1036 pixels.
    QCOMPARE(saved.width() < 1036 && saved.width() > 800, true);
}

void TestPrepWindow::closingAsks()
{
    QTemporaryDir dir;
    const auto window = openCopy(dir.path());
    // The [*] placeholder marks where Qt shows the unsaved mark.
    QCOMPARE(window->windowTitle(), u"ペルバリン 準備[*]"_s);
    window->goodsPage().showKind(kindNamed(window->document(), u"くだもの"_s), 0);
    // Removing a goods leaves the document unsaved, so closing must ask.
    window->goodsPage().removeGoods();
    {
        DialogAnswerer answerer;
        // The fallback answers any dialog with no step of its own and expects it to be a message
        // box; Cancel keeps the window open.
        answerer.setFallback([](QWidget *dialog) {
            auto *box = qobject_cast<QMessageBox *>(dialog);
            box->button(QMessageBox::Cancel)->click();
        });
        QVERIFY(!window->close());
        QCOMPARE(answerer.texts().size(), 1);
        QVERIFY(answerer.texts().front().contains(u"保存されていません"_s));
    }
    QVERIFY(window->isVisible());
    {
        DialogAnswerer answerer;
        // Discard lets the window close without saving.
        answerer.setFallback([](QWidget *dialog) {
            qobject_cast<QMessageBox *>(dialog)->button(QMessageBox::Discard)->click();
        });
        QVERIFY(window->close());
    }
}

// Started without a folder of one's own, the window offers a copy of the
// sample data, which the menu's program then uses; another folder is said not
// to be used until it is chosen, and choosing one's own folder again goes
// back to the launcher's rule.
void TestPrepWindow::dataFolderChoice()
{
    QTemporaryDir dir;
    const QString home = dir.path() + u"/home"_s;
    QDir().mkpath(home);
    const QList<QByteArray> names{"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "PELVARIN05_SAMPLE_DATA"};
    QList<QByteArray> saved;
    for (const QByteArray &name : names)
        saved.append(qgetenv(name.constData()));
    // The guard puts back each of the four variables, unsetting those that were not set.
    const auto restore = qScopeGuard([&] {
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (saved[i].isNull())
                qunsetenv(names[i].constData());
            else
                qputenv(names[i].constData(), saved[i]);
        }
    });
    qputenv("HOME", QFile::encodeName(home));
    qunsetenv("XDG_DATA_HOME");
    // A relative XDG_CONFIG_HOME is ignored, so the choice file lies under HOME's .config.
    qputenv("XDG_CONFIG_HOME", "relative/is/ignored");
    qputenv("PELVARIN05_SAMPLE_DATA", PELVARIN_SOURCE_DIR "/data");
    const QString own = home + u"/.local/share/pelvarin05"_s;
    QCOMPARE(prep::ownFolder(), own);
    QCOMPARE(prep::choiceFile(), home + u"/.config/pelvarin05/data-folder"_s);
    // Before any own folder exists the menu's program uses the sample data.
    QCOMPARE(prep::menuFolder(), QStringLiteral(PELVARIN_SOURCE_DIR "/data"));

    prep::PrepWindow window;
    window.openStartFolder();
    QVERIFY(!window.document().isOpen());
    QVERIFY2(window.bannerText().contains(u"見本データ"_s), qPrintable(window.bannerText()));
    window.makeOwnFolder();
    QCOMPARE(window.document().folder(), own);
    // The own folder becomes an exact copy of the sample, byte for byte.
    QCOMPARE(snapshot(own), snapshot(QStringLiteral(PELVARIN_SOURCE_DIR "/data")));
    QCOMPARE(prep::menuFolder(), own);
    QCOMPARE(window.bannerText(), QString());

    const QString school = dir.path() + u"/school"_s;
    copySampleInto(school);
    // Opening the 買う物 folder itself opens its parent as the data folder.
    QVERIFY(window.openFolder(school + u"/買う物"_s));
    QCOMPARE(window.document().folder(), school);
    QVERIFY2(window.bannerText().contains(u"使われません"_s), qPrintable(window.bannerText()));
    window.useForMenu();
    // The choice file holds the chosen folder's encoded path and a newline.
    QCOMPARE(fileBytes(prep::choiceFile()), QFile::encodeName(school) + '\n');
    QCOMPARE(prep::menuFolder(), school);
    QCOMPARE(window.bannerText(), QString());
    // A chosen folder that no longer holds 買う物 is passed over.
    QVERIFY(QDir(school + u"/買う物"_s).removeRecursively());
    QCOMPARE(prep::menuFolder(), own);
    copySampleInto(school);

    QVERIFY(window.openFolder(own));
    QVERIFY(window.bannerText().contains(u"使われません"_s));
    // Choosing the own folder removes the choice file instead of writing it.
    window.useForMenu();
    QVERIFY(!QFileInfo::exists(prep::choiceFile()));
    QCOMPARE(prep::menuFolder(), own);
    QCOMPARE(window.bannerText(), QString());
}

// Every control that takes the focus by Tab has a name for assistive
// technology, and Tab reaches each of them.
void TestPrepWindow::controlsNamedAndReachable()
{
    QTemporaryDir dir;
    const auto window = openCopy(dir.path());
    window->activateWindow();
    QTRY_VERIFY(QApplication::activeWindow() == window.get());
    QStringList unnamed;
    const QList<QWidget *> controls = testing::tabControls(*window, true, unnamed);
    QCOMPARE(unnamed, QStringList());
    QVERIFY(controls.size() > 10);
    QSet<QWidget *> reached;
    window->findChild<QWidget *>(u"kinds"_s)->setFocus();
    // Four presses per listed control are enough to go round the focus chain, whose controls
    // outside this list are passed too.
    for (int i = 0; i < 4 * controls.size(); ++i) {
        reached.insert(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    for (QWidget *control : controls)
        QVERIFY2(reached.contains(control), qPrintable(testing::describeControl(*control)));
}

// A picture there already under the name of goods being added is replaced
// only when the teacher says so; cancelling adds nothing.
void TestPrepWindow::existingPictureReplacedOnlyWhenAsked_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("added");
    QTest::addColumn<bool>("replaced");
    // Each answer is the start of a button's text, save Cancel, which is the standard button.
    QTest::newRow("keep") << u"今の絵を使う"_s << true << false;
    QTest::newRow("replace") << u"置き換える"_s << true << true;
    QTest::newRow("cancel") << u"Cancel"_s << false << false;
}

void TestPrepWindow::existingPictureReplacedOnlyWhenAsked()
{
    QFETCH(QString, answer);
    QFETCH(bool, added);
    QFETCH(bool, replaced);
    QTemporaryDir dir;
    const QString folder = dir.path() + u"/data"_s;
    const auto window = openCopy(folder);
    // A picture no goods of the kind uses yet.
    const QString existing = folder + u"/買う物/くだもの/かき.bmp"_s;
    // かき.bmp is a copy of another goods' picture, so a picture by that name is there before any
    // goods uses it.
    QVERIFY(QFile::copy(folder + u"/買う物/くだもの/りんご.bmp"_s, existing));
    const QByteArray oldPicture = fileBytes(existing);
    const QString photo = dir.path() + u"/かき.png"_s;
    QFile png(photo);
    QVERIFY(png.open(QIODevice::WriteOnly));
    png.write(encoded(drawing(100, 60, Qt::darkYellow), "png"));
    png.close();

    prep::GoodsPage &page = window->goodsPage();
    page.showKind(kindNamed(window->document(), u"くだもの"_s), 0);
    const std::size_t before = page.currentKind()->goods.size();
    QSignalSpy ended(&page, &prep::GoodsPage::importEnded);
    {
        // Button texts may carry '&' mnemonic marks, removed before comparing; a missing button
        // stops the run.
        DialogAnswerer answerer({[answer](QWidget *dialog) {
            auto *box = qobject_cast<QMessageBox *>(dialog);
            if (!box)
                qFatal("not a message box");
            if (answer == u"Cancel") {
                box->button(QMessageBox::Cancel)->click();
                return;
            }
            for (QAbstractButton *button : box->buttons()) {
                if (button->text().remove(u'&').startsWith(answer)) {
                    button->click();
                    return;
                }
            }
            qFatal("no button %s", qPrintable(answer));
        }});
        page.addPictures({photo});
        QCOMPARE(answerer.remaining(), 0);
        QCOMPARE(answerer.texts().size(), 1);
        QVERIFY2(answerer.texts().front().contains(u"かき"_s), qPrintable(answerer.texts().front()));
    }
    // The import ends only when something is added; after Cancel the test does not wait for it.
    if (added)
        QVERIFY(ended.wait(20000));
    QCOMPARE(page.currentKind()->goods.size(), before + (added ? 1 : 0));
    QCOMPARE(window->document().hasUnsavedChanges(), added);
    if (added) {
        auto *table = window->findChild<QTableView *>(u"goods"_s);
        for (int row = 0; row < table->model()->rowCount(); ++row) {
            // The new goods gets a price, so its catalogue line becomes "かき,300".
            const QModelIndex name = table->model()->index(row, prep::GoodsTableModel::NameColumn);
            if (name.data().toString() == u"かき"_s)
                QVERIFY(table->model()->setData(table->model()->index(row, prep::GoodsTableModel::PriceColumn),
                                                u"300"_s));
        }
    }
    QVERIFY(saveAndCheck(*window));
    QVERIFY2(window->findings().empty(), qPrintable(firstFinding(*window)));
    const QByteArray newPicture = fileBytes(existing);
    // The picture's bytes change only when the teacher chose to replace it.
    QCOMPARE(newPicture == oldPicture, !replaced);
    if (replaced) {
        // A 24-bit bitmap of the new picture's shape.
        QCOMPARE(newPicture.left(2), QByteArray("BM"));
        // Byte 28 of a BMP is the header's bits-per-pixel field, so 24 means a 24-bit bitmap.
        QCOMPARE(int(uchar(newPicture[28])), 24);
        const QImage picture(existing);
        // The aspect ratio is the drawing's 100 × 60, e.g. 50 × 30 passes since 50 × 60 = 30 ×
        // 100.
        QCOMPARE(picture.width() * 60, picture.height() * 100);
    }
    // The catalogue is CP932, so it is decoded before looking for the added line.
    QCOMPARE(toolkit::fromCp932(fileBytes(folder + u"/買う物/くだもの.csv"_s).toStdString()).contains(u"かき,300"_s),
             added);
}

// A kind the kinds file lists without a catalogue is shown as such; a
// catalogue with line feeds alone, read as its lines, is saved with CR LF
// and nothing else changed; a picture in another format is found by the
// check after the save and mended by the one click of its fix.
void TestPrepWindow::missingCatalogueAndFixAfterSave()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + u"/data"_s;
    copySampleInto(folder);
    const QString kindsFile = folder + u"/買う物/買う物の種類.txt"_s;
    QFile kinds(kindsFile);
    QVERIFY(kinds.open(QIODevice::Append));
    // A kind listed in the kinds file without a catalogue.
    kinds.write(testing::sjBytes(u"ないもの\r\n"_s));
    kinds.close();
    const QString csv = folder + u"/買う物/やさい.csv"_s;
    const QByteArray crlf = fileBytes(csv);
    QVERIFY(crlf.contains("\r\n"));
    QFile lf(csv);
    QVERIFY(lf.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The catalogue is rewritten with LF endings alone, while crlf keeps the original bytes.
    lf.write(QByteArray(crlf).replace("\r\n", "\n"));
    lf.close();
    const QString bitmap = folder + u"/買う物/くだもの/りんご.bmp"_s;
    const QString png = folder + u"/買う物/くだもの/りんご.png"_s;
    // The apple's picture becomes a PNG and its BMP is removed, for the check to find.
    QVERIFY(QImage(bitmap).save(png, "PNG"));
    QVERIFY(QFile::remove(bitmap));

    prep::PrepWindow window;
    QVERIFY(window.openFolder(folder));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *list = window.findChild<QAbstractItemView *>(u"kinds"_s);
    QVERIFY(list);
    QStringList shown;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        shown.append(list->model()->index(row, 0).data().toString());
    // A kind without catalogue is listed with a note instead of being left out.
    QVERIFY2(shown.contains(u"ないもの（品物表がありません）"_s), qPrintable(shown.join(u' ')));
    prep::Kind *vegetables = kindNamed(window.document(), u"やさい"_s);
    window.document().ensureLoaded(*vegetables);
    // Every LF-only line is read as goods, so the count equals the original's CR LF count.
    QCOMPARE(vegetables->goods.size(), std::size_t(crlf.count("\r\n")));

    QVERIFY(saveAndCheck(window));
    // The save writes the catalogue back with CR LF, giving the original bytes.
    QCOMPARE(fileBytes(csv), crlf);
    QStringList found;
    bool pictureFix = false;
    for (const prep::Problem &problem : window.findings()) {
        found.append(problem.file + u": "_s + problem.message);
        QVERIFY2(!problem.file.endsWith(u"やさい.csv"_s), qPrintable(problem.message));
        // A fix that targets the apple's picture must be among the findings, and none may concern
        // the rewritten catalogue.
        pictureFix = pictureFix || (problem.fix != prep::FixKind::None && problem.fixTarget.contains(u"りんご"_s));
    }
    QVERIFY2(pictureFix, qPrintable(found.join(u'\n')));
    auto *fix = window.findChild<QPushButton *>(u"fix"_s);
    QVERIFY(fix && fix->isEnabled());
    // The spy is made before the click because a fix is followed by a new check.
    QSignalSpy checked(&window, &prep::PrepWindow::checkFinished);
    {
        DialogAnswerer answerer;
        answerer.setFallback([](QWidget *dialog) {
            qobject_cast<QMessageBox *>(dialog)->button(QMessageBox::Ok)->click();
        });
        // The fix asks once, naming the apple, and the answer is Ok.
        QTest::mouseClick(fix, Qt::LeftButton);
        QCOMPARE(answerer.texts().size(), 1);
        QVERIFY2(answerer.texts().front().contains(u"りんご"_s), qPrintable(answerer.texts().front()));
    }
    QVERIFY(checked.wait(20000));
    // The fix writes a 24-bit BMP for the apple and leaves the PNG in place.
    const QByteArray mended = fileBytes(bitmap);
    QCOMPARE(mended.left(2), QByteArray("BM"));
    QCOMPARE(int(uchar(mended[28])), 24);
    QVERIFY(QFileInfo::exists(png));
    // Only the kind without catalogue is left, which no fix mends.
    QCOMPARE(window.findings().size(), std::size_t(1));
    QVERIFY(window.findings().front().message.contains(u"ないもの"_s));
    QVERIFY(!fix->isEnabled());
}

// The screen is set to 144 dots per inch, which the tests that want the layout's own density
// override with a scope.
PELVARIN_TEST_MAIN_ON_SCREEN(TestPrepWindow, 144)

#include "tst_prepwindow.moc"
