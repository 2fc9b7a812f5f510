// The kinds file's line splitter. The lines must rebuild the text up to its
// first 0x00: each line followed by exactly one line end (CR LF, CR or LF),
// the last one's end optional, and no line holding CR or LF itself.

#include "FuzzCheck.h"

#include "catalogue/KindList.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view file(reinterpret_cast<const char *>(data), size);
    const std::vector<std::string> lines = catalogue::splitKindLines(file);
    const std::string_view text = file.substr(0, file.find('\0'));

    FUZZ_REQUIRE(text.empty() == lines.empty());
    std::size_t pos = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string &line = lines[i];
        FUZZ_REQUIRE(line.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos);
        FUZZ_REQUIRE(text.substr(pos, line.size()) == line);
        pos += line.size();
        if (pos == text.size()) {
            FUZZ_REQUIRE(i + 1 == lines.size());
            break;
        }
        FUZZ_REQUIRE(text[pos] == '\r' || text[pos] == '\n');
        pos += text.substr(pos, 2) == "\r\n" ? 2 : 1;
        // An end at the very end of the text adds no line.
        FUZZ_REQUIRE((pos == text.size()) == (i + 1 == lines.size()));
    }
    FUZZ_REQUIRE(pos == text.size());
    return 0;
}
