#include "catalogue/CatalogueLoad.h"

#include "catalogue/LineSplit.h"
#include "catalogue/TextBlock.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <tuple>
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

// The bytes of 64 in a row that matter for finding lines, one bit each.
struct BlockMasks {
    std::uint64_t returns = 0; // carriage returns
    std::uint64_t text = 0;    // bytes above 0x20, which start a line
    std::uint64_t quotes = 0;  // double quotes
};

// Takes 64 bytes; gives their masks.
BlockMasks classify(const char *bytes)
{
    BlockMasks masks;
#if defined(__SSE2__)
    for (int part = 0; part < 4; ++part) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + 16 * part));
        const int shift = 16 * part;
        masks.returns |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(b, _mm_set1_epi8(CarriageReturn)))))
            << shift;
        masks.quotes |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(b, _mm_set1_epi8('"'))))) << shift;
        // Above 0x20: the byte is its own maximum with 0x21.
        masks.text |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(b, _mm_set1_epi8(0x21)), b))))
            << shift;
    }
#else
    for (int i = 0; i < 64; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        masks.returns |= std::uint64_t(b == CarriageReturn) << i;
        masks.quotes |= std::uint64_t(b == '"') << i;
        masks.text |= std::uint64_t(b > 0x20) << i;
    }
#endif
    return masks;
}

// Takes the source, the block and the number of bytes in it, below its
// capacity; reads the next bytes into the block after them, as many as fit
// up to ReadBytes. Gives the number of bytes in the block and whether the
// data ended there: at the end of the source, or at a 0x1A, where the bytes
// then stop. Raises what the source raises.
std::pair<std::size_t, bool> readMore(common::ByteSource &source, TextBlock &block, std::size_t size)
{
    const std::size_t count = source.read(block.data() + size, std::min(ReadBytes, block.capacity() - size));
    if (count == 0)
        return {size, true};
    if (const void *end = std::memchr(block.data() + size, EndOfData, count))
        return {std::size_t(static_cast<const char *>(end) - block.data()), true};
    return {size + count, false};
}

// The bits below place p (0..64).
std::uint64_t below(unsigned p) { return p >= 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << p) - 1; }

// Splits the lines of the block's bytes as they arrive and writes them into
// the table, row after row. The bytes are looked at 64 at a time: a line
// starts at the first byte above 0x20 after the previous line and runs up to
// its carriage return; the bytes between lines, a line feed among them, are
// passed over.
class LineWriter {
public:
    LineWriter(CatalogueTable &table, CatalogueTable::Loading &loading)
        : m_table(table), m_loading(loading)
    {
    }

    // What writeLines takes to follow the bytes read.
    enum class Reach {
        // More bytes: the lines of the whole blocks with a byte after them
        // are written, the rest once more bytes are there.
        MoreToCome,
        // A read failed: the lines whose carriage return and the byte after
        // it were read are written.
        ReadFailed,
        // The bytes are all there are: the last line ends with them.
        AllRead,
    };

    // Takes the number of bytes read so far and what follows them; writes
    // the lines that reach allows and sets the counts.
    void writeLines(std::size_t size, Reach reach)
    {
        const char *const text = m_loading.block().data();
        // A block is looked at once a byte after it is there too, so that a
        // carriage return in it has the byte after it.
        for (; m_scan + 64 < size; m_scan += 64)
            writeBlock(classify(text + m_scan), size);
        if (reach != Reach::MoreToCome && m_scan < size) {
            // The last bytes, made up to a block with 0x00, which starts no line.
            char last[64] = {};
            std::memcpy(last, text + m_scan, size - m_scan);
            BlockMasks masks = classify(last);
            if (reach == Reach::ReadFailed)
                masks.returns &= below(unsigned(size - 1 - m_scan));
            writeBlock(masks, size);
            m_scan = size;
        }
        if (reach == Reach::AllRead && m_inLine) {
            m_inLine = false;
            writeLine(m_lineStart, size, size);
        }
        // The counts are set once for the lines written here.
        m_loading.widenTo(m_widest);
        if (m_row > 0)
            m_table.setRowCount(m_row);
    }

