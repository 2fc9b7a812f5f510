#include "catalogue/CatalogueLoad.h"

#include "catalogue/LineSplit.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

namespace catalogue {

namespace {

constexpr std::size_t ChunkBytes = 64 * 1024;
constexpr char EndOfData = 0x1A;
constexpr char CarriageReturn = 0x0D;
constexpr char LineFeed = 0x0A;

// The catalogue's bytes up to the end of the source or the first 0x1A,
// read chunk by chunk as they are needed.
class CatalogueReader {
public:
    explicit CatalogueReader(common::ByteSource &source)
        : m_source(source), m_buffer(std::make_unique<char[]>(ChunkBytes))
    {
    }

    // Gives true when no byte is left; reads the next chunk when the
    // current one is used up.
    bool atEnd()
    {
        if (m_pos < m_length)
            return false;
        if (m_ended)
            return true;
        m_pos = 0;
        m_length = m_source.read(m_buffer.get(), ChunkBytes);
        if (m_length == 0) {
            m_ended = true;
            return true;
        }
        if (const void *stop = std::memchr(m_buffer.get(), EndOfData, m_length)) {
            m_length = static_cast<std::size_t>(static_cast<const char *>(stop) - m_buffer.get());
            m_ended = true;
        }
        return m_pos >= m_length;
    }

    // Only after atEnd() gave false.
    unsigned char current() const { return static_cast<unsigned char>(m_buffer[m_pos]); }
    void advance() { ++m_pos; }

    // Gives true at the end of data, else leaves the position on the next
    // byte above 0x20.
    bool passLeadingBytes()
    {
        while (!atEnd()) {
            if (current() > 0x20)
                return false;
            advance();
        }
        return true;
    }

    // Replaces line with the bytes up to, not including, the next carriage
    // return or the end of data, and consumes the line end.
    void readLine(std::string &line)
    {
        line.clear();
        while (!atEnd()) {
            const char *from = m_buffer.get() + m_pos;
            const std::size_t available = m_length - m_pos;
            const void *cr = std::memchr(from, CarriageReturn, available);
            const std::size_t taken = cr ? static_cast<std::size_t>(static_cast<const char *>(cr) - from) : available;
            line.append(from, taken);
            m_pos += taken;
            if (cr) {
                advance();
                if (!atEnd() && current() == LineFeed)
                    advance();
                return;
            }
        }
    }

private:
    common::ByteSource &m_source;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_pos = 0;
    std::size_t m_length = 0;
    bool m_ended = false;
};

} // namespace

void loadCatalogueLines(common::ByteSource &source, CatalogueTable &table, std::vector<std::string> &fields)
{
    CatalogueReader reader(source);
    std::string line;
    for (int row = 0; !reader.passLeadingBytes(); ++row) {
        reader.readLine(line);
        splitLine(line, fields);
        const int fieldCount = static_cast<int>(std::min<std::size_t>(fields.size(), std::numeric_limits<int>::max()));
        if (fieldCount > table.ColCount())
            table.setColCount(fieldCount);
        table.setRowCount(row + 1);
        for (int k = 0; k < fieldCount; ++k)
            table.setCell(k, row, std::move(fields[static_cast<std::size_t>(k)]));
    }
}

} // namespace catalogue
