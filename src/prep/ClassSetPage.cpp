/*
 * A page where the user picks a kind, a count range, a number of sheets, a seed, answer pages, a
 * paper and a destination for a class set. It previews one sheet and its answer page, checks the
 * whole set for warnings one sheet per zero-length timer tick, and makes the set one page per tick
 * to a printer queue or a PDF file. A change of settings restarts the 200 ms preview timer, and
 * the preview, once it succeeds, starts the check. Making a set stops the check, and ending a set
 * unfinished starts the check again. m_filling silences the settings reactions while boxes are
 * filled, and m_sheetMaker is reused while its key stays the same.
 */
#include "prep/ClassSetPage.h"

#include "generation/Clock.h"
#include "generation/SheetReport.h"
#include "prep/PrepDocument.h"
#include "sheets/AnswerTotal.h"
#include "sheets/DataFolder.h"
#include "sheets/SheetDocument.h"
#include "sheets/SheetMaker.h"
#include "sheets/SheetSeeds.h"
#include "toolkit/ScreenDensity.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

#include <stdexcept>

namespace prep {

namespace {

// The density the preview's pages are drawn at.
constexpr int PreviewDotsPerInch = 96;

// The destination entry of a PDF file in the destination list.
const QString FileDestination = QStringLiteral("\x01pdf");

// The papers offered, by the names --paper takes, with their names on the
// page; the first, none, is the printer's own paper (A4 for a file).
struct PaperChoice {
    // The QPageSize key held as the paper box's item data and stored in the settings; paperOfKey
    // turns it back into a size.
    const char *key;
    // The name shown in the paper box.
    const char16_t *text;
};
// The box lists these in this order, and readSettings falls back to the first entry when a stored
// key matches none of them.
const PaperChoice Papers[] = {
    {"", u"プリンターの用紙 (PDF は A4)"},
    {"A4", u"A4"},
    {"A3", u"A3"},
    {"A5", u"A5"},
    {"JisB4", u"B4 (JIS)"},
    {"JisB5", u"B5 (JIS)"},
    {"Letter", u"レター"},
    {"Legal", u"リーガル"},
};

// Goes through every Qt page size id except Custom and returns the first whose key matches. A key
// of no known size gives nullopt, which request and pageSetup pass on unchanged.
std::optional<QPageSize> paperOfKey(const QString &key)
{
    for (int id = 0; id <= int(QPageSize::LastPageSize); ++id) {
        const auto size = QPageSize::PageSizeId(id);
        if (size != QPageSize::Custom && QPageSize::key(size) == key)
            return QPageSize(size);
    }
    return std::nullopt;
}

// Each call gives a store under the same organization and application names, so writeSettings and
// readSettings see the same values.
QSettings settings() { return QSettings(QStringLiteral("pelvarin05"), QStringLiteral("pelvarin05-prep")); }

// The accessible name gives screen readers a fuller wording than the button's short text.
QPushButton *button(const QString &text, const QString &accessibleName, QWidget *parent)
{
    auto *made = new QPushButton(text, parent);
    made->setAccessibleName(accessibleName);
    return made;
}

// The buddy lets the label's & shortcut move the focus to the control.
QLabel *buddyLabel(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

// Puts the file, when there is one, before the message and the detail on its own line, for example
// "a.csv: message" followed by a new line and the detail.
QString failureText(const sheets::SheetFailure &failure)
{
    QString text = failure.file().isEmpty() ? failure.message()
                                            : QStringLiteral("%1: %2").arg(failure.file(), failure.message());
    if (!failure.detail().isEmpty())
        text += u'\n' + failure.detail();
    return text;
}

QString sizeText(const QSize &size) { return QStringLiteral("%1 × %2").arg(size.width()).arg(size.height()); }

// A warning as the page lists it: the goods it concerns first.
QString warningText(const sheets::SetWarning &warning)
{
    using Kind = sheets::SetWarning::Kind;
    // Each kind gives one line that names the item first and ends with the sheet number the
    // warning holds. The picture case picks one of three reasons from tooWide and tooTall.
    switch (warning.kind) {
    case Kind::UncountedPrice:
        return QStringLiteral("%1 (値段「%2」): 値段が数ではないので、答えの合計は「?」になります (%3 枚目から)")
            .arg(warning.item, warning.price)
            .arg(warning.sheet);
    case Kind::PictureTooLarge:
        return QStringLiteral("%1 (絵 %2、%3 ピクセル): %4。五つ並ぶのは %5 までです。枠の外は切れ、切れた値段は答えに入りません (%6 枚目から)")
            .arg(warning.item, QFileInfo(warning.pictureFile).fileName(), sizeText(warning.pictureSize),
                 warning.tooWide && warning.tooTall ? QStringLiteral("絵の幅も高さも大きすぎます")
                 : warning.tooWide                  ? QStringLiteral("絵の幅が広すぎます")
                                                    : QStringLiteral("絵が高すぎて上が切れます"),
                 sizeText(warning.largestFit))
            .arg(warning.sheet);
    case Kind::LabelCutOff:
        return QStringLiteral("%1 (値段「%2円」): 値段が枠からはみ出すので、答えの合計に入りません (%3 枚目から)")
            .arg(warning.item, warning.price)
            .arg(warning.sheet);
    }
    // Reached only for a kind value outside the enumerators.
    return QString();
}

} // namespace

// A check of a set's warnings in progress: the sheets gone through so far.
struct ClassSetPage::Check {
    // A copy of the settings taken when the check began, so later edits cannot change a check that
    // is under way.
    sheets::SetRequest request;
    // Built with the kind and the answers flag, which the warnings need to judge each sheet.
    sheets::SetWarnings warnings;
    // Also the zero-based index of the next sheet to check, from which stepCheck derives that
    // sheet's seed.
    int sheetsDone = 0;

