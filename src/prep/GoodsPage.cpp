/*
 * Builds the page where a kind's goods are prepared: the kind list, the goods table and a sheet
 * preview, side by side in a splitter. Every change to the document is pushed as an undo command
 * on the shared stack. The page itself reacts to the document's signals to keep the chosen kind,
 * the title, the problem line and the enabled buttons current. Adding goods from pictures,
 * importing a CSV list and replacing one picture each fill a PendingImport and start the picture
 * import job. pictureReady then collects the job's per-file results until finishImport turns them
 * into one command. The preview is drawn with SheetMaker from the data folder, or from a temporary
 * folder when the kind differs from what is saved.
 */
#include "prep/GoodsPage.h"

#include "common/DataPaths.h"
#include "prep/GoodsModels.h"
#include "prep/NameDialog.h"
#include "prep/NameRules.h"
#include "prep/PrepCommands.h"
#include "prep/PreviewFolder.h"
#include "prep/SpreadsheetCsv.h"
#include "sheets/SheetMaker.h"
#include "toolkit/Cp932.h"
#include "toolkit/ScreenDensity.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QVBoxLayout>

namespace prep {

namespace {

// Each extension is listed in both cases so that files named in capitals match as well.
const QString PictureFilter =
    QStringLiteral("絵 (*.png *.jpg *.jpeg *.gif *.bmp *.webp *.svg *.PNG *.JPG *.JPEG *.GIF *.BMP *.WEBP *.SVG)");

// The extensions of a picture looked for beside a list, for goods that name
// no picture file.
const QStringList PictureExtensions{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                    QStringLiteral("gif"), QStringLiteral("bmp"), QStringLiteral("webp"),
                                    QStringLiteral("svg")};

// Every button gets an accessible name in addition to its shown text, which carries a shortcut
// marker.
QPushButton *button(const QString &text, const QString &accessibleName, QWidget *parent)
{
    auto *made = new QPushButton(text, parent);
    made->setAccessibleName(accessibleName);
    return made;
}

// A new goods holds its name and price as CP932 bytes. An empty price leaves a single field, so
// the line is written with the name alone.
Goods newGoods(const QString &name, const QString &price)
{
    Goods goods;
    goods.fields = {toolkit::toCp932(name), toolkit::toCp932(price)};
    if (goods.fields[1].empty())
        goods.fields.resize(1);
    // CR LF is the line end the catalogues are written with.
    goods.line.end = "\r\n";
    return goods;
}

// The line edits of the goods table say, as a name or price is typed, what
// is wrong with it.
class GoodsDelegate : public QStyledItemDelegate {
public:
    GoodsDelegate(PrepDocument &document, GoodsTableModel &model, QLabel &problems, QObject *parent)
        : QStyledItemDelegate(parent), m_document(document), m_model(model), m_problems(problems)
    {
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        // Only line editors get the check as text is typed; any other editor is returned as made.
        auto *line = qobject_cast<QLineEdit *>(editor);
        if (!line)
            return editor;
        line->setObjectName(index.column() == GoodsTableModel::NameColumn ? QStringLiteral("nameEditor")
                                                                          : QStringLiteral("priceEditor"));
        line->setAccessibleName(index.column() == GoodsTableModel::NameColumn ? QStringLiteral("品物の名前")
                                                                              : QStringLiteral("品物の値段"));
        // The row and column are captured when the editor opens and are used for every change of
        // its text.
        const int row = index.row();
        const bool name = index.column() == GoodsTableModel::NameColumn;
        connect(line, &QLineEdit::textChanged, line, [this, line, row, name](const QString &text) {
            QString reason;
            // The row goes with the text, so the name is judged as the name of that particular
            // goods within its kind.
            if (name && m_model.kind())
                reason = m_document.goodsNameProblem(*m_model.kind(), text, row);
            else if (!name)
                reason = priceWarning(text);
            const QString shown =
                reason.isEmpty() ? QString() : (name ? QStringLiteral("名前: ") : QStringLiteral("値段: ")) + reason;
            // The problem line, the editor's tool tip and its accessible description all show the
            // same text. An empty reason clears all three.
            m_problems.setText(shown);
            line->setToolTip(shown);
            line->setAccessibleDescription(shown);
        });
        return editor;
    }

private:
    PrepDocument &m_document;
    GoodsTableModel &m_model;
    QLabel &m_problems;
};

} // namespace

// One import in progress: the goods it will add, or the one goods whose picture it replaces,
// together with the files being read for them.
struct GoodsPage::PendingImport {
    std::shared_ptr<Kind> kind;
    std::vector<Goods> goods;
    // For each file read, the goods it is the picture of.
    std::vector<std::size_t> goodsOfFile;
    QStringList files;
    QStringList failures;
    // Indexed by goods, not by file. It is sized in startImport before any result arrives.
    std::vector<bool> failed;
    // Goods whose picture failed are left out (added from pictures), or kept
    // without a new picture (added from a list).
    bool dropFailed = true;
    // The goods at this index get the picture instead of new goods (-1: none).
    long replaceIndex = -1;
    QString commandText;
};

// The import job is owned by the page, and its signals drive pictureReady handling and
// finishImport.
GoodsPage::GoodsPage(PrepDocument &document, QUndoStack &undoStack, QWidget *parent)
    : QWidget(parent), m_document(document), m_undoStack(undoStack), m_import(std::make_unique<PictureImportJob>())
{
    setObjectName(QStringLiteral("GoodsPage"));
    m_kindModel = new KindListModel(document, this);
    m_goodsModel = new GoodsTableModel(document, undoStack, this);
    buildLayout();

    // Another part of the program can ask for a kind, and optionally a goods row, to be shown.
    connect(&document, &PrepDocument::showRequested, this,
            [this](const Kind *kind, int goodsIndex) { showKind(kind, goodsIndex); });
    // On opening, the old preview and its message are dropped and the first kind, if any, is
    // shown.
    connect(&document, &PrepDocument::opened, this, [this] {
        m_previewImage = QImage();
        m_previewMessage.clear();
        showPreviewImage();
        showKind(m_document.kinds().empty() ? nullptr : m_document.kinds().front().get());
    });
    connect(&document, &PrepDocument::kindsChanged, this, [this] {
        // The list was made anew: the kind shown stays chosen in it.
        const int row = m_document.indexOf(m_goodsModel->kind().get());
        // If the shown kind is gone, the first kind is shown instead, or nothing when no kinds
        // remain.
        if (row >= 0)
            m_kinds->setCurrentIndex(m_kindModel->index(row));
        else if (!m_document.kinds().empty())
            showKind(m_document.kinds().front().get());
        else
            showKind(nullptr);
        updateActions();
    });
    connect(&document, &PrepDocument::goodsChanged, this, [this] { updateActions(); });
    connect(m_goodsModel, &GoodsTableModel::refused, this, [this](const QString &reason) {
        m_problems->setText(reason);
        Q_EMIT status(reason);
    });
    // Results come one per file with the file's index. They are ignored when no import is pending
    // or the index lies outside it. A null picture marks its goods as failed and records "file:
    // reason" for the closing warning. Otherwise the image becomes the goods' new picture.
    connect(m_import.get(), &PictureImportJob::pictureReady, this, [this](int index, const ImportedPicture &picture) {
        if (!m_pending || index < 0 || index >= int(m_pending->goodsOfFile.size()))
            return;
        const std::size_t goods = m_pending->goodsOfFile[std::size_t(index)];
        if (picture.picture.isNull()) {
            m_pending->failed[goods] = true;
            m_pending->failures.append(QStringLiteral("%1: %2").arg(QFileInfo(m_pending->files[index]).fileName(),
                                                                     picture.failure));
        } else {
            m_pending->goods[goods].newPicture = std::make_shared<const QImage>(picture.picture);
        }
    });
    // finished arrives once the job stops, whether or not every file was reported.
    connect(m_import.get(), &PictureImportJob::finished, this, &GoodsPage::finishImport);
}

GoodsPage::~GoodsPage() = default;

void GoodsPage::buildLayout()
{
    auto *layout = new QHBoxLayout(this);
    auto *splitter = new QSplitter(this);
    layout->addWidget(splitter);

    // The kinds.
    auto *kindsBox = new QGroupBox(QStringLiteral("種類(&K)"), splitter);
    auto *kindsLayout = new QVBoxLayout(kindsBox);
    m_kinds = new QListView(kindsBox);
    m_kinds->setObjectName(QStringLiteral("kinds"));
    m_kinds->setAccessibleName(QStringLiteral("種類の一覧"));
    m_kinds->setModel(m_kindModel);
    m_kinds->setEditTriggers(QAbstractItemView::NoEditTriggers);
    kindsLayout->addWidget(m_kinds);
    auto *kindButtons = new QGridLayout;
    m_addKind = button(QStringLiteral("追加(&A)..."), QStringLiteral("種類を追加"), kindsBox);
    m_renameKind = button(QStringLiteral("名前を変える(&R)..."), QStringLiteral("種類の名前を変える"), kindsBox);
    m_removeKind = button(QStringLiteral("削除"), QStringLiteral("種類を削除"), kindsBox);
    m_kindUp = button(QStringLiteral("上へ"), QStringLiteral("種類を上へ"), kindsBox);
    m_kindDown = button(QStringLiteral("下へ"), QStringLiteral("種類を下へ"), kindsBox);
    kindButtons->addWidget(m_addKind, 0, 0);
    kindButtons->addWidget(m_renameKind, 0, 1);
    kindButtons->addWidget(m_removeKind, 1, 0);
    auto *kindMoves = new QHBoxLayout;
    kindMoves->addWidget(m_kindUp);
    kindMoves->addWidget(m_kindDown);
    kindButtons->addLayout(kindMoves, 1, 1);
    kindsLayout->addLayout(kindButtons);

    // The goods of the kind.
    auto *goodsBox = new QGroupBox(QStringLiteral("品物(&G)"), splitter);
    auto *goodsLayout = new QVBoxLayout(goodsBox);
    m_goodsTitle = new QLabel(goodsBox);
    m_goodsTitle->setObjectName(QStringLiteral("goodsTitle"));
    m_goodsTitle->setWordWrap(true);
    goodsLayout->addWidget(m_goodsTitle);
    m_goods = new QTableView(goodsBox);
    m_goods->setObjectName(QStringLiteral("goods"));
    m_goods->setAccessibleName(QStringLiteral("品物の一覧"));
    m_goods->setModel(m_goodsModel);
    // The problems label is created here because the delegate needs a reference to it. It is
    // placed in the layout further down.
    m_goods->setItemDelegate(new GoodsDelegate(m_document, *m_goodsModel, *(m_problems = new QLabel(goodsBox)), m_goods));
    m_goods->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Tab leaves the table for the next control; the arrows move in it.
    m_goods->setTabKeyNavigation(false);
    // AnyKeyPressed lets typing over a cell start editing it, in addition to double-clicking or
    // the edit key.
    m_goods->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed);
    // Rows fit a thumbnail plus a margin: 48 + 6 = 54 pixels.
    m_goods->verticalHeader()->setDefaultSectionSize(GoodsTableModel::ThumbnailSide + 6);
    m_goods->horizontalHeader()->setSectionResizeMode(GoodsTableModel::NameColumn, QHeaderView::Stretch);
    m_goods->setColumnWidth(GoodsTableModel::PictureColumn, GoodsTableModel::ThumbnailSide + 12);
    m_goods->setAcceptDrops(true);
    // Drops land on the viewport, which eventFilter watches, so the page handles dropped files
    // itself.
    m_goods->viewport()->setAcceptDrops(true);
    m_goods->viewport()->installEventFilter(this);
    m_goods->setToolTip(QStringLiteral("絵のファイルをここに落とすと、品物として加わります"));
    goodsLayout->addWidget(m_goods);
    m_problems->setObjectName(QStringLiteral("goodsProblems"));
    m_problems->setWordWrap(true);
    m_problems->setAccessibleName(QStringLiteral("品物について"));
    m_problems->setStyleSheet(QStringLiteral("color: #b00000"));
    goodsLayout->addWidget(m_problems);
    auto *goodsButtons = new QGridLayout;
    m_addPictures = button(QStringLiteral("絵から追加(&P)..."), QStringLiteral("絵のファイルから品物を追加"), goodsBox);
    m_importList = button(QStringLiteral("CSV から取り込む(&I)..."), QStringLiteral("表計算の CSV から品物を取り込む"), goodsBox);
    m_replacePicture = button(QStringLiteral("絵を替える(&E)..."), QStringLiteral("品物の絵を替える"), goodsBox);
    m_removeGoods = button(QStringLiteral("品物を削除"), QStringLiteral("品物を削除"), goodsBox);
    m_goodsUp = button(QStringLiteral("品物を上へ"), QStringLiteral("品物を上へ"), goodsBox);
    m_goodsDown = button(QStringLiteral("品物を下へ"), QStringLiteral("品物を下へ"), goodsBox);
    goodsButtons->addWidget(m_addPictures, 0, 0);
    goodsButtons->addWidget(m_importList, 0, 1);
    goodsButtons->addWidget(m_replacePicture, 0, 2);
    goodsButtons->addWidget(m_removeGoods, 1, 0);
    goodsButtons->addWidget(m_goodsUp, 1, 1);
    goodsButtons->addWidget(m_goodsDown, 1, 2);
    goodsLayout->addLayout(goodsButtons);

