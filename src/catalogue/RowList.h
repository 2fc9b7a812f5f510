#pragma once

#include "catalogue/LargePages.h"

#include <bit>
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace catalogue {

// A list that grows at its end and never moves an element: elements live in
// chunks, the first two of FirstChunk elements and each further one twice the
// size of the one before, so that no chunk is larger than the elements before
// it. Large chunks prefer large pages.
template <typename T>
class RowList {
public:
    RowList() = default;
    RowList(const RowList &other)
    {
        try {
            for (std::size_t i = 0; i < other.m_size; ++i) {
                new (slot()) T(other[i]);
                added();
            }
        } catch (...) {
            clear();
            throw;
        }
    }
    RowList(RowList &&other) noexcept
        : m_chunks(std::move(other.m_chunks)), m_size(std::exchange(other.m_size, 0)),
          m_next(std::exchange(other.m_next, nullptr)), m_chunkEnd(std::exchange(other.m_chunkEnd, nullptr))
    {
        other.m_chunks.clear();
    }
    RowList &operator=(const RowList &other)
    {
        if (this != &other) {
            RowList copy(other);
            swap(copy);
        }
        return *this;
    }
    RowList &operator=(RowList &&other) noexcept
    {
        RowList taken(std::move(other));
        swap(taken);
        return *this;
    }
    ~RowList() { clear(); }

    std::size_t size() const { return m_size; }
    T &operator[](std::size_t i) { return *element(i); }
    const T &operator[](std::size_t i) const { return *element(i); }

    // Takes a size above size(); adds value-initialised elements up to it.
    // Raises std::bad_alloc.
    void resize(std::size_t size)
    {
        while (m_size < size) {
            new (slot()) T();
            added();
        }
    }

    // Takes an element; moves it to the end. Raises std::bad_alloc.
    void pushBack(T &&value)
    {
        new (slot()) T(std::move(value));
        added();
    }

    // Destroys every element and frees the chunks. Raises nothing.
    void clear() noexcept
    {
        for (std::size_t i = 0; i < m_size; ++i)
            element(i)->~T();
        m_size = 0;
        for (std::size_t k = 0; k < m_chunks.size(); ++k)
            ::operator delete(m_chunks[k], std::align_val_t(largePageAlignment(chunkBytes(k))));
        m_chunks.clear();
        m_next = m_chunkEnd = nullptr;
    }

    void swap(RowList &other) noexcept
    {
        m_chunks.swap(other.m_chunks);
        std::swap(m_size, other.m_size);
        std::swap(m_next, other.m_next);
        std::swap(m_chunkEnd, other.m_chunkEnd);
    }

private:
    static constexpr std::size_t FirstChunk = 1024;

    static std::size_t chunkOf(std::size_t i) { return std::size_t(std::bit_width(i / FirstChunk)); }
    static std::size_t chunkStart(std::size_t k) { return k == 0 ? 0 : FirstChunk << (k - 1); }
    static std::size_t chunkBytes(std::size_t k) { return (k == 0 ? FirstChunk : FirstChunk << (k - 1)) * sizeof(T); }

    T *element(std::size_t i) const
    {
        const std::size_t k = chunkOf(i);
        return m_chunks[k] + (i - chunkStart(k));
    }

    // The memory of the element after the last, its chunk made when it is the
    // first of it; added() then counts the element made there.
    void *slot()
    {
        if (m_next == m_chunkEnd) {
            const std::size_t k = m_chunks.size();
            m_chunks.reserve(k + 1);
            const std::size_t bytes = chunkBytes(k);
            void *chunk = ::operator new(bytes, std::align_val_t(largePageAlignment(bytes)));
            preferLargePages(chunk, bytes);
            m_chunks.push_back(static_cast<T *>(chunk));
            m_next = m_chunks.back();
            m_chunkEnd = m_next + bytes / sizeof(T);
        }
        return m_next;
    }

    void added()
    {
        ++m_next;
        ++m_size;
    }

    std::vector<T *> m_chunks;
    std::size_t m_size = 0;
    // The free part of the last chunk.
    T *m_next = nullptr;
    T *m_chunkEnd = nullptr;
};

} // namespace catalogue
