#include "catalogue/TextBlock.h"

#include "catalogue/LargePages.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace catalogue {

TextBlock::TextBlock(TextBlock &&other) noexcept
    : m_bytes(std::exchange(other.m_bytes, nullptr)),
      m_size(std::exchange(other.m_size, 0)),
      m_capacity(std::exchange(other.m_capacity, 0))
{
}

TextBlock &TextBlock::operator=(TextBlock &&other) noexcept
{
    if (this != &other) {
        std::free(m_bytes);
        m_bytes = std::exchange(other.m_bytes, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
    }
    return *this;
}

TextBlock::~TextBlock() { std::free(m_bytes); }

void TextBlock::setCapacity(std::size_t capacity)
{
    if (capacity == m_capacity)
        return;
    if (capacity == 0) {
        std::free(std::exchange(m_bytes, nullptr));
        m_capacity = 0;
        return;
    }
    // realloc keeps the bytes and may move them: by a copy for a block of
    // the heap, by remapping its pages for one the allocator mapped on its
    // own (which blocks are mapped depends on its settings, mallopt's
    // thresholds among them).
    void *bytes = std::realloc(m_bytes, capacity);
    if (!bytes)
        throw std::bad_alloc();
    m_bytes = static_cast<char *>(bytes);
    if (capacity > m_capacity)
        preferLargePages(m_bytes, capacity);
    m_capacity = capacity;
}

void TextBlock::shrinkToFit() noexcept
{
    if (m_capacity == m_size)
        return;
    if (m_size == 0) {
        std::free(std::exchange(m_bytes, nullptr));
        m_capacity = 0;
    } else if (void *bytes = std::realloc(m_bytes, m_size)) {
        m_bytes = static_cast<char *>(bytes);
        m_capacity = m_size;
    }
}

void TextBlock::append(std::string_view bytes)
{
    if (bytes.empty())
        return;
    if (bytes.size() > m_capacity - m_size)
        setCapacity(m_size + bytes.size());
    std::memcpy(m_bytes + m_size, bytes.data(), bytes.size());
    m_size += bytes.size();
}

} // namespace catalogue