    // The sheet as the window program draws it.
    auto *previewBox = new QGroupBox(QStringLiteral("シートの見本(&V)"), splitter);
    auto *previewLayout = new QVBoxLayout(previewBox);
    auto *counts = new QHBoxLayout;
    auto *countLabel = new QLabel(QStringLiteral("品物の数(&N):"), previewBox);
    m_lower = new QSpinBox(previewBox);
    m_upper = new QSpinBox(previewBox);
    m_lower->setObjectName(QStringLiteral("lower"));
    m_upper->setObjectName(QStringLiteral("upper"));
    // Both spin boxes allow 1 to 5 goods per sheet, starting at the full range 1 to 5.
    m_lower->setRange(1, 5);
    m_upper->setRange(1, 5);
    m_lower->setValue(1);
    m_upper->setValue(5);
    m_lower->setAccessibleName(QStringLiteral("品物の数の下限"));
    m_upper->setAccessibleName(QStringLiteral("品物の数の上限"));
    countLabel->setBuddy(m_lower);
    m_renew = button(QStringLiteral("更新(&U)"), QStringLiteral("見本を新しくする"), previewBox);
    m_renew->setObjectName(QStringLiteral("renew"));
    counts->addWidget(countLabel);
    counts->addWidget(m_lower);
    counts->addWidget(new QLabel(QStringLiteral("～"), previewBox));
    counts->addWidget(m_upper);
    counts->addStretch();
    counts->addWidget(m_renew);
    previewLayout->addLayout(counts);
    m_preview = new QLabel(previewBox);
    m_preview->setObjectName(QStringLiteral("preview"));
    m_preview->setAccessibleName(QStringLiteral("シートの見本"));
    m_preview->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    m_preview->setWordWrap(true);
    m_preview->setMinimumSize(240, 160);
    m_preview->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    previewLayout->addWidget(m_preview, 1);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 3);
    splitter->setStretchFactor(2, 3);

    // The two boxes push each other so the lower bound never exceeds the upper. Raising the lower
    // to 4 while the upper is 3 sets the upper to 4.
    connect(m_lower, &QSpinBox::valueChanged, this, [this](int value) {
        if (m_upper->value() < value)
            m_upper->setValue(value);
    });
    connect(m_upper, &QSpinBox::valueChanged, this, [this](int value) {
        if (m_lower->value() > value)
            m_lower->setValue(value);
    });
    // A current row that already shows the table's kind is ignored. This keeps showKind's own
    // setCurrentIndex from resetting the table again.
    connect(m_kinds->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &index) {
        if (index.isValid() && index.row() < int(m_document.kinds().size())
            && m_document.kinds()[std::size_t(index.row())] != m_goodsModel->kind())
            showKind(m_document.kinds()[std::size_t(index.row())].get());
    });
    connect(m_goods->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        showProblems();
        updateActions();
    });
    // After a reset the current row may point elsewhere, so the problem line is worked out again.
    connect(m_goodsModel, &QAbstractItemModel::modelReset, this, [this] { showProblems(); });
    connect(m_addKind, &QPushButton::clicked, this, &GoodsPage::addKind);
    connect(m_renameKind, &QPushButton::clicked, this, &GoodsPage::renameKind);
    connect(m_removeKind, &QPushButton::clicked, this, &GoodsPage::removeKind);
    connect(m_kindUp, &QPushButton::clicked, this, [this] { moveKind(-1); });
    connect(m_kindDown, &QPushButton::clicked, this, [this] { moveKind(1); });
    connect(m_addPictures, &QPushButton::clicked, this, &GoodsPage::choosePictures);
    connect(m_importList, &QPushButton::clicked, this, &GoodsPage::chooseList);
    connect(m_replacePicture, &QPushButton::clicked, this, &GoodsPage::replacePicture);
    connect(m_removeGoods, &QPushButton::clicked, this, &GoodsPage::removeGoods);
    connect(m_goodsUp, &QPushButton::clicked, this, [this] { moveGoods(-1); });
    connect(m_goodsDown, &QPushButton::clicked, this, [this] { moveGoods(1); });
    connect(m_renew, &QPushButton::clicked, this, &GoodsPage::renewPreview);
    updateActions();
}