    // Takes the number of bytes read before a read failed; writes the lines
    // whose end was read (the one being read is not) and ends the load.
    void endAtFailure(std::size_t size)
    {
        writeLines(size, Reach::ReadFailed);
        m_loading.block().setSize(position());
        m_loading.finish();
    }

    // Takes the number of bytes of the whole data; writes every line and
    // ends the load.
    void endAtAllRead(std::size_t size)
    {
        m_loading.block().setSize(size);
        writeLines(size, Reach::AllRead);
        m_loading.finish();
    }

private:
    // The first byte not yet written or passed over.
    std::size_t position() const { return m_inLine ? m_lineStart : m_passed; }

    // Takes the masks of the block at m_scan and the number of bytes read;
    // writes the lines that end in it.
    void writeBlock(BlockMasks masks, std::size_t size)
    {
        unsigned cursor = 0;
        // Bit j: double quotes at j and j - 1, the last byte of the block before counting.
        const std::uint64_t pairs = masks.quotes & ((masks.quotes << 1) | m_quoteBefore);
        m_quoteBefore = masks.quotes >> 63;
        while (true) {
            unsigned from = 0; // the first place where a pair lies within the line
            if (!m_inLine) {
                const std::uint64_t starts = masks.text & ~below(cursor);
                if (starts == 0) {
                    m_passed = std::min(m_scan + 64, size);
                    return;
                }
                cursor = unsigned(__builtin_ctzll(starts));
                m_lineStart = m_scan + cursor;
                m_inLine = true;
                m_doubled = false;
                from = cursor + 1;
            }
            const std::uint64_t ends = masks.returns & ~below(cursor);
            if (ends == 0) {
                m_doubled = m_doubled || (pairs & ~below(from)) != 0;
                return;
            }
            const unsigned end = unsigned(__builtin_ctzll(ends));
            m_doubled = m_doubled || (pairs & ~below(from) & below(end)) != 0;
            m_inLine = false;
            cursor = end + 1;
            m_passed = m_scan + cursor;
            writeLine(m_lineStart, m_scan + end, size);
        }
    }

    // Takes where the line starts and ends and the number of bytes read,
    // which the split may read past the line's end.
    void writeLine(std::size_t start, std::size_t end, std::size_t size)
    {
        // A line without doubled quotes is split only when its cells are read.
        if (!m_doubled && m_loading.writeLine(m_row, start, end - start)) {
            ++m_row;
            return;
        }
        char *const text = m_loading.block().data();
        splitLineInPlace(text + start, end - start, size - start, m_fields);
        const std::size_t count = std::min<std::size_t>(m_fields.size(), std::numeric_limits<int>::max());
        m_widest = std::max(m_widest, int(count));
        m_loading.writeRow(m_row, start, std::span<const FieldSpan>(m_fields.data(), count));
        ++m_row;
    }

    CatalogueTable &m_table;
    CatalogueTable::Loading &m_loading;
    std::vector<FieldSpan> m_fields;
    // Where the next block to look at starts.
    std::size_t m_scan = 0;
    // The end of the bytes passed over between lines.
    std::size_t m_passed = 0;
    // The line being read: whether there is one, its start, and whether it
    // has two double quotes side by side so far.
    bool m_inLine = false;
    std::size_t m_lineStart = 0;
    bool m_doubled = false;
    // Whether the last byte of the block before is a double quote.
    std::uint64_t m_quoteBefore = 0;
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
        bool ended = false;
        try {
            std::tie(size, ended) = readMore(source, block, size);
        } catch (...) {
            writer.endAtFailure(size);
            throw;
        }
        if (ended)
            break;
        writer.writeLines(size, LineWriter::Reach::MoreToCome);
    }
    writer.endAtAllRead(size);
}

} // namespace catalogue
