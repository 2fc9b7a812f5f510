#pragma once

#include <cstddef>

namespace common {

// A stream of bytes read front to back, such as an open file.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Takes a buffer and its capacity (above 0); fills the buffer's start
    // with the next bytes and gives their number, which is 0 only at the end
    // of the stream. Raises EInOutError when the read fails.
    virtual std::size_t read(char *buffer, std::size_t capacity) = 0;
    // Gives the number of bytes left to read as far as the source knows it
    // now (a file's size less the bytes read), or 0 when it does not know.
    // Only a hint for the reader's buffer: the stream may end before or
    // after it. Raises nothing.
    virtual std::size_t sizeHint() const { return 0; }
};

} // namespace common