std::shared_ptr<Kind> GoodsPage::currentKind() const { return m_goodsModel->kind(); }

void GoodsPage::showKind(const Kind *kind, int goodsIndex)
{
    // A null kind, or one no longer in the document, gives row -1 and an empty table.
    const int row = m_document.indexOf(kind);
    std::shared_ptr<Kind> shown = row >= 0 ? m_document.kinds()[std::size_t(row)] : nullptr;
    // setKind runs only for a different kind, so asking again for the shown kind keeps the table's
    // rows and selection.
    if (shown != m_goodsModel->kind())
        m_goodsModel->setKind(shown);
    if (row >= 0)
        m_kinds->setCurrentIndex(m_kindModel->index(row));
    // A goodsIndex of -1 or out of range leaves the current row as it is.
    if (shown && goodsIndex >= 0 && goodsIndex < int(shown->goods.size())
        && m_goods->currentIndex().row() != goodsIndex)
        m_goods->setCurrentIndex(m_goodsModel->index(goodsIndex, GoodsTableModel::NameColumn));
    QString title;
    QString why;
    // The title takes the first case that applies: no kind, a kind that cannot be edited, no
    // catalogue, line ends read as LF, then the count of goods.
    if (!shown)
        title = m_document.isOpen() ? QStringLiteral("種類がありません。「追加」で作ります。") : QString();
    else if (!editableKind(&why))
        title = QStringLiteral("「%1」: %2").arg(shown->displayName(), why);
    else if (!shown->catalogueOnDisk && shown->goods.empty())
        title = QStringLiteral("「%1」には品物表がまだありません。絵を加えて保存すると作られます。").arg(shown->displayName());
    else if (shown->lineEndsMended)
        title = QStringLiteral("「%1」の品物表は行の終わりが LF だけなので、CR LF として読みました（保存すると直ります）。")
                    .arg(shown->displayName());
    else
        title = QStringLiteral("「%1」の品物 %2 個").arg(shown->displayName()).arg(shown->goods.size());
    m_goodsTitle->setText(title);
    showProblems();
    updateActions();
}

