/*
 * Keeps the kind selector's entries as a list model whose texts share one QString and whose bytes
 * share one std::string, each entry holding only offsets and lengths into them. replace builds a
 * whole new set in one model reset, and setData appends a new text or byte string at the end of
 * its block and points the entry there. Both setData and removeRows leave parts that no entry uses
 * any more, counted by m_textInUse and m_bytesInUse, and dropUnusedParts then compacts the blocks
 * through writeBlocksAfresh once either is mostly unused.
 */
#include "toolkit/KindSelectorEntries.h"

#include "toolkit/Cp932.h"

namespace toolkit {

namespace {
// Below this many characters or bytes the blocks are never written afresh.
constexpr std::size_t SmallBlock = 4096;
} // namespace

KindSelectorEntries::KindSelectorEntries(QObject *parent) : QAbstractListModel(parent) {}

void KindSelectorEntries::replace(std::string &&text, const std::vector<std::string_view> &lines)
{
    std::size_t total = 0;
    for (const std::string_view line : lines)
        total += line.size();
    // No byte gives more than one character: the texts fit in as many.
    QString texts(qsizetype(total), Qt::Uninitialized);
    // With zero bytes in all, no pointer into the empty string is taken; every line is then empty.
    char16_t *const out = total ? reinterpret_cast<char16_t *>(texts.data()) : nullptr;
    std::vector<Entry> entries(lines.size());
    qsizetype written = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        Entry &entry = entries[i];
        entry.textStart = written;
        entry.textLength = qsizetype(fromCp932Into(lines[i], out + written));
        written += entry.textLength;
        // Offsets are kept, not pointers, because moving the text into m_bytes below may change
        // where its bytes lie. Every line must be a view into text.
        entry.bytesStart = std::size_t(lines[i].data() - text.data());
        entry.bytesLength = lines[i].size();
        entry.hasText = true;
        entry.hasBytes = true;
    }
    // A double-byte character gives one char16_t for two bytes, so a line of 4 bytes holding two
    // such characters leaves 2 of its 4 reserved slots unused here.
    texts.truncate(written);

    // Everything that can allocate is done before the reset begins, so a std::bad_alloc leaves the
    // model untouched; the swaps and the move that follow do not throw.
    beginResetModel();
    m_entries.swap(entries);
    m_text.swap(texts);
    m_bytes = std::move(text);
    m_textInUse = std::size_t(written);
    m_bytesInUse = total;
    endResetModel();
}

std::optional<std::string> KindSelectorEntries::bytes(int row) const
{
    if (row < 0 || std::size_t(row) >= m_entries.size() || !m_entries[std::size_t(row)].hasBytes)
        return std::nullopt;
    const Entry &entry = m_entries[std::size_t(row)];
    return m_bytes.substr(entry.bytesStart, entry.bytesLength);
}

bool KindSelectorEntries::holds(const QModelIndex &index) const
{
    // Only top-level indexes of this model's one column with a row in range are accepted, so data,
    // setData and flags never read past m_entries.
    return index.isValid() && index.model() == this && index.column() == 0 && !index.parent().isValid()
           && std::size_t(index.row()) < m_entries.size();
}

int KindSelectorEntries::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant KindSelectorEntries::data(const QModelIndex &index, int role) const
{
    if (!holds(index))
        return {};
    const Entry &entry = m_entries[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return entry.hasText ? QVariant(m_text.sliced(entry.textStart, entry.textLength)) : QVariant();
    case Qt::UserRole:
        return entry.hasBytes ? QVariant(QByteArray(m_bytes.data() + entry.bytesStart,
                                                    qsizetype(entry.bytesLength)))
                              : QVariant();
    default:
        return {};
    }
}