    explicit Check(const sheets::SetRequest &r) : request(r), warnings(r.kind, r.answers) {}
};

// buildLayout must run first, since readSettings and newSeed set the widgets it makes. refresh
// comes last, filling the kind and destination boxes from the remembered choices.
ClassSetPage::ClassSetPage(PrepDocument &document, QWidget *parent) : QWidget(parent), m_document(document)
{
    setObjectName(QStringLiteral("classSets"));
    buildLayout();
    // Single-shot at 200 ms, so a burst of spin box changes gives one preview once the changes
    // stop.
    m_previewTimer.setSingleShot(true);
    m_previewTimer.setInterval(200);
    // Zero-length single-shot timers run one step per pass of the event loop, so the window keeps
    // answering between sheets and pages.
    m_checkTimer.setSingleShot(true);
    m_checkTimer.setInterval(0);
    m_stepTimer.setSingleShot(true);
    m_stepTimer.setInterval(0);
    connect(&m_previewTimer, &QTimer::timeout, this, &ClassSetPage::renewPreview);
    connect(&m_checkTimer, &QTimer::timeout, this, &ClassSetPage::stepCheck);
    connect(&m_stepTimer, &QTimer::timeout, this, &ClassSetPage::stepSet);
    connect(&m_document, &PrepDocument::opened, this, &ClassSetPage::refresh);
    // The note on unsaved changes follows every edit of kinds or goods in the document.
    const auto unsavedChanged = [this] { m_unsaved->setVisible(m_document.isOpen() && m_document.hasUnsavedChanges()); };
    connect(&m_document, &PrepDocument::kindsChanged, this, unsavedChanged);
    connect(&m_document, &PrepDocument::goodsChanged, this, unsavedChanged);
    readSettings();
    // The seed is not among the stored settings, so each start takes a fresh one from the clock.
    newSeed();
    refresh();
}

ClassSetPage::~ClassSetPage()
{
    // A set still being made is cancelled, so it leaves no file or job behind the closed page.
    if (m_maker)
        m_maker->cancel();
}

void ClassSetPage::buildLayout()
{
    auto *layout = new QHBoxLayout(this);
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    layout->addWidget(splitter);

    // The settings, the warnings and the making, on the left.
    auto *left = new QWidget(splitter);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);

    auto *setBox = new QGroupBox(QStringLiteral("クラス分のシート"), left);
    auto *form = new QFormLayout(setBox);
    m_kind = new QComboBox(setBox);
    m_kind->setObjectName(QStringLiteral("setKind"));
    m_kind->setAccessibleName(QStringLiteral("品物の種類"));
    form->addRow(buddyLabel(QStringLiteral("種類(&K):"), m_kind, setBox), m_kind);

    m_lower = new QSpinBox(setBox);
    m_lower->setObjectName(QStringLiteral("setLower"));
    // Both bounds are limited to 1..MaxItemsPerRow, and the lambdas below keep lower no greater
    // than upper.
    m_lower->setRange(1, generation::MaxItemsPerRow);
    m_lower->setAccessibleName(QStringLiteral("1 問の品物の数の下限"));
    m_upper = new QSpinBox(setBox);
    m_upper->setObjectName(QStringLiteral("setUpper"));
    m_upper->setRange(1, generation::MaxItemsPerRow);
    m_upper->setAccessibleName(QStringLiteral("1 問の品物の数の上限"));
    auto *counts = new QHBoxLayout;
    counts->addWidget(m_lower);
    counts->addWidget(new QLabel(QStringLiteral("～"), setBox));
    counts->addWidget(m_upper);
    counts->addStretch();
    form->addRow(buddyLabel(QStringLiteral("品物の数(&N):"), m_lower, setBox), counts);

    m_count = new QSpinBox(setBox);
    m_count->setObjectName(QStringLiteral("setCount"));
    m_count->setRange(1, sheets::MostSheets);
    m_count->setSuffix(QStringLiteral(" 枚"));
    m_count->setAccessibleName(QStringLiteral("シートの枚数"));
    form->addRow(buddyLabel(QStringLiteral("枚数(&U):"), m_count, setBox), m_count);

    m_seed = new QSpinBox(setBox);
    m_seed->setObjectName(QStringLiteral("seed"));
    // newSeed takes the clock modulo SeedsPerDay, so its values always fall inside this range.
    m_seed->setRange(0, int(sheets::SeedsPerDay - 1));
    m_seed->setAccessibleName(QStringLiteral("シード (同じシードで同じクラス分ができます)"));
    m_newSeed = button(QStringLiteral("新しいシード(&W)"), QStringLiteral("時計から新しいシードを取る"), setBox);
    m_newSeed->setObjectName(QStringLiteral("newSeed"));
    auto *seedRow = new QHBoxLayout;
    seedRow->addWidget(m_seed, 1);
    seedRow->addWidget(m_newSeed);
    form->addRow(buddyLabel(QStringLiteral("シード(&D):"), m_seed, setBox), seedRow);

