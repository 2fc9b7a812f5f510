/*
 * Each edit of a PrepDocument is wrapped here as a QUndoCommand whose redo calls one of the
 * document's edit methods and whose undo calls its inverse; both then call requestShow so the view
 * moves to the kind and goods the step touched. Commands hold the Kind by shared_ptr, so a kind
 * stays alive and editable while it is out of the document's list. Indexes given to a constructor
 * must be valid for the document as it is when the command is made, and each undo assumes the
 * document is back in the state its redo left, which the undo stack's strict order provides.
 */
#include "prep/PrepCommands.h"

#include <algorithm>

namespace prep {

// The undo text is built from the kind's name at construction, so a later rename does not change
// it.
AddKindCommand::AddKindCommand(PrepDocument &document, std::size_t index, std::shared_ptr<Kind> kind)
    : QUndoCommand(QStringLiteral("種類「%1」の追加").arg(kind->displayName())), m_document(document),
      m_index(index), m_kind(std::move(kind))
{
}

void AddKindCommand::redo()
{
    m_document.insertKind(m_index, m_kind);
    m_document.requestShow(m_kind.get(), -1);
}

void AddKindCommand::undo()
{
    // filesToTrash is false because the kind being taken back is the one this command added, so it
    // is not queued for the trash at the save.
    m_document.takeKind(m_index, false);
    const auto &kinds = m_document.kinds();
    // Shows the kind that now sits at the old position, or the last one if the removed kind was at
    // the end: with three kinds and m_index 2, kind 1 is shown; nothing is shown when the list is
    // empty.
    m_document.requestShow(kinds.empty() ? nullptr : kinds[std::min(m_index, kinds.size() - 1)].get(), -1);
}

// Reads the kind before anything is removed, so index must be valid against the current list.
RemoveKindCommand::RemoveKindCommand(PrepDocument &document, std::size_t index)
    : m_document(document), m_index(index), m_kind(document.kinds()[index])
{
    setText(QStringLiteral("種類「%1」の削除").arg(m_kind->displayName()));
}

void RemoveKindCommand::redo()
{
    // Uses the default filesToTrash, queuing the kind's files for the trash; undo's insertKind
    // takes it off that queue again.
    m_document.takeKind(m_index);
    const auto &kinds = m_document.kinds();
    m_document.requestShow(kinds.empty() ? nullptr : kinds[std::min(m_index, kinds.size() - 1)].get(), -1);
}

void RemoveKindCommand::undo()
{
    m_document.insertKind(m_index, m_kind);
    m_document.requestShow(m_kind.get(), -1);
}

MoveKindCommand::MoveKindCommand(PrepDocument &document, std::size_t from, std::size_t to)
    : m_document(document), m_from(from), m_to(to)
{
    setText(QStringLiteral("種類「%1」の移動").arg(document.kinds()[from]->displayName()));
}

void MoveKindCommand::redo()
{
    m_document.moveKind(m_from, m_to);
    // moveKind's destination is the final position, so the moved kind is found at m_to.
    m_document.requestShow(m_document.kinds()[m_to].get(), -1);
}

void MoveKindCommand::undo()
{
    // Swapping from and to restores the order, because moveKind erases before it inserts.
    m_document.moveKind(m_to, m_from);
    m_document.requestShow(m_document.kinds()[m_from].get(), -1);
}

RenameKindCommand::RenameKindCommand(PrepDocument &document, std::shared_ptr<Kind> kind, std::string name)
    : m_document(document), m_kind(std::move(kind)), m_name(std::move(name)), m_previous(m_kind->name)
{
    setText(QStringLiteral("種類「%1」の名前の変更").arg(m_kind->displayName()));
}

void RenameKindCommand::redo()
{
    m_document.renameKind(*m_kind, m_name);
    m_document.requestShow(m_kind.get(), -1);
}

void RenameKindCommand::undo()
{
    m_document.renameKind(*m_kind, m_previous);
    m_document.requestShow(m_kind.get(), -1);
}

AddGoodsCommand::AddGoodsCommand(PrepDocument &document, std::shared_ptr<Kind> kind, std::size_t index,
                                 std::vector<Goods> goods, const QString &text)
    : QUndoCommand(text), m_document(document), m_kind(std::move(kind)), m_index(index), m_goods(std::move(goods))
{
}

void AddGoodsCommand::redo()
{
    // Inserting at m_index + i keeps the given order: three goods at index 2 land at 2, 3 and 4.
    for (std::size_t i = 0; i < m_goods.size(); ++i)
        m_document.insertGoods(*m_kind, m_index + i, m_goods[i]);
    m_document.requestShow(m_kind.get(), int(m_index));
}

void AddGoodsCommand::undo()
{
    // Each takeGoods at m_index shifts the next added item down into that slot, so taking there
    // m_goods.size() times removes exactly the added block.
    for (std::size_t i = 0; i < m_goods.size(); ++i)
        m_document.takeGoods(*m_kind, m_index);
    // Shows the goods now at m_index, or the last goods if the block was at the end, or none when
    // the kind is empty.
    m_document.requestShow(m_kind.get(), m_kind->goods.empty() ? -1 : int(std::min(m_index, m_kind->goods.size() - 1)));
}

RemoveGoodsCommand::RemoveGoodsCommand(PrepDocument &document, std::shared_ptr<Kind> kind,
                                       std::vector<std::size_t> indexes)
    : m_document(document), m_kind(std::move(kind)), m_indexes(std::move(indexes))
{
    // Sorting and dropping duplicates lets redo remove from the highest index down without
    // shifting the indexes still to come; for example {4, 1, 4} becomes {1, 4}.
    std::sort(m_indexes.begin(), m_indexes.end());
    m_indexes.erase(std::unique(m_indexes.begin(), m_indexes.end()), m_indexes.end());
    setText(m_indexes.size() == 1
                ? QStringLiteral("品物「%1」の削除").arg(m_kind->goods[m_indexes.front()].name())
                : QStringLiteral("品物 %1 個の削除").arg(m_indexes.size()));
}

void RemoveGoodsCommand::redo()
{
    m_goods.clear();
    // Removing in descending order and inserting each taken item at the front leaves m_goods in
    // ascending index order, matching m_indexes.
    for (auto index = m_indexes.rbegin(); index != m_indexes.rend(); ++index)
        m_goods.insert(m_goods.begin(), m_document.takeGoods(*m_kind, *index));
    const std::size_t first = m_indexes.front();
    m_document.requestShow(m_kind.get(), m_kind->goods.empty() ? -1 : int(std::min(first, m_kind->goods.size() - 1)));
}

void RemoveGoodsCommand::undo()
{
    // Reinserting in ascending order makes each index refer to its final position, since every
    // earlier insertion lands at a lower index.
    for (std::size_t i = 0; i < m_indexes.size(); ++i)
        m_document.insertGoods(*m_kind, m_indexes[i], m_goods[i]);
    // The goods are dropped after undo; the next redo takes them again from the document.
    m_goods.clear();
    m_document.requestShow(m_kind.get(), int(m_indexes.front()));
}

MoveGoodsCommand::MoveGoodsCommand(PrepDocument &document, std::shared_ptr<Kind> kind, std::size_t from,
                                   std::size_t to)
    : m_document(document), m_kind(std::move(kind)), m_from(from), m_to(to)
{
    setText(QStringLiteral("品物「%1」の移動").arg(m_kind->goods[from].name()));
}

void MoveGoodsCommand::redo()
{
    m_document.moveGoods(*m_kind, m_from, m_to);
    m_document.requestShow(m_kind.get(), int(m_to));
}

void MoveGoodsCommand::undo()
{
    m_document.moveGoods(*m_kind, m_to, m_from);
    m_document.requestShow(m_kind.get(), int(m_from));
}

ChangeGoodsCommand::ChangeGoodsCommand(PrepDocument &document, std::shared_ptr<Kind> kind, std::size_t index,
                                       Goods changed, const QString &text)
    : QUndoCommand(text), m_document(document), m_kind(std::move(kind)), m_index(index),
      m_changed(std::move(changed)), m_previous(m_kind->goods[index])
{
}

void ChangeGoodsCommand::redo()
{
    m_document.replaceGoods(*m_kind, m_index, m_changed);
    m_document.requestShow(m_kind.get(), int(m_index));
}

void ChangeGoodsCommand::undo()
{
    m_document.replaceGoods(*m_kind, m_index, m_previous);
    m_document.requestShow(m_kind.get(), int(m_index));
}

} // namespace prep
