/*
 * Provides the list and table models that show a data folder's kinds and one kind's goods, and
 * turns table edits into undo commands. Both models keep a reference to the PrepDocument and
 * refresh from its signals. KindListModel resets on kindsChanged and repaints one row on
 * goodsChanged. GoodsTableModel follows goodsChanged for its own kind and drops that kind when a
 * document is opened. Names and prices are held as CP932 bytes in a goods' fields, so typed text
 * must survive a round trip through CP932 before it is accepted. Thumbnails are cached by picture
 * key and the cache is cleared whenever the rows are refreshed.
 */
#include "prep/GoodsModels.h"

#include "common/PriceValue.h"
#include "prep/NameRules.h"
#include "prep/PrepCommands.h"
#include "toolkit/Cp932.h"

#include <QApplication>
#include <QColor>
#include <QPainter>
#include <QStyle>

namespace prep {

namespace {

// True only when converting to CP932 and back gives the same text. A character outside the code
// page comes back changed, so the test fails for it.
bool fitsCodePage932(const QString &text) { return toolkit::fromCp932(toolkit::toCp932(text)) == text; }

} // namespace

QString priceWarning(const QString &price)
{
    // The code page test comes first because the price is judged on its CP932 bytes. The
    // empty-price message is reached only when priceValue refuses the empty bytes.
    if (!fitsCodePage932(price))
        return QStringLiteral("シフト JIS（コードページ 932）にない文字があります");
    if (common::priceValue(toolkit::toCp932(price)))
        return QString();
    if (price.isEmpty())
        return QStringLiteral("値段が空です。シートには「円」だけが出て、答えの用紙の合計は「?」になります");
    return QStringLiteral("1～9 けたの数ではないので、シートにはそのまま出ますが、答えの用紙の合計は「?」になります");
}

KindListModel::KindListModel(PrepDocument &document, QObject *parent) : QAbstractListModel(parent), m_document(document)
{
    // The model resets instead of inserting or moving rows, because kindsChanged carries no detail
    // of what changed.
    connect(&document, &PrepDocument::kindsChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(&document, &PrepDocument::goodsChanged, this, [this](const Kind *kind) {
        // indexOf gives -1 for a kind no longer in the document, so such a signal is ignored.
        const int row = m_document.indexOf(kind);
        if (row >= 0)
            Q_EMIT dataChanged(index(row), index(row));
    });
}

int KindListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_document.kinds().size());
}

QString KindListModel::remark(const Kind &kind) const
{
    // The first check that applies wins, in this order: empty line, unusable name, duplicate, load
    // failure, no catalogue, new kind. A duplicate name is therefore reported before a catalogue
    // that failed to load.
    if (kind.name.empty())
        return QStringLiteral("空の行");
    if (const std::optional<NameFault> fault = kindNameFault(kind.name))
        return QStringLiteral("使えない名前: %1").arg(nameFaultText(*fault, Language::Japanese));
    int same = 0;
    for (const auto &other : m_document.kinds())
        same += other->name == kind.name ? 1 : 0;
    if (same > 1)
        return QStringLiteral("同じ種類がほかにもあります");
    // remark is const but must load the catalogue to tell whether one exists. The document holds
    // its kinds as non-const Kind objects, and the const_cast lets ensureLoaded fill one in.
    Kind &loaded = const_cast<Kind &>(kind);
    m_document.ensureLoaded(loaded);
    if (!kind.loadFailure.isEmpty())
        return kind.loadFailure;
    // Goods added but not yet saved count as a catalogue. Only a kind with neither a file nor
    // goods is reported as lacking one.
    if (!kind.catalogueOnDisk && kind.goods.empty())
        return QStringLiteral("品物表がありません");
    // An empty diskName marks a kind that has no files on disk under any name.
    if (kind.diskName.empty())
        return QStringLiteral("新しい種類");
    return QString();
}