    m_answers = new QCheckBox(QStringLiteral("答えのページを付ける(&A)"), setBox);
    m_answers->setObjectName(QStringLiteral("answers"));
    m_answers->setAccessibleName(QStringLiteral("答えのページを付ける"));
    form->addRow(m_answers);

    m_paper = new QComboBox(setBox);
    m_paper->setObjectName(QStringLiteral("paper"));
    m_paper->setAccessibleName(QStringLiteral("用紙"));
    // The item data is the paper's key, which request, pageSetup and the settings read back.
    for (const PaperChoice &paper : Papers)
        m_paper->addItem(QString::fromUtf16(paper.text), QString::fromLatin1(paper.key));
    form->addRow(buddyLabel(QStringLiteral("用紙(&P):"), m_paper, setBox), m_paper);

    m_destination = new QComboBox(setBox);
    m_destination->setObjectName(QStringLiteral("destination"));
    m_destination->setAccessibleName(QStringLiteral("送り先 (プリンターか PDF ファイル)"));
    form->addRow(buddyLabel(QStringLiteral("送り先(&T):"), m_destination, setBox), m_destination);
    leftLayout->addWidget(setBox);

    // Only saved data goes into a set, because every sheet maker opens the document's folder
    // rather than its edits in memory.
    m_unsaved = new QLabel(QStringLiteral("保存していない変更は、クラス分に入りません。保存すると入ります。"), left);
    m_unsaved->setObjectName(QStringLiteral("unsaved"));
    m_unsaved->setWordWrap(true);
    m_unsaved->hide();
    leftLayout->addWidget(m_unsaved);

    auto *warningBox = new QGroupBox(QStringLiteral("注意"), left);
    auto *warningLayout = new QVBoxLayout(warningBox);
    m_warningState = new QLabel(warningBox);
    m_warningState->setObjectName(QStringLiteral("warningState"));
    m_warningState->setWordWrap(true);
    m_warningList = new QListWidget(warningBox);
    m_warningList->setObjectName(QStringLiteral("warnings"));
    m_warningList->setAccessibleName(QStringLiteral("クラス分の注意"));
    m_warningList->setWordWrap(true);
    // The buddy makes the state text name the list it describes.
    m_warningState->setBuddy(m_warningList);
    m_showGoods = button(QStringLiteral("品物のページで見る(&J)"), QStringLiteral("注意の品物を品物のページで見る"), warningBox);
    m_showGoods->setObjectName(QStringLiteral("showGoods"));
    warningLayout->addWidget(m_warningState);
    warningLayout->addWidget(m_warningList, 1);
    warningLayout->addWidget(m_showGoods, 0, Qt::AlignLeft);
    leftLayout->addWidget(warningBox, 1);

    auto *makeRow = new QHBoxLayout;
    m_make = button(QStringLiteral("クラス分を作る(&G)"), QStringLiteral("クラス分を作る"), left);
    m_make->setObjectName(QStringLiteral("make"));
    m_cancel = button(QStringLiteral("作るのをやめる(&Q)"), QStringLiteral("クラス分を作るのをやめる"), left);
    m_cancel->setObjectName(QStringLiteral("cancelSet"));
    m_open = button(QStringLiteral("PDF を開く(&V)"), QStringLiteral("作った PDF ファイルを開く"), left);
    m_open->setObjectName(QStringLiteral("openPdf"));
    makeRow->addWidget(m_make);
    makeRow->addWidget(m_cancel);
    makeRow->addWidget(m_open);
    makeRow->addStretch();
    leftLayout->addLayout(makeRow);
    m_progress = new QProgressBar(left);
    m_progress->setObjectName(QStringLiteral("setProgress"));
    m_progress->setAccessibleName(QStringLiteral("クラス分の進み具合"));
    // Shows pages made against the page count that makeSetTo sets as the range.
    m_progress->setFormat(QStringLiteral("%v / %m ページ"));
    leftLayout->addWidget(m_progress);
    m_result = new QLabel(left);
    m_result->setObjectName(QStringLiteral("result"));
    m_result->setWordWrap(true);
    // The result can be selected, so a file path or job number can be copied.
    m_result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_result->setAccessibleName(QStringLiteral("クラス分の結果"));
    leftLayout->addWidget(m_result);