bool KindSelectorEntries::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!holds(index))
        return false;
    Entry &entry = m_entries[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        const QString text = value.toString();
        m_text.append(text);
        // The entry's old text stays in the block as waste. For a 5-character text replaced by a
        // 3-character one, the block grows by 3 and the in-use count drops by 2.
        m_textInUse -= std::size_t(entry.textLength);
        entry.textStart = m_text.size() - text.size();
        entry.textLength = text.size();
        // An invalid QVariant stores an empty text and marks the entry as having none, so data
        // gives an invalid QVariant for it.
        entry.hasText = value.isValid();
        m_textInUse += std::size_t(entry.textLength);
        break;
    }
    case Qt::UserRole: {
        const QByteArray bytes = value.toByteArray();
        m_bytes.append(bytes.constData(), std::size_t(bytes.size()));
        m_bytesInUse -= entry.bytesLength;
        entry.bytesStart = m_bytes.size() - std::size_t(bytes.size());
        entry.bytesLength = std::size_t(bytes.size());
        entry.hasBytes = value.isValid();
        m_bytesInUse += entry.bytesLength;
        break;
    }
    default:
        return false;
    }
    // Compaction may move every entry's start, so it runs only after this entry points at its new
    // part.
    dropUnusedParts();
    Q_EMIT dataChanged(index, index, {role});
    return true;
}

Qt::ItemFlags KindSelectorEntries::flags(const QModelIndex &index) const
{
    if (!holds(index))
        return QAbstractListModel::flags(index);
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsDragEnabled
           | Qt::ItemIsDropEnabled;
}

bool KindSelectorEntries::insertRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || std::size_t(row) > m_entries.size() || count < 1)
        return false;
    // Reserved first: the insertion itself then allocates nothing.
    m_entries.reserve(m_entries.size() + std::size_t(count));
    beginInsertRows(parent, row, row + count - 1);
    // New entries have no text or bytes and zero lengths, so the in-use counts stay right.
    m_entries.insert(m_entries.begin() + row, std::size_t(count), Entry{});
    endInsertRows();
    return true;
}

bool KindSelectorEntries::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || count < 1 || std::size_t(row) + std::size_t(count) > m_entries.size())
        return false;
    beginRemoveRows(parent, row, row + count - 1);
    const auto first = m_entries.begin() + row;
    for (auto entry = first; entry != first + count; ++entry) {
        // The removed entries' parts remain in the blocks until compaction drops them.
        m_textInUse -= std::size_t(entry->textLength);
        m_bytesInUse -= entry->bytesLength;
    }
    m_entries.erase(first, first + count);
    endRemoveRows();
    dropUnusedParts();
    return true;
}

void KindSelectorEntries::dropUnusedParts()
{
    const auto wasteful = [](std::size_t size, std::size_t inUse) {
        // A text block of 10000 characters with 4000 in use is compacted (10000 > 8000), while one
        // of 4000 is never compacted, whatever it uses.
        return size > SmallBlock && size > 2 * inUse;
    };
    if (!wasteful(std::size_t(m_text.size()), m_textInUse) && !wasteful(m_bytes.size(), m_bytesInUse))
        return;
    try {
        writeBlocksAfresh();
    } catch (const std::bad_alloc &) {
        // The blocks as they are still hold every entry.
    }
}

void KindSelectorEntries::writeBlocksAfresh()
{
    QString text;
    text.reserve(qsizetype(m_textInUse));
    std::string bytes;
    bytes.reserve(m_bytesInUse);
    // A copy is rewritten so that a std::bad_alloc in an append leaves m_entries pointing into the
    // old blocks.
    std::vector<Entry> entries = m_entries;
    for (Entry &entry : entries) {
        text.append(QStringView(m_text).sliced(entry.textStart, entry.textLength));
        entry.textStart = text.size() - entry.textLength;
        bytes.append(m_bytes, entry.bytesStart, entry.bytesLength);
        entry.bytesStart = bytes.size() - entry.bytesLength;
    }
    m_entries.swap(entries);
    m_text.swap(text);
    m_bytes.swap(bytes);
}

} // namespace toolkit
