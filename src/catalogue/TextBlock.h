#pragma once

#include <cstddef>
#include <string_view>

namespace catalogue {

// A block of bytes on the heap that holds a catalogue's text: its capacity
// is set once from a known size and grows only when the bytes outrun it; the
// bytes stay where they are while the capacity does not change.
class TextBlock {
public:
    TextBlock() = default;
    TextBlock(TextBlock &&other) noexcept;
    TextBlock &operator=(TextBlock &&other) noexcept;
    TextBlock(const TextBlock &) = delete;
    TextBlock &operator=(const TextBlock &) = delete;
    ~TextBlock();

    char *data() { return m_bytes; }
    const char *data() const { return m_bytes; }
    std::size_t size() const { return m_size; }
    std::size_t capacity() const { return m_capacity; }

    // Takes a capacity of at least size(); makes it the block's capacity,
    // keeping the bytes (which may move). Raises std::bad_alloc.
    void setCapacity(std::size_t capacity);

    // Lowers the capacity to the size if the heap allows. Raises nothing.
    void shrinkToFit() noexcept;

    // Takes a size up to capacity(); bytes beyond it are dropped.
    void setSize(std::size_t size) { m_size = size; }

    // Takes bytes; appends them, growing the capacity to the new size when
    // they do not fit. Raises std::bad_alloc.
    void append(std::string_view bytes);

private:
    char *m_bytes = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

} // namespace catalogue