QVariant KindListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_document.kinds().size()))
        return QVariant();
    const Kind &kind = *m_document.kinds()[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole: {
        const QString note = remark(kind);
        // For example, a kind どうぶつ with no catalogue shows as "どうぶつ（品物表がありません）".
        return note.isEmpty() ? kind.displayName() : QStringLiteral("%1（%2）").arg(kind.displayName(), note);
    }
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
        return remark(kind);
    case Qt::ForegroundRole:
        // Gray only when a remark exists and the kind already has a name on disk. New kinds keep
        // the default colour even though their remark is "新しい種類".
        return remark(kind).isEmpty() || kind.diskName.empty() ? QVariant() : QVariant(QColor(Qt::darkGray));
    default:
        return QVariant();
    }
}

GoodsTableModel::GoodsTableModel(PrepDocument &document, QUndoStack &undoStack, QObject *parent)
    : QAbstractTableModel(parent), m_document(document), m_undoStack(undoStack)
{
    connect(&document, &PrepDocument::goodsChanged, this, [this](const Kind *kind) {
        // Only changes to the kind this table shows matter here.
        if (kind != m_kind.get())
            return;
        // Goods changed in place keep the rows, and an editor open on them.
        if (m_shownRows == int(m_kind->goods.size())) {
            m_thumbnails.clear();
            Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
        } else {
            reset();
        }
    });
    // A newly opened document holds other Kind objects, so the old kind is released.
    connect(&document, &PrepDocument::opened, this, [this] { setKind(nullptr); });
}

void GoodsTableModel::setKind(std::shared_ptr<Kind> kind)
{
    // The kind is loaded before it is stored, so rowCount and data see its goods at once.
    if (kind)
        m_document.ensureLoaded(*kind);
    m_kind = std::move(kind);
    reset();
}

void GoodsTableModel::reset()
{
    beginResetModel();
    m_thumbnails.clear();
    // Records the row count the view was last reset to, which the goodsChanged handler compares
    // against.
    m_shownRows = m_kind ? int(m_kind->goods.size()) : 0;
    endResetModel();
}

int GoodsTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_kind ? 0 : int(m_kind->goods.size());
}

int GoodsTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant GoodsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case PictureColumn: return QStringLiteral("絵");
    case NameColumn: return QStringLiteral("名前");
    case PriceColumn: return QStringLiteral("値段");
    default: return QVariant();
    }
}

Qt::ItemFlags GoodsTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Pictures are changed through the page's buttons, never typed into a cell. A kind whose
    // catalogue failed to load stays read-only.
    if (index.isValid() && index.column() != PictureColumn && m_kind && m_kind->loadFailure.isEmpty())
        flags |= Qt::ItemIsEditable;
    return flags;
}

