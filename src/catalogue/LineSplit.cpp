#include "catalogue/LineSplit.h"

#include "common/Cp932Text.h"

#include <cstring>

namespace catalogue {

namespace {

class LineScanner {
public:
    LineScanner(char *line, std::size_t length)
        : m_text(line)
    {
        const void *zero = std::memchr(line, '\0', length);
        m_size = zero ? std::size_t(static_cast<const char *>(zero) - line) : length;
    }

    bool ended() const { return m_pos >= m_size; }
    unsigned char current() const { return static_cast<unsigned char>(m_text[m_pos]); }

    // Length of the character at the scan position: 2 for a lead byte with
    // a byte after it, else 1.
    std::size_t characterLength() const
    {
        return common::isLeadByte(current()) && m_pos + 1 < m_size ? 2 : 1;
    }

    void passBlanks()
    {
        while (!ended() && common::isBlank(current()))
            ++m_pos;
    }

    // After a field: blanks, then at most one comma with the blanks after it.
    void passSeparator()
    {
        passBlanks();
        if (!ended() && current() == ',') {
            ++m_pos;
            passBlanks();
        }
    }

    FieldSpan unquotedField()
    {
        const std::size_t start = m_pos;
        while (!ended() && !common::isBlank(current()) && current() != ',')
            m_pos += characterLength();
        return {start, m_pos - start};
    }

    // The scan position is on the opening double quote. Each doubled quote
    // becomes one: the text after it moves down over the second quote.
    FieldSpan quotedField()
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
        while (!ended()) {
            if (current() != '"') {
                m_pos += characterLength();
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
        takeRun(m_size);
        // No closing quote: the last byte is lost.
        return {start, end > start ? end - 1 - start : 0};
    }

private:
    char *m_text;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

} // namespace

void splitLineInPlace(char *line, std::size_t length, std::vector<FieldSpan> &fields)
{
    fields.clear();
    LineScanner scanner(line, length);
    scanner.passBlanks();
    while (!scanner.ended()) {
        if (scanner.current() == '"')
            fields.push_back(scanner.quotedField());
        else
            fields.push_back(scanner.unquotedField());
        scanner.passSeparator();
    }
}

void splitLine(std::string_view line, std::vector<std::string> &fields)
{
    std::string text(line);
    std::vector<FieldSpan> spans;
    splitLineInPlace(text.data(), text.size(), spans);
    fields.clear();
    fields.reserve(spans.size());
    for (const FieldSpan &span : spans)
        fields.emplace_back(text, span.start, span.length);
}

} // namespace catalogue
