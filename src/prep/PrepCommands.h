#pragma once

// The edits of a data folder being prepared, as undoable commands: each
// does its edit when pushed on an undo stack, and shows what it changed.

#include "prep/PrepDocument.h"

#include <QUndoCommand>

#include <memory>
#include <vector>

namespace prep {

// Adds a kind at index.
class AddKindCommand : public QUndoCommand {
public:
    AddKindCommand(PrepDocument &document, std::size_t index, std::shared_ptr<Kind> kind);
    void redo() override;
    void undo() override;

private:
    PrepDocument &m_document;
    std::size_t m_index;
    std::shared_ptr<Kind> m_kind;
};

// Removes the kind at index; its files go to the trash at the save.
class RemoveKindCommand : public QUndoCommand {
public:
    RemoveKindCommand(PrepDocument &document, std::size_t index);
    void redo() override;
    void undo() override;

private:
    PrepDocument &m_document;
    std::size_t m_index;
    std::shared_ptr<Kind> m_kind;
};

// Moves the kind at from to to.
class MoveKindCommand : public QUndoCommand {
public:
    MoveKindCommand(PrepDocument &document, std::size_t from, std::size_t to);
    void redo() override;
    void undo() override;

private:
    PrepDocument &m_document;
    std::size_t m_from;
    std::size_t m_to;
};

// Gives a kind another name (code page 932).
class RenameKindCommand : public QUndoCommand {
public:
    RenameKindCommand(PrepDocument &document, std::shared_ptr<Kind> kind, std::string name);
    void redo() override;
    void undo() override;

private:
    PrepDocument &m_document;
    std::shared_ptr<Kind> m_kind;
    std::string m_name;
    std::string m_previous;
};

// Adds goods at index, in order.
class AddGoodsCommand : public QUndoCommand {
public:
    AddGoodsCommand(PrepDocument &document, std::shared_ptr<Kind> kind, std::size_t index, std::vector<Goods> goods,
                    const QString &text);
    void redo() override;
    void undo() override;

private:
    PrepDocument &m_document;
    std::shared_ptr<Kind> m_kind;
    std::size_t m_index;
    std::vector<Goods> m_goods;
};

// Removes the goods at the indexes.
class RemoveGoodsCommand : public QUndoCommand {
public:
    RemoveGoodsCommand(PrepDocument &document, std::shared_ptr<Kind> kind, std::vector<std::size_t> indexes);
    void redo() override;
    void undo() override;

private:
    PrepDocument &m_document;
    std::shared_ptr<Kind> m_kind;
    std::vector<std::size_t> m_indexes; // ascending
    std::vector<Goods> m_goods;
};

// Moves the goods at from to to.
class MoveGoodsCommand : public QUndoCommand {
public:
    MoveGoodsCommand(PrepDocument &document, std::shared_ptr<Kind> kind, std::size_t from, std::size_t to);
    void redo() override;
    void undo() override;

private:
    PrepDocument &m_document;
    std::shared_ptr<Kind> m_kind;
    std::size_t m_from;
    std::size_t m_to;
};

// Changes the goods at index: name, price or picture.
class ChangeGoodsCommand : public QUndoCommand {
public:
    ChangeGoodsCommand(PrepDocument &document, std::shared_ptr<Kind> kind, std::size_t index, Goods changed,
                       const QString &text);
    void redo() override;
    void undo() override;

private:
    PrepDocument &m_document;
    std::shared_ptr<Kind> m_kind;
    std::size_t m_index;
    Goods m_changed;
    Goods m_previous;
};

} // namespace prep
