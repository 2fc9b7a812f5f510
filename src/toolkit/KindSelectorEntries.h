#pragma once

#include <QAbstractListModel>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace toolkit {

// The entries of the kind selector as a one-column list model. Each entry is
// a text (the display and edit roles) and, where it was made from code page
// 932 bytes, those bytes (the user role, as a QByteArray). An entry inserted
// through QComboBox's own functions holds what they set, as Qt's standard
// item model would. Entries are enabled, selectable and editable.
// The texts and the bytes of all entries are kept in one block each (the
// bytes in the text they were read from), so that a list of many thousand
// kinds costs a few allocations, not some per entry.
class KindSelectorEntries : public QAbstractListModel {
public:
    explicit KindSelectorEntries(QObject *parent);

    // Replaces every entry by one per line, in order, each the text of its
    // code page 932 bytes (see fromCp932) keeping the bytes; one reset of the
    // model. The lines are views into the text, which the entries take over as
    // their block of bytes. Raises std::bad_alloc, and then leaves the entries
    // and the text as they were.
    void replace(std::string &&text, const std::vector<std::string_view> &lines);
    // The bytes the entry in the row was made from or was given; none
    // (std::nullopt) for an entry without bytes or a row out of range.
    // Raises only std::bad_alloc.
    std::optional<std::string> bytes(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

private:
    // Where an entry's text lies in m_text and its bytes in m_bytes.
    struct Entry {
        qsizetype textStart = 0;
        qsizetype textLength = 0;
        std::size_t bytesStart = 0;
        std::size_t bytesLength = 0;
        bool hasText = false;
        bool hasBytes = false;
    };
    bool holds(const QModelIndex &index) const;
    // Writes the blocks afresh with the entries' own parts only, once more
    // than half of either is text or bytes no entry uses any more; where
    // memory runs out it leaves them. Raises nothing.
    void dropUnusedParts();
    // Writes the blocks afresh. Raises std::bad_alloc, and then leaves the
    // entries as they were.
    void writeBlocksAfresh();

    std::vector<Entry> m_entries;
    QString m_text;
    std::string m_bytes;
    // The characters and bytes of the blocks that entries use.
    std::size_t m_textInUse = 0;
    std::size_t m_bytesInUse = 0;
};

} // namespace toolkit