    // The preview, on the right: a sheet of the set and its key as printed.
    auto *previewBox = new QGroupBox(QStringLiteral("印刷の見本"), splitter);
    auto *previewLayout = new QVBoxLayout(previewBox);
    m_sheetNumber = new QSpinBox(previewBox);
    m_sheetNumber->setObjectName(QStringLiteral("sheetNumber"));
    // The range is widened to the sheet count by readSettings and by the count box's changes.
    m_sheetNumber->setRange(1, 1);
    m_sheetNumber->setAccessibleName(QStringLiteral("見本に見せるシートの番号"));
    auto *numberRow = new QHBoxLayout;
    numberRow->addWidget(buddyLabel(QStringLiteral("見るシート(&S):"), m_sheetNumber, previewBox));
    numberRow->addWidget(m_sheetNumber);
    numberRow->addStretch();
    previewLayout->addLayout(numberRow);
    m_sheetView = new QLabel(previewBox);
    m_sheetView->setObjectName(QStringLiteral("sheetPreview"));
    m_sheetView->setAccessibleName(QStringLiteral("シートの印刷の見本"));
    m_sheetView->setAlignment(Qt::AlignCenter);
    m_sheetView->setWordWrap(true);
    m_sheetView->setMinimumSize(200, 140);
    // An ignored size policy stops the pixmap from pushing the label larger. showPreviewImages
    // scales each image to the label's current size instead.
    m_sheetView->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_keyCaption = new QLabel(QStringLiteral("答えのページ"), previewBox);
    m_keyView = new QLabel(previewBox);
    m_keyView->setObjectName(QStringLiteral("keyPreview"));
    m_keyView->setAccessibleName(QStringLiteral("答えのページの印刷の見本"));
    m_keyView->setAlignment(Qt::AlignCenter);
    m_keyView->setMinimumSize(200, 140);
    m_keyView->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    previewLayout->addWidget(new QLabel(QStringLiteral("シートのページ"), previewBox));
    previewLayout->addWidget(m_sheetView, 1);
    previewLayout->addWidget(m_keyCaption);
    previewLayout->addWidget(m_keyView, 1);
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 3);

    // A change of what the set is renews the preview and the check once the
    // settings rest; the paper and the destination only change the page.
    for (QSpinBox *box : {m_lower, m_upper, m_count, m_seed})
        connect(box, &QSpinBox::valueChanged, this, &ClassSetPage::settingsChanged);
    connect(m_kind, &QComboBox::currentIndexChanged, this, &ClassSetPage::settingsChanged);
    connect(m_answers, &QCheckBox::toggled, this, &ClassSetPage::settingsChanged);
    // The bound that gives way is moved, not refused. Its own valueChanged then runs
    // settingsChanged again, and the chain stops there because the pair is then in order.
    connect(m_lower, &QSpinBox::valueChanged, this, [this](int lower) {
        if (m_upper->value() < lower)
            m_upper->setValue(lower);
    });
    connect(m_upper, &QSpinBox::valueChanged, this, [this](int upper) {
        if (m_lower->value() > upper)
            m_lower->setValue(upper);
    });
    // Lowering the maximum clamps the current sheet number, which fires valueChanged and renews
    // the preview.
    connect(m_count, &QSpinBox::valueChanged, this, [this](int count) { m_sheetNumber->setMaximum(count); });
    // Paper and destination change only the page, so they keep the check and its warnings and only
    // store the settings and redraw the preview.
    for (QComboBox *box : {m_paper, m_destination})
        connect(box, &QComboBox::currentIndexChanged, this, [this] {
            // Ignored while fillQueues or readSettings fill the boxes, so filling does not store
            // half-filled values.
            if (m_filling)
                return;
            writeSettings();
            m_previewTimer.start();
        });
    connect(m_sheetNumber, &QSpinBox::valueChanged, this, [this] { m_previewTimer.start(); });
    connect(m_newSeed, &QPushButton::clicked, this, &ClassSetPage::newSeed);
    connect(m_make, &QPushButton::clicked, this, &ClassSetPage::makeSet);
    connect(m_cancel, &QPushButton::clicked, this, &ClassSetPage::cancelSet);
    connect(m_open, &QPushButton::clicked, this, &ClassSetPage::openPdf);
    connect(m_showGoods, &QPushButton::clicked, this, &ClassSetPage::showSelectedGoods);
    connect(m_warningList, &QListWidget::itemActivated, this, &ClassSetPage::showSelectedGoods);
    // The show goods button follows the selection.
    connect(m_warningList, &QListWidget::currentRowChanged, this, &ClassSetPage::updateControls);
}

void ClassSetPage::readSettings()
{
    QSettings stored = settings();
    stored.beginGroup(QStringLiteral("classSet"));
    // m_filling makes settingsChanged and the paper lambda return at once, so reading does not
    // write the settings back while they are only half read.
    m_filling = true;
    // Kind and destination are only remembered here, because their boxes are empty until fillKinds
    // and fillQueues pick these values.
    m_rememberedKind = stored.value(QStringLiteral("kind")).toString();
    // The upper bound is set before the lower, so the lower bound can be clamped to it. The
    // defaults are 5 and 1 items, 30 sheets and answer pages on.
    m_upper->setValue(qBound(1, stored.value(QStringLiteral("upper"), 5).toInt(), generation::MaxItemsPerRow));
    m_lower->setValue(qBound(1, stored.value(QStringLiteral("lower"), 1).toInt(), m_upper->value()));
    m_count->setValue(qBound(1, stored.value(QStringLiteral("count"), 30).toInt(), sheets::MostSheets));
    m_sheetNumber->setMaximum(m_count->value());
    m_answers->setChecked(stored.value(QStringLiteral("answers"), true).toBool());
    const int paper = m_paper->findData(stored.value(QStringLiteral("paper")).toString());
    m_paper->setCurrentIndex(qMax(0, paper));
    m_rememberedDestination = stored.value(QStringLiteral("destination")).toString();
    m_pdfFolder = stored.value(QStringLiteral("pdfFolder")).toString();
    m_filling = false;
}

