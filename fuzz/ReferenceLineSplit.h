#pragma once

// The line splitter as it first stood: it classifies every byte through a
// table and steps double-byte characters one at a time. The fuzz target
// holds the program's splitter to exactly its fields.

#include "common/Cp932Text.h"
#include "catalogue/LineSplit.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <vector>

namespace reference {

namespace detail {

// What a byte is to the scan, looked up once per byte.
enum ByteClass : unsigned char { Plain, Lead, Blank, Comma, Quote, End };

constexpr std::array<unsigned char, 256> byteClasses = [] {
    std::array<unsigned char, 256> classes{};
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        classes[std::size_t(b)] = byte == 0x00            ? End
            : common::isBlank(byte)                        ? Blank
            : byte == ','                                  ? Comma
            : byte == '"'                                  ? Quote
            : common::isLeadByte(byte)                     ? Lead
                                                           : Plain;
    }
    return classes;
}();

// Scans a line up to its end or its first 0x00 byte, which, once met,
// becomes the end.
class LineScanner {
public:
    LineScanner(char *line, std::size_t length)
        : m_text(line), m_size(length)
    {
    }

    // The class of the byte at the scan position; End at the end.
    unsigned char current()
    {
        if (m_pos >= m_size)
            return End;
        const unsigned char c = byteClasses[static_cast<unsigned char>(m_text[m_pos])];
        if (c == End)
            m_size = m_pos;
        return c;
    }

    // Steps over the character at the scan position, which is not the end:
    // 2 bytes for a lead byte with a byte other than 0x00 after it, else 1.
    void stepCharacter(unsigned char c)
    {
        m_pos += c == Lead && m_pos + 1 < m_size && m_text[m_pos + 1] != '\0' ? 2 : 1;
    }

    bool ended() { return current() == End; }

    void passBlanks()
    {
        while (current() == Blank)
            ++m_pos;
    }

    // After a field: blanks, then at most one comma with the blanks after it.
    void passSeparator()
    {
        passBlanks();
        if (current() == Comma) {
            ++m_pos;
            passBlanks();
        }
    }

    catalogue::FieldSpan unquotedField()
    {
        const std::size_t start = m_pos;
        for (unsigned char c = current(); c == Plain || c == Lead || c == Quote; c = current())
            stepCharacter(c);
        return {start, m_pos - start};
    }

    // The scan position is on the opening double quote. Each doubled quote
    // becomes one: the text after it moves down over the second quote.
    catalogue::FieldSpan quotedField()
    {
        ++m_pos;
        const std::size_t start = m_pos;
        std::size_t end = m_pos; // the end of the field's text written so far
        std::size_t runStart = m_pos;
        const auto takeRun = [&](std::size_t runEnd) {
            if (end != runStart)
                std::memmove(m_text + end, m_text + runStart, runEnd - runStart);
            end += runEnd - runStart;
        };
        for (unsigned char c = current(); c != End; c = current()) {
            if (c != Quote) {
                stepCharacter(c);
                continue;
            }
            takeRun(m_pos + 1); // up to and with the quote
            if (m_pos + 1 < m_size && m_text[m_pos + 1] == '"') {
                m_pos += 2;
                runStart = m_pos;
                continue;
            }
            ++m_pos;
            return {start, end - 1 - start}; // without the closing quote
        }
        takeRun(m_pos);
        // No closing quote: the last byte is lost.
        return {start, end > start ? end - 1 - start : 0};
    }

private:
    char *m_text;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

} // namespace detail

using namespace detail;

// Takes a line's bytes, which it may rewrite, their number and the list to
// fill; gives what catalogue::splitLineInPlace gives.
inline void splitLineInPlace(char *line, std::size_t length, std::vector<catalogue::FieldSpan> &fields)
{
    fields.clear();
    LineScanner scanner(line, length);
    scanner.passBlanks();
    for (unsigned char c = scanner.current(); c != End; c = scanner.current()) {
        fields.push_back(c == Quote ? scanner.quotedField() : scanner.unquotedField());
        scanner.passSeparator();
    }
}

} // namespace reference