void GoodsPage::showGoods(const QString &kind, const QString &goods)
{
    // The first kind whose display name matches is used. Nothing happens when no kind matches.
    for (const auto &candidate : m_document.kinds()) {
        if (candidate->displayName() != kind)
            continue;
        m_document.ensureLoaded(*candidate);
        int index = -1;
        // The last goods with the name wins. With no match the index stays -1, and only the kind
        // is shown.
        for (std::size_t i = 0; i < candidate->goods.size(); ++i) {
            if (candidate->goods[i].name() == goods)
                index = int(i);
        }
        showKind(candidate.get(), index);
        m_goods->setFocus();
        return;
    }
}

// Same order of checks as the list model's remark, but each reason here says what to do. why, when
// given, receives the reason, and it is empty when the kind can be edited.
bool GoodsPage::editableKind(QString *why) const
{
    const std::shared_ptr<Kind> &kind = m_goodsModel->kind();
    QString reason;
    if (!kind)
        reason = QStringLiteral("種類が選ばれていません");
    else if (!kind->loadFailure.isEmpty())
        reason = kind->loadFailure;
    else if (kind->name.empty())
        reason = QStringLiteral("空の行です。削除してください");
    else if (const std::optional<NameFault> fault = kindNameFault(kind->name))
        reason = QStringLiteral("この名前は使えません（%1）。名前を変えてください").arg(nameFaultText(*fault, Language::Japanese));
    else {
        // Every other kind is compared, and one match with the same name is enough to refuse.
        for (const auto &other : m_document.kinds()) {
            if (other != kind && other->name == kind->name)
                reason = QStringLiteral("同じ種類がほかにもあります。どちらかを削除してください");
        }
    }
    if (why)
        *why = reason;
    return reason.isEmpty();
}

