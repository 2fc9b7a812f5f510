#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace catalogue {

// One cell of the catalogue table in 8 bytes: no text, a piece of one of the
// table's two text blocks (slot 0 or 1, an offset below 4 GiB and a length
// below 1 GiB), a whole line of one of them not yet split into its fields
// (a length below 512 MiB), or a string of its own on the heap. A copy of a
// cell with a string of its own has a copy of that string; a piece or a line
// is copied as it is.
class TableCell {
public:
    TableCell() = default;

    // Gives true when a piece of this offset and length can be held.
    static bool holdsPiece(std::size_t offset, std::size_t length)
    {
        return offset <= MaxOffset && length <= MaxLength;
    }
    // Takes a slot and an offset and length that holdsPiece accepts.
    static TableCell piece(unsigned slot, std::size_t offset, std::size_t length)
    {
        TableCell cell;
        cell.m_bits = PieceBit | (std::uint64_t(slot & 1) << 1) | (std::uint64_t(length) << 2)
            | (std::uint64_t(offset) << 32);
        return cell;
    }
    // Gives true when a line of this offset and length can be held.
    static bool holdsLine(std::size_t offset, std::size_t length)
    {
        return offset <= MaxOffset && length <= MaxLineLength;
    }
    // Takes a slot and an offset and length that holdsLine accepts.
    static TableCell line(unsigned slot, std::size_t offset, std::size_t length)
    {
        TableCell cell;
        cell.m_bits = LineBit | (std::uint64_t(slot & 1) << 2) | (std::uint64_t(length) << 3)
            | (std::uint64_t(offset) << 32);
        return cell;
    }
    // Takes a text; gives a cell holding a copy of it, or no text for an
    // empty one. Raises std::bad_alloc.
    static TableCell ownText(std::string text)
    {
        TableCell cell;
        if (!text.empty())
            cell.m_bits = reinterpret_cast<std::uintptr_t>(new std::string(std::move(text)));
        return cell;
    }

    TableCell(const TableCell &other)
        : m_bits(other.ownsText() ? ownText(other.ownedText()).release() : other.m_bits)
    {
    }
    TableCell(TableCell &&other) noexcept : m_bits(std::exchange(other.m_bits, 0)) {}
    TableCell &operator=(TableCell other) noexcept
    {
        std::swap(m_bits, other.m_bits);
        return *this;
    }
    ~TableCell()
    {
        if (ownsText())
            delete &ownedText();
    }

    bool isEmpty() const { return m_bits == 0; }
    bool isPiece() const { return (m_bits & PieceBit) != 0; }
    bool isLine() const { return (m_bits & (PieceBit | LineBit)) == LineBit; }
    bool ownsText() const { return m_bits != 0 && !isPiece() && !isLine(); }

    // Only for a piece or a line.
    unsigned slot() const { return unsigned(m_bits >> (isPiece() ? 1 : 2)) & 1; }
    std::size_t offset() const { return std::size_t(m_bits >> 32); }
    std::size_t length() const
    {
        return isPiece() ? std::size_t(m_bits >> 2) & MaxLength : std::size_t(m_bits >> 3) & MaxLineLength;
    }

    // Only for a cell with a string of its own.
    const std::string &ownedText() const { return *reinterpret_cast<const std::string *>(std::uintptr_t(m_bits)); }

private:
    static constexpr std::uint64_t PieceBit = 1;
    static constexpr std::uint64_t LineBit = 2;
    static constexpr std::size_t MaxOffset = 0xFFFFFFFFu;
    static constexpr std::size_t MaxLength = 0x3FFFFFFFu;
    static constexpr std::size_t MaxLineLength = 0x1FFFFFFFu;

    std::uint64_t release() { return std::exchange(m_bits, 0); }

    // 0: no text. Bit 0 set: a piece, bit 1 its slot, bits 2..31 its length,
    // bits 32..63 its offset. Bit 0 clear and bit 1 set: a line, bit 2 its
    // slot, bits 3..31 its length, bits 32..63 its offset. Else the address
    // of the cell's own string, which is aligned to 8.
    std::uint64_t m_bits = 0;
};

} // namespace catalogue
