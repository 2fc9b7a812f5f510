#pragma once

// The kinds file as its entries, and the kinds file written from entries.

#include <string>
#include <string_view>
#include <vector>

namespace prep {

struct KindsText {
    // The kinds, one per line, byte for byte (catalogue::splitKindLines).
    std::vector<std::string> kinds;
    // From the first byte 0x00 on, which ends the text the window reads, the
    // file's remaining bytes; empty when it holds no 0x00.
    std::string tail;
};

// Takes the kinds file's bytes; gives its kinds and what follows them.
// Raises only std::bad_alloc.
KindsText splitKindsFile(std::string_view bytes);

// Takes kinds and a tail; gives a kinds file that holds them: each kind
// followed by CR LF, then the tail. Raises only std::bad_alloc.
std::string kindsFileBytes(const KindsText &text);

} // namespace prep