void GoodsPage::updateActions()
{
    const bool open = m_document.isOpen();
    const int kindRow = m_document.indexOf(m_goodsModel->kind().get());
    const int kinds = int(m_document.kinds().size());
    const bool editable = editableKind();
    // While pictures are loading, adding and replacing are off, but removing and moving goods stay
    // on.
    const bool importing = m_import->isRunning();
    const QModelIndex current = m_goods->currentIndex();
    const int goods = m_goodsModel->rowCount();
    m_addKind->setEnabled(open);
    m_renameKind->setEnabled(kindRow >= 0);
    m_removeKind->setEnabled(kindRow >= 0);
    m_kindUp->setEnabled(kindRow > 0);
    m_kindDown->setEnabled(kindRow >= 0 && kindRow + 1 < kinds);
    m_addPictures->setEnabled(editable && !importing);
    m_importList->setEnabled(editable && !importing);
    m_replacePicture->setEnabled(editable && !importing && current.isValid());
    m_removeGoods->setEnabled(editable && current.isValid());
    m_goodsUp->setEnabled(editable && current.isValid() && current.row() > 0);
    m_goodsDown->setEnabled(editable && current.isValid() && current.row() + 1 < goods);
    m_goods->setEnabled(kindRow >= 0);
    // kindRow >= 0 guarantees a shown kind before its name is read; a kind with an empty name
    // cannot be previewed.
    m_renew->setEnabled(kindRow >= 0 && !m_goodsModel->kind()->name.empty());
}

void GoodsPage::showProblems()
{
    const QModelIndex current = m_goods->currentIndex();
    m_problems->setText(current.isValid() ? m_goodsModel->problems(current.row()).join(QLatin1Char('\n')) : QString());
}

void GoodsPage::addKind()
{
    if (!m_document.isOpen())
        return;
    NameDialog dialog(QStringLiteral("種類の追加"), QStringLiteral("新しい種類の名前(&N):"), QString(),
                      [this](const QString &name) { return m_document.kindNameProblem(name, nullptr); }, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    auto kind = std::make_shared<Kind>();
    kind->name = toolkit::toCp932(dialog.name());
    // A catalogue or picture folder of that name that no kind lists becomes
    // the new kind's.
    const QString csv = m_document.hostPath(common::cataloguePath(kind->name));
    // The folder of one of the kind's picture paths is the kind's picture folder.
    const QString pictures = QFileInfo(m_document.hostPath(common::picturePath(kind->name, "x"))).path();
    // A set diskName makes the files already there count as the new kind's own from the start.
    if (QFileInfo::exists(csv) || QFileInfo(pictures).isDir())
        kind->diskName = kind->name;
    const int row = m_document.indexOf(m_goodsModel->kind().get());
    // The new kind goes right after the shown kind, or at the end when none is shown.
    const std::size_t at = row >= 0 ? std::size_t(row) + 1 : m_document.kinds().size();
    m_undoStack.push(new AddKindCommand(m_document, at, kind));
}

void GoodsPage::renameKind()
{
    const std::shared_ptr<Kind> kind = m_goodsModel->kind();
    if (!kind)
        return;
    const Kind *renamed = kind.get();
    NameDialog dialog(QStringLiteral("種類の名前の変更"), QStringLiteral("種類の新しい名前(&N):"), kind->displayName(),
                      [this, renamed](const QString &name) { return m_document.kindNameProblem(name, renamed); }, this);
    // A name whose CP932 bytes equal the current name pushes nothing, so no empty undo step is
    // made.
    if (dialog.exec() != QDialog::Accepted || toolkit::toCp932(dialog.name()) == kind->name)
        return;
    m_undoStack.push(new RenameKindCommand(m_document, kind, toolkit::toCp932(dialog.name())));
}

void GoodsPage::removeKind()
{
    const int row = m_document.indexOf(m_goodsModel->kind().get());
    if (row < 0)
        return;
    m_undoStack.push(new RemoveKindCommand(m_document, std::size_t(row)));
    // Nothing leaves the disk until the document is saved.
    Q_EMIT status(QStringLiteral("種類を削除しました。保存すると、品物表と絵のフォルダーがごみ箱に移ります。"));
}

void GoodsPage::moveKind(int step)
{
    const int row = m_document.indexOf(m_goodsModel->kind().get());
    const int to = row + step;
    // step is -1 for up and 1 for down. A move past either end does nothing.
    if (row < 0 || to < 0 || to >= int(m_document.kinds().size()))
        return;
    m_undoStack.push(new MoveKindCommand(m_document, std::size_t(row), std::size_t(to)));
}

void GoodsPage::choosePictures()
{
    const QStringList files =
        QFileDialog::getOpenFileNames(this, QStringLiteral("品物の絵を選ぶ"), QDir::homePath(), PictureFilter);
    // An empty list means the dialog was cancelled.
    if (!files.isEmpty())
        addPictures(files);
}

void GoodsPage::chooseList()
{
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("品物の一覧 (CSV) を選ぶ"), QDir::homePath(),
                                                      QStringLiteral("CSV (*.csv *.CSV *.txt)"));
    if (!file.isEmpty())
        importList(file);
}