void ClassSetPage::writeSettings() const
{
    QSettings stored = settings();
    stored.beginGroup(QStringLiteral("classSet"));
    // Kind and destination are stored only when their box has a current item, so an empty box does
    // not erase the remembered choice.
    if (m_kind->currentIndex() >= 0)
        stored.setValue(QStringLiteral("kind"), m_kind->currentText());
    stored.setValue(QStringLiteral("lower"), m_lower->value());
    stored.setValue(QStringLiteral("upper"), m_upper->value());
    stored.setValue(QStringLiteral("count"), m_count->value());
    stored.setValue(QStringLiteral("answers"), m_answers->isChecked());
    stored.setValue(QStringLiteral("paper"), m_paper->currentData().toString());
    if (m_destination->currentIndex() >= 0)
        stored.setValue(QStringLiteral("destination"), m_destination->currentData().toString());
    // An empty folder is never stored, so the last folder used stays remembered.
    if (!m_pdfFolder.isEmpty())
        stored.setValue(QStringLiteral("pdfFolder"), m_pdfFolder);
}

void ClassSetPage::refresh()
{
    // The cached maker is dropped because its key names the folder but not what the folder holds,
    // and a document just opened may hold other data.
    m_sheetMaker.reset();
    m_sheetMakerKey.clear();
    fillKinds();
    fillQueues();
    m_unsaved->setVisible(m_document.isOpen() && m_document.hasUnsavedChanges());
    // Restarts the preview and the warnings for the data just opened.
    settingsChanged();
}

void ClassSetPage::fillKinds()
{
    // The current choice is kept across refills, and m_rememberedKind is used only before the box
    // first holds kinds.
    const QString chosen = m_kind->currentIndex() >= 0 ? m_kind->currentText() : m_rememberedKind;
    QStringList kinds;
    m_warningFailure.clear();
    if (m_document.isOpen()) {
        try {
            const sheets::DataFolder dataFolder = sheets::DataFolder::open(m_document.folder());
            kinds = sheets::dataKinds(dataFolder.base());
        } catch (const sheets::SheetFailure &failure) {
            // A data folder that cannot be read leaves no kinds. Its failure becomes the preview's
            // message and the warning state.
            m_warningFailure = failureText(failure);
        }
    }
    m_filling = true;
    m_kind->clear();
    m_kind->addItems(kinds);
    // A kind no longer present falls back to the first. An empty list leaves the box without a
    // current item, which the make, preview and check steps test for.
    m_kind->setCurrentIndex(qMax(0, kinds.indexOf(chosen)));
    m_filling = false;
}

void ClassSetPage::fillQueues()
{
    const QString chosen =
        m_destination->currentIndex() >= 0 ? m_destination->currentData().toString() : m_rememberedDestination;
    QStringList queues = QPrinterInfo::availablePrinterNames();
    const QString standard = QPrinterInfo::defaultPrinterName();
    // The default queue is moved to the front and marked as the usual printer.
    if (queues.removeAll(standard) > 0)
        queues.prepend(standard);
    m_filling = true;
    m_destination->clear();
    for (const QString &queue : queues)
        m_destination->addItem(queue == standard ? QStringLiteral("%1 (いつものプリンター)").arg(queue) : queue, queue);
    // The PDF entry always comes last, so with no queues it becomes the only and chosen entry.
    m_destination->addItem(QStringLiteral("PDF ファイル..."), FileDestination);
    // The choice is matched by queue name, not by its shown text, so the default mark does not
    // prevent a match.
    m_destination->setCurrentIndex(qMax(0, m_destination->findData(chosen)));
    m_filling = false;
}

void ClassSetPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Queues come and go while the window is open.
    if (!making())
        fillQueues();
    // A preview put off while the page was hidden is made now.
    if (m_previewStale)
        m_previewTimer.start();
}

void ClassSetPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Rescales the current images to the labels' new sizes without making the sheets again.
    showPreviewImages();
}

void ClassSetPage::settingsChanged()
{
    // Filling a box fires this for every step of the filling; refresh calls it once afterwards.
    if (m_filling)
        return;
    writeSettings();
    // Warnings found so far belong to the old settings, so the check is dropped and the warnings
    // are no longer known.
    m_check.reset();
    m_checkTimer.stop();
    m_warnings.clear();
    m_warningsKnown = false;
    m_previewTimer.start();
    // The check goes through the sheets once the preview has its sheet.
    showWarnings();
    updateControls();
}

sheets::SetRequest ClassSetPage::request() const
{
    sheets::SetRequest request;
    request.kind = m_kind->currentText();
    request.lower = m_lower->value();
    request.upper = m_upper->value();
    request.count = m_count->value();
    // The spin box's range keeps the value non-negative, so the conversion keeps it unchanged.
    request.seed = std::uint32_t(m_seed->value());
    request.answers = m_answers->isChecked();
    // nullopt when the stored key names no page size.
    request.paper = paperOfKey(m_paper->currentData().toString());
    return request;
}

