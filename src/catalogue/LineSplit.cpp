#include "catalogue/LineSplit.h"

#include "common/Cp932Text.h"

namespace catalogue {

namespace {

class LineScanner {
public:
    explicit LineScanner(std::string_view line)
        : m_text(line.substr(0, line.find('\0')))
    {
    }

    bool ended() const { return m_pos >= m_text.size(); }
    unsigned char current() const { return static_cast<unsigned char>(m_text[m_pos]); }

    // Length of the character at the scan position: 2 for a lead byte with
    // a byte after it, else 1.
    std::size_t characterLength() const
    {
        return common::isLeadByte(current()) && m_pos + 1 < m_text.size() ? 2 : 1;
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

    std::string unquotedField()
    {
        const std::size_t start = m_pos;
        while (!ended() && !common::isBlank(current()) && current() != ',')
            m_pos += characterLength();
        return std::string(m_text.substr(start, m_pos - start));
    }

    // The scan position is on the opening double quote.
    std::string quotedField()
    {
        std::string field;
        ++m_pos;
        std::size_t runStart = m_pos;
        while (!ended()) {
            if (current() != '"') {
                m_pos += characterLength();
                continue;
            }
            field.append(m_text.substr(runStart, m_pos + 1 - runStart)); // up to and with the quote
            if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '"') {
                m_pos += 2;
                runStart = m_pos;
                continue;
            }
            field.pop_back(); // the closing quote
            ++m_pos;
            return field;
        }
        field.append(m_text.substr(runStart));
        if (!field.empty())
            field.pop_back(); // no closing quote: the last byte is lost
        return field;
    }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

} // namespace

void splitLine(std::string_view line, std::vector<std::string> &fields)
{
    fields.clear();
    LineScanner scanner(line);
    scanner.passBlanks();
    while (!scanner.ended()) {
        if (scanner.current() == '"')
            fields.push_back(scanner.quotedField());
        else
            fields.push_back(scanner.unquotedField());
        scanner.passSeparator();
    }
}

} // namespace catalogue