void GoodsPage::addPictures(const QStringList &files)
{
    QString why;
    // The reason from editableKind is shown when there is one. During an import that reason is
    // empty, so a general message is shown instead.
    if (!editableKind(&why) || m_import->isRunning()) {
        Q_EMIT status(why.isEmpty() ? QStringLiteral("いまは品物を加えられません") : why);
        return;
    }
    auto pending = std::make_shared<PendingImport>();
    pending->kind = m_goodsModel->kind();
    for (const QString &file : files) {
        // Files and goods match one to one here, each goods named from its file and given an empty
        // price.
        pending->goodsOfFile.push_back(pending->goods.size());
        pending->files.append(file);
        pending->goods.push_back(newGoods(PrepDocument::nameFromFile(file), QString()));
    }
    // One file names its goods in the undo text; several files are counted instead.
    pending->commandText = files.size() == 1 ? QStringLiteral("絵から品物「%1」の追加").arg(pending->goods.front().name())
                                             : QStringLiteral("絵から品物 %1 個の追加").arg(files.size());
    startImport(std::move(pending));
}

void GoodsPage::importList(const QString &csvFile)
{
    QString why;
    if (!editableKind(&why) || m_import->isRunning()) {
        Q_EMIT status(why.isEmpty() ? QStringLiteral("いまは品物を加えられません") : why);
        return;
    }
    QFile file(csvFile);
    if (!file.open(QIODevice::ReadOnly)) {
        QMessageBox::warning(this, windowTitle(), QStringLiteral("%1 を読めません: %2").arg(csvFile, file.errorString()));
        return;
    }
    // Rows the reader finds no goods in count as no goods; an empty result stops the import with a
    // hint about the line form.
    const GoodsList list = readGoodsList(file.readAll());
    if (list.goods.empty()) {
        QMessageBox::information(this, window()->windowTitle(),
                                 QStringLiteral("%1 には品物がありません。1 行に「名前,値段,絵のファイル」と書きます。")
                                     .arg(QFileInfo(csvFile).fileName()));
        return;
    }
    const QDir beside = QFileInfo(csvFile).absoluteDir();
    auto pending = std::make_shared<PendingImport>();
    pending->kind = m_goodsModel->kind();
    // Goods from a list are kept even when their picture fails, because their names and prices are
    // still worth adding.
    pending->dropFailed = false;
    for (const ListedGoods &listed : list.goods) {
        QString name = listed.name;
        // A name that does not survive CP932 is made over by nameFromFile, as a file name would
        // be.
        if (toolkit::fromCp932(toolkit::toCp932(name)) != name)
            name = PrepDocument::nameFromFile(name + QStringLiteral(".x"));
        QString picture;
        if (!listed.picture.isEmpty()) {
            // A picture named in the list is taken relative to the CSV file's folder.
            picture = beside.absoluteFilePath(listed.picture);
        } else {
            // Otherwise the first existing file named after the goods with a known extension is
            // used, lower case tried before upper: りんご.png, りんご.PNG, りんご.jpg and so on.
            for (const QString &extension : PictureExtensions) {
                for (const QString &candidate : {extension, extension.toUpper()}) {
                    const QString path = beside.absoluteFilePath(listed.name + QLatin1Char('.') + candidate);
                    if (picture.isEmpty() && QFileInfo(path).isFile())
                        picture = path;
                }
            }
        }
        // Goods without a picture are still added; they just have no entry in files.
        if (!picture.isEmpty()) {
            pending->goodsOfFile.push_back(pending->goods.size());
            pending->files.append(picture);
        }
        pending->goods.push_back(newGoods(name, listed.price));
    }
    pending->commandText =
        QStringLiteral("%1 から品物 %2 個の取り込み").arg(QFileInfo(csvFile).fileName()).arg(pending->goods.size());
    startImport(std::move(pending));
}

void GoodsPage::replacePicture()
{
    const QModelIndex current = m_goods->currentIndex();
    if (!editableKind() || !current.isValid() || m_import->isRunning())
        return;
    const QString file =
        QFileDialog::getOpenFileName(this, QStringLiteral("品物の新しい絵を選ぶ"), QDir::homePath(), PictureFilter);
    if (file.isEmpty())
        return;
    auto pending = std::make_shared<PendingImport>();
    pending->kind = m_goodsModel->kind();
    pending->replaceIndex = current.row();
    // The pending goods is a copy of the current one; finishImport takes only its new picture from
    // it.
    pending->goods.push_back(pending->kind->goods[std::size_t(current.row())]);
    pending->goodsOfFile.push_back(0);
    pending->files.append(file);
    pending->commandText = QStringLiteral("品物「%1」の絵の変更").arg(pending->goods.front().name());
    startImport(std::move(pending));
}