bool ClassSetPage::toFile() const { return m_destination->currentData().toString() == FileDestination; }

QString ClassSetPage::queue() const { return toFile() ? QString() : m_destination->currentData().toString(); }

sheets::PageSetup ClassSetPage::pageSetup() const
{
    const std::optional<QPageSize> paper = paperOfKey(m_paper->currentData().toString());
    // A file takes the chosen paper, and a printer's page setup is asked of its queue.
    if (toFile())
        return sheets::filePageSetup(paper);
    return sheets::printQueue(queue(), paper).page;
}

void ClassSetPage::newSeed()
{
    // The value is the clock's milliseconds since midnight in UTC, reduced modulo SeedsPerDay.
    // Setting a different value fires settingsChanged.
    m_seed->setValue(int(generation::millisecondsSinceMidnightUtc() % sheets::SeedsPerDay));
}

sheets::SheetMaker &ClassSetPage::previewMaker()
{
    // The key holds only what the maker is built from: folder, kind and both bounds. Count, seed,
    // answers and paper changes therefore reuse the maker.
    const QString key = QStringLiteral("%1\n%2\n%3\n%4")
                            .arg(m_document.folder(), m_kind->currentText())
                            .arg(m_lower->value())
                            .arg(m_upper->value());
    if (!m_sheetMaker || key != m_sheetMakerKey) {
        // Dropped first, so that a failure to open the folder or build the maker leaves no maker
        // under the old key.
        m_sheetMaker.reset();
        m_sheetMakerKey.clear();
        const sheets::DataFolder dataFolder = sheets::DataFolder::open(m_document.folder());
        // The maker is built under the layout density scope, as are all the sheets drawn from it.
        const toolkit::LayoutDensityScope layoutDensity;
        m_sheetMaker = std::make_unique<sheets::SheetMaker>(m_kind->currentText(), m_lower->value(), m_upper->value(),
                                                            dataFolder.base());
        m_sheetMakerKey = key;
    }
    return *m_sheetMaker;
}

void ClassSetPage::renewPreview()
{
    m_previewTimer.stop();
    // A page out of sight makes no sheets: it does when it is shown.
    m_previewStale = !isVisible();
    if (m_previewStale)
        return;
    m_previewSheet = QImage();
    m_previewKey = QImage();
    m_previewMessage.clear();
    // With no document or no kind there is nothing to draw, and the message shows the folder
    // failure when there was one.
    if (!m_document.isOpen() || m_kind->currentIndex() < 0) {
        m_previewMessage = m_warningFailure.isEmpty() ? QStringLiteral("データフォルダーに種類がありません")
                                                      : m_warningFailure;
        showPreviewImages();
        return;
    }
    try {
        const sheets::SetRequest set = request();
        const sheets::PageSetup page = pageSetup();
        const int number = m_sheetNumber->value();
        // Sheet number 1 takes index 0, the same derivation stepCheck uses for its sheet
        // sheetsDone + 1.
        const std::uint32_t seed = sheets::sheetSeed(set.seed, std::uint64_t(number - 1));
        sheets::SheetMaker &maker = previewMaker();
        QImage sheet;
        {
            const toolkit::LayoutDensityScope layoutDensity;
            // copy() gives a deep copy, so writeAnswers below draws only on this image.
            sheet = maker.sheet(seed).copy();
        }
        m_previewSheet = sheets::pageImage(page, PreviewDotsPerInch, sheet,
                                           sheets::pageLine(number, set.count, set.kind, seed, false));
        if (set.answers) {
            // The answer page is the same sheet with the answers written onto it, so it matches
            // the sheet page drawn just before.
            maker.writeAnswers(sheet, sheets::sheetKey(maker.report()));
            m_previewKey = sheets::pageImage(page, PreviewDotsPerInch, sheet,
                                             sheets::pageLine(number, set.count, set.kind, seed, true));
        }
    } catch (const sheets::SheetFailure &failure) {
        m_previewMessage = failureText(failure);
        // The maker is dropped, so the next preview opens the folder and builds it again.
        m_sheetMaker.reset();
        m_sheetMakerKey.clear();
    }
    showPreviewImages();
    // Then the set's warnings, unless they are known or being found.
    if (m_previewMessage.isEmpty() && !m_check && !m_warningsKnown && !making())
        checkWarnings();
}

QString ClassSetPage::previewMessage() const { return m_previewMessage; }

