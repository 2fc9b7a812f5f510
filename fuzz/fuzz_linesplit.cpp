// Catalogue lines: splitting any bytes, and joining any texts then splitting
// the line again.
//
// The round trip split(join(texts)) gives back the texts, except that an
// empty last text is lost, whenever
//  - no text holds a 0x00 byte (the split stops at the first one), and
//  - no text but the last ends in a lone lead byte (the split takes the
//    comma or the closing quote after it as its trail byte).
// The fields a split gives always meet both conditions but the last may
// end in a lone lead byte, so they take the round trip too.
//
// The splitter gives exactly the fields of the character-by-character
// splitter it replaced (ReferenceLineSplit.h), for the input as a line and
// for a first part of it read inside the whole input.

#include "FuzzCheck.h"
#include "ReferenceLineSplit.h"

#include "common/Cp932Text.h"
#include "catalogue/LineSplit.h"
#include "catalogue/RowJoin.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// True when the text's last character, stepped from its start, is a lead
// byte without its trail byte.
bool endsInLoneLeadByte(std::string_view text)
{
    std::size_t pos = 0;
    bool lone = false;
    while (pos < text.size()) {
        const bool lead = common::isLeadByte(static_cast<unsigned char>(text[pos]));
        lone = lead && pos + 1 == text.size();
        pos += lead && pos + 1 < text.size() ? 2 : 1;
    }
    return lone;
}

bool takesRoundTrip(const std::vector<std::string> &texts)
{
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (texts[i].find('\0') != std::string::npos)
            return false;
        if (i + 1 < texts.size() && endsInLoneLeadByte(texts[i]))
            return false;
    }
    return true;
}

// Takes a buffer, the length of the line at its start and how many of its
// bytes the splitter may read; checks the fields against the reference's.
void checkAgainstReference(std::string_view buffer, std::size_t length, std::size_t readable)
{
    std::string expectedText(buffer.substr(0, length));
    std::vector<catalogue::FieldSpan> expected;
    reference::splitLineInPlace(expectedText.data(), expectedText.size(), expected);
    std::string text(buffer.substr(0, readable));
    std::vector<catalogue::FieldSpan> fields{{0, 1}};
    catalogue::splitLineInPlace(text.data(), length, readable, fields);
    FUZZ_REQUIRE(fields.size() == expected.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        FUZZ_REQUIRE(fields[i].start + fields[i].length <= length);
        FUZZ_REQUIRE(std::string_view(text).substr(fields[i].start, fields[i].length)
                     == std::string_view(expectedText).substr(expected[i].start, expected[i].length));
    }
}

void checkRoundTrip(const std::vector<std::string> &texts)
{
    const std::string line = catalogue::joinRow(texts);
    std::vector<std::string> fields{"left from before"};
    catalogue::splitLine(line, fields);
    if (!takesRoundTrip(texts))
        return;
    std::vector<std::string> expected = texts;
    if (!expected.empty() && expected.back().empty())
        expected.pop_back();
    FUZZ_REQUIRE(fields == expected);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The input as one line.
    const std::string_view line(reinterpret_cast<const char *>(data), size);
    checkAgainstReference(line, size, size);
    if (size > 0)
        checkAgainstReference(line, data[0] % size, size);
    std::vector<std::string> fields{"left from before"};
    catalogue::splitLine(line, fields);
    std::size_t fieldBytes = 0;
    for (const std::string &field : fields) {
        FUZZ_REQUIRE(field.find('\0') == std::string::npos);
        fieldBytes += field.size();
    }
    FUZZ_REQUIRE(fieldBytes <= size);
    FUZZ_REQUIRE(fields.size() <= size);
    FUZZ_REQUIRE(takesRoundTrip(fields));
    checkRoundTrip(fields);

    // The input as a row of texts.
    FuzzedDataProvider provider(data, size);
    std::vector<std::string> texts;
    while (provider.remaining_bytes() > 0)
        texts.push_back(provider.ConsumeRandomLengthString(size));
    checkRoundTrip(texts);
    return 0;
}
