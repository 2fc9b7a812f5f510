#pragma once

// The views' models of a data folder being prepared: its kinds, and the
// goods of one kind with their pictures, names and prices.

#include "prep/PrepDocument.h"

#include <QAbstractListModel>
#include <QAbstractTableModel>
#include <QHash>
#include <QPixmap>
#include <QUndoStack>

namespace prep {

// Why a price will not add up on the answer keys (Japanese); empty for 1 to
// 9 digits, ASCII or full-width.
QString priceWarning(const QString &price);

// The kinds in the kinds file's order; a kind shows whether it has a
// catalogue and whether its name can be used.
class KindListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit KindListModel(PrepDocument &document, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    // What the kind's line shows besides its name ("品物表がありません"),
    // empty when nothing.
    QString remark(const Kind &kind) const;

private:
    PrepDocument &m_document;
};

// The goods of one kind: picture, name and price. Editing a name or a price
// pushes a command on the undo stack.
class GoodsTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { PictureColumn, NameColumn, PriceColumn, ColumnCount };
    // The side of the thumbnails, in pixels.
    static constexpr int ThumbnailSide = 48;

    GoodsTableModel(PrepDocument &document, QUndoStack &undoStack, QObject *parent = nullptr);
    void setKind(std::shared_ptr<Kind> kind);
    const std::shared_ptr<Kind> &kind() const { return m_kind; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    // What is wrong with the goods of a row, one line each (Japanese).
    QStringList problems(int row) const;

Q_SIGNALS:
    // An edit was refused, with the reason.
    void refused(const QString &reason);

private:
    void reset();
    QPixmap thumbnail(const Goods &goods) const;

    PrepDocument &m_document;
    QUndoStack &m_undoStack;
    std::shared_ptr<Kind> m_kind;
    mutable QHash<QString, QPixmap> m_thumbnails;
    int m_shownRows = 0;
};

} // namespace prep
