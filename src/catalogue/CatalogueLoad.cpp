#include "catalogue/CatalogueLoad.h"

#include "catalogue/LineSplit.h"
#include "catalogue/TextBlock.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <span>
#include <utility>
#include <vector>

namespace catalogue {

namespace {

constexpr std::size_t FirstCapacity = 64 * 1024;
constexpr char EndOfData = 0x1A;
constexpr char CarriageReturn = 0x0D;
constexpr char LineFeed = 0x0A;

// Reads the source into a block up to its end or its first 0x1A. When a read
// raises, gives the block cut after the last carriage return that has a byte
// read after it, and the failure.
TextBlock readCatalogue(common::ByteSource &source, std::exception_ptr &failure)
{
    TextBlock block;
    const std::size_t told = source.sizeHint();
    block.setCapacity(told > 0 && told < std::numeric_limits<std::size_t>::max() ? told + 1 : FirstCapacity);
    std::size_t size = 0;
    while (true) {
        if (size == block.capacity())
            block.setCapacity(size + std::max(size, FirstCapacity));
        std::size_t count;
        try {
            count = source.read(block.data() + size, block.capacity() - size);
        } catch (...) {
            failure = std::current_exception();
            std::size_t cut = 0;
            if (size >= 2)
                for (std::size_t pos = size - 1; pos-- > 0;)
                    if (block.data()[pos] == CarriageReturn) {
                        cut = pos + 1;
                        break;
                    }
            block.setSize(cut);
            return block;
        }
        if (count == 0)
            break;
        if (const void *end = std::memchr(block.data() + size, EndOfData, count)) {
            size = std::size_t(static_cast<const char *>(end) - block.data());
            break;
        }
        size += count;
    }
    block.setSize(size);
    return block;
}

} // namespace

void loadCatalogueLines(common::ByteSource &source, CatalogueTable &table)
{
    std::exception_ptr failure;
    TextBlock block = readCatalogue(source, failure);
    const std::size_t size = block.size();
    CatalogueTable::Loading loading(table, std::move(block));
    char *const text = loading.text();
    std::vector<FieldSpan> fields;
    std::vector<CatalogueTable::Piece> pieces;
    std::size_t pos = 0;
    for (int row = 0;; ++row) {
        while (pos < size && static_cast<unsigned char>(text[pos]) <= 0x20)
            ++pos;
        if (pos == size)
            break;
        const std::size_t start = pos;
        const void *cr = std::memchr(text + start, CarriageReturn, size - start);
        const std::size_t end = cr ? std::size_t(static_cast<const char *>(cr) - text) : size;
        pos = cr ? end + 1 : size;
        if (pos < size && text[pos] == LineFeed)
            ++pos;
        splitLineInPlace(text + start, end - start, fields);
        const int fieldCount = static_cast<int>(std::min<std::size_t>(fields.size(), std::numeric_limits<int>::max()));
        pieces.clear();
        for (int k = 0; k < fieldCount; ++k)
            pieces.push_back({start + fields[std::size_t(k)].start, fields[std::size_t(k)].length});
        if (fieldCount > table.ColCount())
            table.setColCount(fieldCount);
        table.setRowCount(row + 1);
        loading.writeRow(row, pieces);
    }
    loading.finish();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace catalogue