QPixmap GoodsTableModel::thumbnail(const Goods &goods) const
{
    // A picture not yet saved is keyed by its image's address, so goods sharing one new image
    // share one thumbnail. A saved picture is keyed by its file path. The "new:" prefix keeps the
    // two kinds of key apart.
    const QString key = goods.newPicture ? QStringLiteral("new:%1").arg(quintptr(goods.newPicture.get()))
                                         : m_document.pictureFile(*m_kind, goods);
    if (auto found = m_thumbnails.constFind(key); found != m_thumbnails.constEnd())
        return *found;
    const QImage image = m_document.picture(*m_kind, goods);
    QPixmap pixmap;
    // A null image is cached as an empty pixmap too, so a missing picture is not looked up again
    // until the cache is cleared.
    if (!image.isNull())
        pixmap = QPixmap::fromImage(
            image.scaled(ThumbnailSide, ThumbnailSide, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_thumbnails.insert(key, pixmap);
    return pixmap;
}

QStringList GoodsTableModel::problems(int row) const
{
    QStringList list;
    // No kind or an out-of-range row gives an empty list, which the page shows as no text.
    if (!m_kind || row < 0 || row >= int(m_kind->goods.size()))
        return list;
    const Goods &goods = m_kind->goods[std::size_t(row)];
    const QString name = m_document.goodsNameProblem(*m_kind, std::size_t(row));
    if (!name.isEmpty())
        list.append(QStringLiteral("名前: %1").arg(name));
    const QString price = priceWarning(goods.price());
    if (!price.isEmpty())
        list.append(QStringLiteral("値段: %1").arg(price));
    QString picture;
    // picture receives the reason for a null image. An empty reason alongside a null image means
    // the goods simply has no picture.
    if (m_document.picture(*m_kind, goods, &picture).isNull())
        list.append(QStringLiteral("絵: %1").arg(picture.isEmpty() ? QStringLiteral("絵がありません") : picture));
    return list;
}

QVariant GoodsTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_kind || index.row() >= int(m_kind->goods.size()))
        return QVariant();
    const Goods &goods = m_kind->goods[std::size_t(index.row())];
    switch (index.column()) {
    case PictureColumn:
        if (role == Qt::DecorationRole)
            return thumbnail(goods);
        if (role == Qt::AccessibleTextRole || role == Qt::ToolTipRole) {
            QString failure;
            const QImage image = m_document.picture(*m_kind, goods, &failure);
            return image.isNull() ? (failure.isEmpty() ? QStringLiteral("絵がありません") : failure)
                                  : QStringLiteral("絵 %1×%2").arg(image.width()).arg(image.height());
        }
        if (role == Qt::SizeHintRole)
            return QSize(ThumbnailSide + 8, ThumbnailSide + 4);
        return QVariant();
    case NameColumn: {
        // The name problem is worked out once per call and then serves several roles.
        const QString problem = m_document.goodsNameProblem(*m_kind, std::size_t(index.row()));
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return goods.name();
        if (role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole)
            return problem;
        if (role == Qt::ForegroundRole && !problem.isEmpty())
            return QColor(Qt::red);
        if (role == Qt::DecorationRole && !problem.isEmpty())
            return QApplication::style()->standardIcon(QStyle::SP_MessageBoxCritical);
        return QVariant();
    }
    case PriceColumn: {
        const QString warning = priceWarning(goods.price());
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return goods.price();
        if (role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole)
            return warning;
        if (role == Qt::ForegroundRole && !warning.isEmpty())
            return QColor(0xB0, 0x60, 0x00);
        if (role == Qt::DecorationRole && !warning.isEmpty())
            return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
        return QVariant();
    }
    default:
        return QVariant();
    }
}

bool GoodsTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !m_kind || index.column() == PictureColumn)
        return false;
    const QString text = value.toString();
    const std::size_t row = std::size_t(index.row());
    // A copy is edited and handed to the command, so the change and its undo both go through the
    // stack. The kind's goods are not touched here.
    Goods changed = m_kind->goods[row];
    // Text outside CP932 is never stored: the reason goes out through refused, and the view keeps
    // the old value.
    if (!fitsCodePage932(text)) {
        Q_EMIT refused(QStringLiteral("「%1」にはシフト JIS（コードページ 932）にない文字があるので、使えません").arg(text));
        return false;
    }
    // In a catalogue line, field 0 is the name and field 1 the price.
    const int column = index.column() == NameColumn ? 0 : 1;
    // A line read with only a name has one field. It gets an empty price field so that either
    // column can be set.
    if (changed.fields.size() < 2)
        changed.fields.resize(2);
    // Equal bytes push nothing, so closing an editor without a change leaves no undo step.
    if (changed.fields[std::size_t(column)] == toolkit::toCp932(text))
        return false;
    changed.fields[std::size_t(column)] = toolkit::toCp932(text);
    // A price field left empty at the end of a line is written as nothing.
    if (changed.fields.size() == 2 && changed.fields[1].empty() && !changed.loadedFields.empty()
        && changed.loadedFields.size() == 1)
        changed.fields.resize(1);
    // The text uses the name from before the edit, so renaming A to B reads as the change of A's
    // name.
    const QString what = column == 0 ? QStringLiteral("品物「%1」の名前の変更").arg(m_kind->goods[row].name())
                                     : QStringLiteral("品物「%1」の値段の変更").arg(m_kind->goods[row].name());
    m_undoStack.push(new ChangeGoodsCommand(m_document, m_kind, row, std::move(changed), what));
    return true;
}

} // namespace prep
