#include "catalogue/CatalogueLoad.h"

#include "catalogue/LineSplit.h"
#include "catalogue/TextBlock.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace catalogue {

namespace {

constexpr std::size_t FirstCapacity = 64 * 1024;
// Bytes asked of the source at a time, so that the lines are split while
// their bytes are still in the processor's cache.
constexpr std::size_t ReadBytes = 128 * 1024;
constexpr char EndOfData = 0x1A;
constexpr char CarriageReturn = 0x0D;
constexpr char LineFeed = 0x0A;

// Takes the text, where to search from, where the line being searched starts
// and the number of bytes read; gives the place of the first carriage return
// from there on, or the number when there is none, and sets doubled when two
// double quotes side by side come before it. Lines are short: 16 bytes at a
// time in place, rather than a call per line.
[[gnu::always_inline]] inline std::size_t findCarriageReturn(const char *text, std::size_t from,
                                                            std::size_t lineStart, std::size_t size,
                                                            bool &doubled)
{
    bool quoteBefore = from > lineStart && text[from - 1] == '"';
#if defined(__SSE2__)
    for (; from + 16 <= size; from += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + from));
        const unsigned found = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(CarriageReturn))));
        const unsigned quotes = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"'))));
        // Bit i: quotes at i and i + 1; and a quote at 0 after one at -1.
        const unsigned pairs = quotes & (quotes >> 1);
        const bool pairAcross = quoteBefore && (quotes & 1u) != 0;
        if (found != 0) {
            const unsigned at = unsigned(__builtin_ctz(found));
            const unsigned pairsBefore = at >= 2 ? pairs & ((1u << (at - 1)) - 1) : 0u;
            if (pairsBefore != 0 || (pairAcross && at > 0))
                doubled = true;
            return from + at;
        }
        if (pairs != 0 || pairAcross)
            doubled = true;
        quoteBefore = (quotes & 0x8000u) != 0;
    }
#endif
    for (; from < size; ++from) {
        if (text[from] == CarriageReturn)
            return from;
        const bool quote = text[from] == '"';
        if (quote && quoteBefore)
            doubled = true;
        quoteBefore = quote;
    }
    return size;
}

// Splits the lines of the block's bytes as they arrive and writes them into
// the table, row after row.
class LineWriter {
public:
    LineWriter(CatalogueTable &table, CatalogueTable::Loading &loading)
        : m_table(table), m_loading(loading)
    {
    }

    // Takes the number of bytes read so far and whether they are all there
    // are; writes every line whose end is known: one ended by a carriage
    // return with a byte after it, and at the end of the data the last one.
    void writeLines(std::size_t size, bool atEnd)
    {
        char *const text = m_loading.block().data();
        while (true) {
            while (m_pos < size && static_cast<unsigned char>(text[m_pos]) <= 0x20)
                ++m_pos;
            if (m_pos == size)
                break;
            const std::size_t start = m_pos;
            // A search left at the end of the bytes read goes on where it was.
            if (m_searchFrom <= start) {
                m_searchFrom = start;
                m_doubled = false;
            }
            const std::size_t cr = findCarriageReturn(text, m_searchFrom, start, size, m_doubled);
            // Before the end of the data a line needs its carriage return and
            // the byte after it, which may be its line feed.
            if (!atEnd && cr + 1 >= size) {
                m_searchFrom = cr;
                break;
            }
            m_pos = cr < size ? cr + 1 : size;
            if (m_pos < size && text[m_pos] == LineFeed)
                ++m_pos;
            writeLine(text, start, cr, size);
        }
        // The counts are set once for the lines written here.
        m_loading.widenTo(m_widest);
        if (m_row > 0)
            m_table.setRowCount(m_row);
    }

    // The first byte not yet written or passed over.
    std::size_t position() const { return m_pos; }

private:
    // Takes also the number of bytes read, which the split may read past
    // the line's end.
    void writeLine(char *text, std::size_t start, std::size_t end, std::size_t size)
    {
        // A line without doubled quotes is split only when its cells are read.
        if (!m_doubled && m_loading.writeLine(m_row, start, end - start)) {
            ++m_row;
            return;
        }
        splitLineInPlace(text + start, end - start, size - start, m_fields);
        const std::size_t count = std::min<std::size_t>(m_fields.size(), std::numeric_limits<int>::max());
        m_widest = std::max(m_widest, int(count));
        m_loading.writeRow(m_row, start, std::span<const FieldSpan>(m_fields.data(), count));
        ++m_row;
    }

    CatalogueTable &m_table;
    CatalogueTable::Loading &m_loading;
    std::vector<FieldSpan> m_fields;
    std::size_t m_pos = 0;
    std::size_t m_searchFrom = 0;
    // Whether the line being searched has two double quotes side by side so far.
    bool m_doubled = false;
    int m_row = 0;
    int m_widest = 0;
};

} // namespace

void loadCatalogueLines(common::ByteSource &source, CatalogueTable &table)
{
    TextBlock first;
    const std::size_t told = source.sizeHint();
    first.setCapacity(told > 0 && told < std::numeric_limits<std::size_t>::max() ? told + 1 : FirstCapacity);
    CatalogueTable::Loading loading(table, std::move(first));
    TextBlock &block = loading.block();
    LineWriter writer(table, loading);
    std::size_t size = 0;
    while (true) {
        if (size == block.capacity())
            block.setCapacity(size + std::max(size, FirstCapacity));
        std::size_t count;
        try {
            count = source.read(block.data() + size, std::min(ReadBytes, block.capacity() - size));
        } catch (...) {
            // The lines whose end was read are written; the one being read is not.
            block.setSize(writer.position());
            loading.finish();
            throw;
        }
        if (count == 0)
            break;
        if (const void *end = std::memchr(block.data() + size, EndOfData, count)) {
            size = std::size_t(static_cast<const char *>(end) - block.data());
            break;
        }
        size += count;
        writer.writeLines(size, false);
    }
    block.setSize(size);
    writer.writeLines(size, true);
    loading.finish();
}

} // namespace catalogue
