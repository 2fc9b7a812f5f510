/*
 * Splits a kinds file into its kind lines plus the bytes from its first NUL on, and writes them
 * back.
 */
#include "prep/KindsText.h"

#include "catalogue/KindList.h"

namespace prep {

KindsText splitKindsFile(std::string_view bytes)
{
    KindsText text;
    text.kinds = catalogue::splitKindLines(bytes);
    const std::size_t nul = bytes.find('\0');
    if (nul != std::string_view::npos)
        text.tail.assign(bytes.substr(nul));
    return text;
}

std::string kindsFileBytes(const KindsText &text)
{
    std::string bytes;
    for (const std::string &kind : text.kinds) {
        bytes += kind;
        bytes += "\r\n";
    }
    bytes += text.tail;
    return bytes;
}

} // namespace prep
