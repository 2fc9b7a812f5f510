#include "catalogue/LineSplit.h"

#include "common/Cp932Text.h"

#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace catalogue {

namespace {

// The bytes that can end an unquoted field (0x00, the blanks and ',') and a
// quoted one (0x00 and '"'). All lie below 0x40, so none is ever the trail
// byte of a well-formed double-byte character: such a byte belongs to the
// character before it only when that is a lone lead byte.
constexpr std::array<bool, 256> stopsUnquoted = [] {
    std::array<bool, 256> stops{};
    for (int b = 0; b < 256; ++b)
        stops[std::size_t(b)] = b <= 0x20 || b == ',';
    return stops;
}();
constexpr std::array<bool, 256> stopsQuoted = [] {
    std::array<bool, 256> stops{};
    for (int b = 0; b < 256; ++b)
        stops[std::size_t(b)] = b == 0x00 || b == '"';
    return stops;
}();

bool isLead(char byte) { return common::isLeadByte(static_cast<unsigned char>(byte)); }

bool isBlank(char byte) { return common::isBlank(static_cast<unsigned char>(byte)); }

// Scans a line up to its end or its first 0x00 byte, which, once met,
// becomes the end. Rather than stepping character by character, a field's
// scan searches 16 bytes at a time for the next byte that may end it and
// tells from the lead bytes before it whether it is a character's trail.
class LineScanner {
public:
    LineScanner(char *line, std::size_t length, std::size_t readable)
        : m_text(line), m_size(length), m_readable(readable)
    {
    }

    // Gives true when the scan position is on a byte before the end other
    // than 0x00; a 0x00 there becomes the end.
    bool atText()
    {
        if (m_pos >= m_size)
            return false;
        if (m_text[m_pos] != '\0')
            return true;
        m_size = m_pos;
        return false;
    }

    bool atQuote() const { return m_text[m_pos] == '"'; }

    void passBlanks()
    {
        while (m_pos < m_size && isBlank(m_text[m_pos]))
            ++m_pos;
    }

    // After a field: blanks, then at most one comma with the blanks after it.
    void passSeparator()
    {
        passBlanks();
        if (m_pos < m_size && m_text[m_pos] == ',') {
            ++m_pos;
            passBlanks();
        }
    }

    FieldSpan unquotedField()
    {
        const std::size_t start = m_pos;
        m_pos = findUnquotedStop(start, start);
        if (m_pos < m_size)
            endsScan(m_pos);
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
        std::size_t at = m_pos;
        while (true) {
            at = findQuotedStop(at, at);
            if (at >= m_size || endsScan(at))
                break;
            takeRun(at + 1); // up to and with the quote
            if (at + 1 < m_size && m_text[at + 1] == '"') {
                at += 2;
                runStart = at;
                continue;
            }
            m_pos = at + 1;
            return {start, end - 1 - start}; // without the closing quote
        }
        m_pos = at;
        takeRun(m_pos);
        // No closing quote: the last byte is lost.
        return {start, end > start ? end - 1 - start : 0};
    }

private:
    // Takes the place of a byte before the end; gives true, making it the
    // end, when it is 0x00.
    bool endsScan(std::size_t at)
    {
        if (m_text[at] != '\0')
            return false;
        m_size = at;
        return true;
    }

    // Takes where a character starts and the place of a lead-class byte
    // run's end after it; gives where the run starts, no earlier than the
    // character start.
    std::size_t leadRunStart(std::size_t boundary, std::size_t at) const
    {
        while (at > boundary && isLead(m_text[at - 1]))
            --at;
        return at;
    }

    // Takes a place to search from and where a character starts, at or
    // before it; gives the place of the first byte the table marks that is
    // 0x00 or no lead byte's trail, or the end when there is none. The bytes
    // the table marks lie below 0x40 and so are never the trail byte of a
    // well-formed character: one is a trail only when the lead-class bytes
    // right before it (back to a byte of another class, or to the character
    // start) are odd in number, since after any other byte a character
    // starts. A lead byte before 0x00 is a character of its own.
    template <typename Match>
    std::size_t findStop(std::size_t at, std::size_t boundary, const std::array<bool, 256> &stops,
                         Match match) const
    {
#if defined(__SSE2__)
        for (; at < m_size && at + 16 <= m_readable; at += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(m_text + at));
            unsigned marked = unsigned(_mm_movemask_epi8(match(bytes)));
            if (marked == 0)
                continue;
            // 0x81..0x9F and 0xE0..0xFC, as offsets that do not wrap.
            const __m128i fromLow = _mm_sub_epi8(bytes, _mm_set1_epi8(char(0x81)));
            const __m128i fromHigh = _mm_sub_epi8(bytes, _mm_set1_epi8(char(0xE0)));
            const __m128i leads = _mm_or_si128(
                _mm_cmpeq_epi8(_mm_min_epu8(fromLow, _mm_set1_epi8(0x1E)), fromLow),
                _mm_cmpeq_epi8(_mm_min_epu8(fromHigh, _mm_set1_epi8(0x1C)), fromHigh));
            const unsigned leadBits = unsigned(_mm_movemask_epi8(leads));
            for (; marked != 0; marked &= marked - 1) {
                const unsigned bit = unsigned(__builtin_ctz(marked));
                const std::size_t found = at + bit;
                if (found >= m_size)
                    return m_size;
                if (m_text[found] == '\0')
                    return found;
                const unsigned others = ~leadBits & ((1u << bit) - 1);
                std::size_t runStart = others != 0 ? at + unsigned(31 - __builtin_clz(others)) + 1 : at;
                if (runStart < boundary)
                    runStart = boundary;
                else if (runStart == at)
                    runStart = leadRunStart(boundary, at);
                if (((found - runStart) & 1) == 0)
                    return found;
                boundary = found + 1;
            }
        }
#else
        (void)match;
#endif
        for (; at < m_size; ++at) {
            if (!stops[static_cast<unsigned char>(m_text[at])])
                continue;
            if (m_text[at] == '\0' || ((at - leadRunStart(boundary, at)) & 1) == 0)
                return at;
            boundary = at + 1;
        }
        return m_size;
    }