void GoodsPage::startImport(std::shared_ptr<PendingImport> pending)
{
    // Pictures that are there already are replaced only when the teacher says so.
    if (pending->replaceIndex < 0) {
        QStringList taken;
        std::vector<std::size_t> takenFiles;
        for (std::size_t f = 0; f < pending->goodsOfFile.size(); ++f) {
            const Goods &goods = pending->goods[pending->goodsOfFile[f]];
            // Each file's goods is checked for a picture file that already exists on disk for the
            // kind.
            Goods probe = goods;
            const QString existing = m_document.pictureFile(*pending->kind, probe);
            if (!existing.isEmpty() && QFileInfo(existing).isFile()) {
                taken.append(goods.name());
                takenFiles.push_back(f);
            }
        }
        if (!taken.isEmpty()) {
            QMessageBox box(QMessageBox::Question, window()->windowTitle(),
                            QStringLiteral("次の品物には絵がもうあります:\n%1\n\n新しい絵で置き換えますか？").arg(taken.join(QStringLiteral("、"))),
                            QMessageBox::NoButton, this);
            QPushButton *replace = box.addButton(QStringLiteral("置き換える(&R)"), QMessageBox::AcceptRole);
            QPushButton *keep = box.addButton(QStringLiteral("今の絵を使う(&K)"), QMessageBox::NoRole);
            box.addButton(QMessageBox::Cancel);
            // Keeping the current picture is the default, so pressing Enter never overwrites a
            // picture.
            box.setDefaultButton(keep);
            box.exec();
            if (box.clickedButton() == keep) {
                // Entries are removed from the back so earlier indexes stay valid: takenFiles [0,
                // 2] removes 2, then 0. The goods themselves stay and keep the picture already on
                // disk.
                for (auto f = takenFiles.rbegin(); f != takenFiles.rend(); ++f) {
                    pending->files.removeAt(qsizetype(*f));
                    pending->goodsOfFile.erase(pending->goodsOfFile.begin() + std::ptrdiff_t(*f));
                }
            } else if (box.clickedButton() != replace) {
                return;
            }
        }
    }
    pending->failed.assign(pending->goods.size(), false);
    // Once m_pending is set, the import buttons turn off and pictureReady results are accepted.
    m_pending = std::move(pending);
    updateActions();
    Q_EMIT importStarted(int(m_pending->files.size()));
    m_import->start(m_pending->files);
}

void GoodsPage::finishImport()
{
    // m_pending is cleared first, so any later result is ignored and updateActions sees the import
    // as over.
    const std::shared_ptr<PendingImport> pending = std::exchange(m_pending, nullptr);
    Q_EMIT importEnded();
    updateActions();
    if (!pending)
        return;
    // The import is complete when failures plus new pictures cover every file. For example, 3
    // files with 1 failure and 2 pictures gives 3 >= 3. A smaller sum means the job stopped early,
    // and nothing is added.
    const bool complete = int(pending->failures.size()) + [&] {
        int made = 0;
        for (const Goods &goods : pending->goods)
            made += goods.newPicture ? 1 : 0;
        return made;
    }() >= int(pending->files.size());
    if (!complete) {
        Q_EMIT status(QStringLiteral("絵の読み込みをやめました。品物は加わっていません。"));
        return;
    }
    // The kind may have been removed while pictures loaded; then the results are dropped without a
    // word.
    if (m_document.indexOf(pending->kind.get()) < 0)
        return;
    if (pending->replaceIndex >= 0) {
        const std::size_t index = std::size_t(pending->replaceIndex);
        // The index is checked again, since goods may have been removed while the picture loaded.
        if (pending->goods.front().newPicture && index < pending->kind->goods.size()) {
            Goods changed = pending->kind->goods[index];
            changed.newPicture = pending->goods.front().newPicture;
            m_undoStack.push(new ChangeGoodsCommand(m_document, pending->kind, index, std::move(changed),
                                                    pending->commandText));
        }
    } else {
        std::vector<Goods> added;
        for (std::size_t i = 0; i < pending->goods.size(); ++i) {
            // Failed goods are dropped only for imports that came from pictures.
            if (!(pending->failed[i] && pending->dropFailed))
                added.push_back(std::move(pending->goods[i]));
        }
        if (!added.empty()) {
            const QModelIndex current = m_goods->currentIndex();
            // New goods go after the current row when the table still shows the import's kind,
            // otherwise at the end of the kind.
            const std::size_t at = pending->kind == m_goodsModel->kind() && current.isValid()
                                       ? std::size_t(current.row()) + 1
                                       : pending->kind->goods.size();
            const std::size_t count = added.size();
            m_undoStack.push(new AddGoodsCommand(m_document, pending->kind, at, std::move(added), pending->commandText));
            Q_EMIT status(QStringLiteral("品物を %1 個加えました。値段を入れてください。").arg(count));
        }
    }
    // Failures are reported after the command is pushed, so the goods that did load are already
    // in.
    if (!pending->failures.isEmpty()) {
        QMessageBox::warning(this, window()->windowTitle(),
                             QStringLiteral("次の絵は使えませんでした:\n%1").arg(pending->failures.join(QLatin1Char('\n'))));
    }
}