void ClassSetPage::showPreviewImages()
{
    const auto show = [this](QLabel *view, const QImage &image) {
        if (image.isNull()) {
            view->setPixmap(QPixmap());
            return;
        }
        const qreal ratio = devicePixelRatioF();
        // The label's size in device pixels. For example, a 400 × 300 label at ratio 2 scales the
        // image to fit 800 × 600, and setting the ratio shows it back at 400 × 300 without blur.
        const QSize room = view->size() * ratio;
        QPixmap pixmap = QPixmap::fromImage(image.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        pixmap.setDevicePixelRatio(ratio);
        view->setPixmap(pixmap);
    };
    show(m_sheetView, m_previewSheet);
    if (m_previewSheet.isNull())
        m_sheetView->setText(m_previewMessage);
    show(m_keyView, m_previewKey);
    // The key view follows the answers box, even before the preview is renewed.
    const bool keys = m_answers->isChecked();
    m_keyCaption->setVisible(keys);
    m_keyView->setVisible(keys);
}

void ClassSetPage::checkWarnings()
{
    m_check.reset();
    m_warnings.clear();
    // With nothing to check the list empties and no check is started.
    if (!m_document.isOpen() || m_kind->currentIndex() < 0) {
        showWarnings();
        return;
    }
    m_check = std::make_unique<Check>(request());
    showWarnings();
    // The zero-length timer makes each stepCheck run from the event loop, one sheet at a time.
    m_checkTimer.start();
}

void ClassSetPage::stepCheck()
{
    if (!m_check)
        return;
    Check &check = *m_check;
    try {
        sheets::SheetMaker &maker = previewMaker();
        // sheetsDone is the zero-based index of the sheet checked now, and the warnings record it
        // as sheet sheetsDone + 1.
        const std::uint32_t seed = sheets::sheetSeed(check.request.seed, std::uint64_t(check.sheetsDone));
        {
            const toolkit::LayoutDensityScope layoutDensity;
            maker.sheet(seed);
        }
        check.warnings.addSheet(maker.report(), sheets::sheetKey(maker.report()), check.sheetsDone + 1,
                                sheets::SheetMaker::itemGap());
        ++check.sheetsDone;
    } catch (const sheets::SheetFailure &failure) {
        // The check ends without marking the warnings as known, so the failure shows in the state
        // line until the settings change.
        m_warningFailure = failureText(failure);
        m_check.reset();
        showWarnings();
        Q_EMIT checkEnded();
        return;
    }
    // Warnings are only added, so a change in count means new ones arrived.
    const bool newWarnings = check.warnings.all().size() != m_warnings.size();
    m_warnings = check.warnings.all();
    if (check.sheetsDone >= check.request.count) {
        m_check.reset();
        m_warningsKnown = true;
        showWarnings();
        Q_EMIT checkEnded();
        return;
    }
    // Redrawn when warnings arrive, and otherwise every 10 sheets to move the progress count in
    // the state line.
    if (newWarnings || check.sheetsDone % 10 == 0)
        showWarnings();
    m_checkTimer.start();
}

void ClassSetPage::showWarnings()
{
    const int row = m_warningList->currentRow();
    // The list is rebuilt only when the count differs, and the selected row is kept when it is
    // still in range.
    if (m_warningList->count() != int(m_warnings.size())) {
        m_warningList->clear();
        for (const sheets::SetWarning &warning : m_warnings)
            m_warningList->addItem(warningText(warning));
        if (row >= 0 && row < m_warningList->count())
            m_warningList->setCurrentRow(row);
    }
    QString state;
    // The state line shows a running check first, then a failure, then whether any warnings were
    // found.
    if (m_check)
        state = QStringLiteral("シートを確かめています (%1 / %2 枚)").arg(m_check->sheetsDone).arg(m_check->request.count);
    else if (!m_warningFailure.isEmpty())
        state = m_warningFailure;
    else if (m_warnings.empty())
        state = QStringLiteral("注意することはありません");
    else
        state = QStringLiteral("%1 件の注意があります。品物を選ぶと、品物のページで直せます").arg(m_warnings.size());
    m_warningState->setText(state);
    updateControls();
}

void ClassSetPage::showSelectedGoods()
{
    const int row = m_warningList->currentRow();
    if (row < 0 || row >= int(m_warnings.size()))
        return;
    const sheets::SetWarning &warning = m_warnings[std::size_t(row)];
    // The kind the warning holds goes with the item, so the goods page can find it.
    Q_EMIT showGoodsRequested(warning.setKind, warning.item);
}

void ClassSetPage::updateControls()
{
    const bool busy = making();
    // The settings are locked while a set is being made, so the request it was built from stays
    // the one shown.
    for (QWidget *control : std::initializer_list<QWidget *>{m_kind, m_lower, m_upper, m_count, m_seed, m_newSeed,
                                                             m_answers, m_paper, m_destination})
        control->setEnabled(!busy);
    // Making needs an open document and a current kind, the same conditions makeSet tests.
    m_make->setEnabled(!busy && m_document.isOpen() && m_kind->currentIndex() >= 0);
    m_cancel->setEnabled(busy);
    m_open->setEnabled(!busy && !m_lastPdf.isEmpty());
    m_showGoods->setEnabled(m_warningList->currentRow() >= 0);
}

void ClassSetPage::makeSet()
{
    if (making() || !m_document.isOpen() || m_kind->currentIndex() < 0)
        return;
    // A printer needs no further questions; a file first needs a name from the dialog.
    if (!toFile()) {
        makeSetTo(sheets::SetDestination::printer(queue()));
        return;
    }
    QString folder = m_pdfFolder;
    // Falls back from the remembered folder to the documents folder and then to home, taking each
    // only when it still exists as a folder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    QFileDialog dialog(this, QStringLiteral("クラス分の PDF ファイル"), folder,
                       QStringLiteral("PDF ファイル (*.pdf)"));
    dialog.setObjectName(QStringLiteral("pdfFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.selectFile(proposedFileName(m_kind->currentText(), m_count->value(), QDate::currentDate()));
    // A cancelled dialog or an empty selection makes nothing and remembers no folder.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString file = dialog.selectedFiles().constFirst();
    // The chosen file's folder is stored at once, so the next dialog opens there even if making
    // fails.
    m_pdfFolder = QFileInfo(file).absolutePath();
    writeSettings();
    makeSetTo(sheets::SetDestination::file(file));
}

void ClassSetPage::makeSetTo(const sheets::SetDestination &destination)
{
    if (making())
        return;
    // The check would make the same sheets again meanwhile; the set finds
    // its warnings itself.
    m_check.reset();
    m_checkTimer.stop();
    m_warnings.clear();
    m_warningsKnown = false;
    m_warningFailure.clear();
    // A cleared summary tells endSet that no set has finished yet.
    m_summary.reset();
    m_lastPdf.clear();
    try {
        const toolkit::LayoutDensityScope layoutDensity;
        m_maker = std::make_unique<sheets::SetMaker>(request(), destination, m_document.folder());
    } catch (const sheets::SheetFailure &failure) {
        // A set that cannot begin ends at once. endSet then starts the check again, because the
        // warnings are not known.
        endSet(QStringLiteral("クラス分を作れません: %1").arg(failureText(failure)));
        return;
    }
    // Each step adds one page, so the bar runs from 0 to the page count.
    m_progress->setRange(0, m_maker->pageCount());
    m_progress->setValue(0);
    m_resultText = QStringLiteral("作っています...");
    m_result->setText(m_resultText);
    showWarnings();
    m_stepTimer.start();
}

int ClassSetPage::pagesMade() const { return m_maker ? m_maker->pagesMade() : 0; }

void ClassSetPage::stepSet()
{
    if (!m_maker)
        return;
    sheets::SetMaker &maker = *m_maker;
    try {
        // One page per timer tick. The warnings are copied only when their count changes, as in
        // stepCheck.
        if (maker.pagesMade() < maker.pageCount()) {
            {
                const toolkit::LayoutDensityScope layoutDensity;
                maker.addPage();
            }
            m_progress->setValue(maker.pagesMade());
            if (maker.warnings().all().size() != m_warnings.size()) {
                m_warnings = maker.warnings().all();
                showWarnings();
            }
            m_stepTimer.start();
            return;
        }
        // After the last page, finish sends the job or writes the file and gives its summary. Only
        // then are the warnings known.
        const sheets::SetSummary summary = maker.finish();
        m_summary = summary;
        m_warningsKnown = true;
        QString text;
        if (summary.printed) {
            text = QStringLiteral("プリンター %1 にジョブ %2 として送りました (%3 ページ、最初のシード %4)")
                       .arg(summary.destination)
                       .arg(summary.job)
                       .arg(summary.pages)
                       .arg(summary.firstSeed);
        } else {
            // Only a file is remembered for the open button; a printer job leaves m_lastPdf empty.
            m_lastPdf = summary.destination;
            text = QStringLiteral("%1 に保存しました (%2 ページ、最初のシード %3)")
                       .arg(summary.destination)
                       .arg(summary.pages)
                       .arg(summary.firstSeed);
        }
        // The count of sheets with items cut off is added to the result text and points the user
        // to the warnings.
        if (summary.sheetsCutOff > 0)
            text += QStringLiteral("。%1 枚のシートで品物が枠の端で切れています (注意を見てください)").arg(summary.sheetsCutOff);
        endSet(text);
    } catch (const sheets::SheetFailure &failure) {
        // A failure at any page ends the set with the message, and the warnings are found again in
        // endSet.
        endSet(QStringLiteral("クラス分を作れませんでした。何も残していません: %1").arg(failureText(failure)));
    }
}

void ClassSetPage::cancelSet()
{
    if (!m_maker)
        return;
    // The maker is told to cancel before it is dropped in endSet.
    m_maker->cancel();
    endSet(QStringLiteral("やめました。ファイルもジョブも残していません"));
}

void ClassSetPage::endSet(const QString &text)
{
    m_stepTimer.stop();
    // Dropping the maker ends making(), so the controls unlock when showWarnings updates them.
    m_maker.reset();
    m_resultText = text;
    m_result->setText(text);
    // Without a summary the set was cancelled or failed, so the bar returns to 0.
    if (!m_summary)
        m_progress->setValue(0);
    showWarnings();
    Q_EMIT setEnded();
    // The warnings of a set not made whole are found again.
    if (!m_warningsKnown && m_previewMessage.isEmpty())
        checkWarnings();
}

QString ClassSetPage::resultText() const { return m_resultText; }

void ClassSetPage::openPdf()
{
    if (!m_lastPdf.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(m_lastPdf));
}

QString ClassSetPage::proposedFileName(const QString &kind, int count, const QDate &date)
{
    // The name is kind, count and ISO date. For example, kind "a/b" and 30 sheets give "a_b_30枚_",
    // then the date and ".pdf".
    QString name = QStringLiteral("%1_%2枚_%3.pdf").arg(kind).arg(count).arg(date.toString(Qt::ISODate));
    // Slashes and backslashes in the kind become underscores, so the kind cannot name folders
    // within the chosen one.
    name.replace(u'/', u'_');
    name.replace(u'\\', u'_');
    return name;
}

} // namespace prep