    std::size_t findUnquotedStop(std::size_t at, std::size_t boundary) const
    {
#if defined(__SSE2__)
        return findStop(at, boundary, stopsUnquoted, [](__m128i bytes) {
            const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(0x20)), bytes);
            return _mm_or_si128(low, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(',')));
        });
#else
        return findStop(at, boundary, stopsUnquoted, 0);
#endif
    }

    std::size_t findQuotedStop(std::size_t at, std::size_t boundary) const
    {
#if defined(__SSE2__)
        return findStop(at, boundary, stopsQuoted, [](__m128i bytes) {
            return _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_setzero_si128()),
                                _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')));
        });
#else
        return findStop(at, boundary, stopsQuoted, 0);
#endif
    }

    char *m_text;
    std::size_t m_size;
    std::size_t m_readable;
    std::size_t m_pos = 0;
};

// Takes a scanner at the line's start and a function taking each field's
// span in order and giving whether to go on.
template <typename Take>
void scanFields(LineScanner &scanner, Take take)
{
    scanner.passBlanks();
    while (scanner.atText()) {
        if (!take(scanner.atQuote() ? scanner.quotedField() : scanner.unquotedField()))
            return;
        scanner.passSeparator();
    }
}

// As scanFields, for a line with no two double quotes side by side. Only a
// doubled quote is ever rewritten, so the scan leaves the line's bytes as
// they are.
template <typename Take>
void scanUndoubledLine(std::string_view line, Take take)
{
    LineScanner scanner(const_cast<char *>(line.data()), line.size(), line.size());
    scanFields(scanner, take);
}

} // namespace

std::string_view undoubledLineField(std::string_view line, std::size_t k)
{
    std::string_view field;
    std::size_t index = 0;
    scanUndoubledLine(line, [&](FieldSpan span) {
        if (index++ < k)
            return true;
        field = line.substr(span.start, span.length);
        return false;
    });
    return field;
}

std::size_t undoubledLineFieldCount(std::string_view line)
{
    std::size_t count = 0;
    scanUndoubledLine(line, [&](FieldSpan) {
        ++count;
        return true;
    });
    return count;
}

std::size_t undoubledLineFields(std::string_view line, std::span<std::string_view> fields)
{
    std::size_t count = 0;
    if (fields.empty())
        return 0;
    scanUndoubledLine(line, [&](FieldSpan span) {
        fields[count++] = line.substr(span.start, span.length);
        return count < fields.size();
    });
    return count;
}

bool showsAtMostFields(std::string_view line, std::size_t count, std::size_t readable)
{
    std::size_t separators = 0;
    std::size_t at = 0;
#if defined(__SSE2__)
    for (; at < line.size() && at + 16 <= readable; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(line.data() + at));
        const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(0x20)), bytes);
        const __m128i marks = _mm_or_si128(
            low, _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(',')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"'))));
        unsigned bits = unsigned(_mm_movemask_epi8(marks));
        // Only the line's own bytes count.
        if (line.size() - at < 16)
            bits &= (1u << (line.size() - at)) - 1;
        for (; bits != 0; bits &= bits - 1)
            if (++separators >= count)
                return false;
    }
#endif
    for (; at < line.size(); ++at) {
        const auto b = static_cast<unsigned char>(line[at]);
        if ((b <= 0x20 || b == ',' || b == '"') && ++separators >= count)
            return false;
    }
    return count > 0;
}

void splitLineInPlace(char *line, std::size_t length, std::size_t readable, std::vector<FieldSpan> &fields)
{
    fields.clear();
    LineScanner scanner(line, length, readable);
    scanFields(scanner, [&](FieldSpan span) {
        fields.push_back(span);
        return true;
    });
}

void splitLineInPlace(char *line, std::size_t length, std::vector<FieldSpan> &fields)
{
    splitLineInPlace(line, length, length, fields);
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