void GoodsPage::removeGoods()
{
    const std::shared_ptr<Kind> kind = m_goodsModel->kind();
    if (!kind || !editableKind())
        return;
    std::vector<std::size_t> rows;
    // All selected rows are removed; the current row is used when nothing is selected.
    for (const QModelIndex &index : m_goods->selectionModel()->selectedRows())
        rows.push_back(std::size_t(index.row()));
    if (rows.empty() && m_goods->currentIndex().isValid())
        rows.push_back(std::size_t(m_goods->currentIndex().row()));
    if (!rows.empty())
        m_undoStack.push(new RemoveGoodsCommand(m_document, kind, std::move(rows)));
}

void GoodsPage::moveGoods(int step)
{
    const std::shared_ptr<Kind> kind = m_goodsModel->kind();
    const QModelIndex current = m_goods->currentIndex();
    if (!kind || !current.isValid() || !editableKind())
        return;
    const int to = current.row() + step;
    if (to < 0 || to >= int(kind->goods.size()))
        return;
    m_undoStack.push(new MoveGoodsCommand(m_document, kind, std::size_t(current.row()), std::size_t(to)));
}

void GoodsPage::renewPreview()
{
    const std::shared_ptr<Kind> kind = m_goodsModel->kind();
    m_previewImage = QImage();
    m_previewMessage.clear();
    // With no kind, or a kind with an empty name, the placeholder text is shown.
    if (!kind || kind->name.empty()) {
        showPreviewImage();
        return;
    }
    m_document.ensureLoaded(*kind);
    // A kind not saved as it stands is drawn from a folder made for it.
    QTemporaryDir made;
    // A kind saved as it stands is drawn straight from the document's folder.
    toolkit::BaseFolder base = m_document.base();
    if (!kindIsSaved(m_document, *kind)) {
        const QString failure = made.isValid() ? makePreviewFolder(m_document, *kind, made.path())
                                               : QStringLiteral("見本のためのフォルダーを作れません");
        if (!failure.isEmpty()) {
            m_previewMessage = failure;
            showPreviewImage();
            return;
        }
        // Opening the made folder may throw; any exception becomes a message on the preview.
        try {
            base = toolkit::BaseFolder::open(QFile::encodeName(made.path()).toStdString());
        } catch (...) {
            m_previewMessage = QStringLiteral("見本のためのフォルダーを開けません");
            showPreviewImage();
            return;
        }
    }
    try {
        const toolkit::LayoutDensityScope layoutDensity;
        // The sheet is made from the kind's display name, the chosen count range and the folder
        // picked above.
        sheets::SheetMaker maker(kind->displayName(), m_lower->value(), m_upper->value(), base);
        // A random seed gives a different sheet on each press. copy() gives the stored image
        // pixels of its own, apart from anything the maker holds.
        m_previewImage = maker.sheet(QRandomGenerator::global()->generate()).copy();
    } catch (const sheets::SheetFailure &failure) {
        // A SheetFailure becomes the preview message, with the failing file's name added when it
        // has one.
        m_previewMessage = QStringLiteral("ペルバリンはこのシートを作れません: %1").arg(failure.message());
        if (!failure.file().isEmpty())
            m_previewMessage += QStringLiteral("（%1）").arg(QFileInfo(failure.file()).fileName());
    }
    showPreviewImage();
}

QString GoodsPage::previewMessage() const { return m_previewMessage; }

void GoodsPage::showPreviewImage()
{
    if (m_previewImage.isNull()) {
        m_preview->setPixmap(QPixmap());
        m_preview->setText(m_previewMessage.isEmpty() ? QStringLiteral("「更新」を押すと、この種類のシートの見本が出ます。")
                                                      : m_previewMessage);
        m_preview->setAccessibleDescription(m_preview->text());
        return;
    }
    const qreal ratio = devicePixelRatioF();
    // The image is scaled down to fit the label, never up. A 1000×1400 sheet in a 500×400 label at
    // ratio 2 gets room 1000×800 and scales to about 571×800 device pixels, which shows as about
    // 286×400.
    const QSize room = m_preview->contentsRect().size().boundedTo(m_previewImage.size()) * ratio;
    QPixmap pixmap = QPixmap::fromImage(
        m_previewImage.scaled(room.expandedTo(QSize(1, 1)), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(ratio);
    m_preview->setPixmap(pixmap);
    m_preview->setAccessibleDescription(QStringLiteral("「%1」のシート、品物の数 %2～%3")
                                            .arg(currentKind() ? currentKind()->displayName() : QString())
                                            .arg(m_lower->value())
                                            .arg(m_upper->value()));
}

void GoodsPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only an image needs refitting; a message wraps by itself.
    if (!m_previewImage.isNull())
        showPreviewImage();
}

bool GoodsPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_goods->viewport()) {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto *drag = static_cast<QDropEvent *>(event);
            // A drag is accepted only when it carries URLs and the shown kind can be edited.
            // Otherwise it passes to the default handling.
            if (drag->mimeData()->hasUrls() && editableKind()) {
                drag->acceptProposedAction();
                return true;
            }
        } else if (event->type() == QEvent::Drop) {
            auto *drop = static_cast<QDropEvent *>(event);
            QStringList files;
            // Only local files are taken; other URLs are ignored.
            for (const QUrl &url : drop->mimeData()->urls()) {
                if (url.isLocalFile())
                    files.append(url.toLocalFile());
            }
            if (!files.isEmpty()) {
                drop->acceptProposedAction();
                // addPictures checks editability again and reports why when it cannot add.
                addPictures(files);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace prep
