/*
 * Decides whether a name can serve as a kind or as goods, giving the first rule it breaks as a
 * NameFault, and words each fault in the chosen language. Names are checked as code page 932
 * bytes, walked character by character. Goods names may hold backslashes, so only their last step
 * is checked for dot names and length, while kind names may hold no separator at all.
 */
#include "prep/NameRules.h"

#include "common/Cp932Text.h"
#include "common/DataPaths.h"
#include "prep/Texts.h"
#include "toolkit/Cp932.h"
#include "toolkit/HostFiles.h"

#include <cstddef>

namespace prep {

namespace {

// The longest file name the host takes, in bytes.
constexpr std::size_t MaxHostNameBytes = 255;

// Takes code page 932 bytes; gives where the character after the one at pos
// starts (a lead byte takes its trail byte with it).
std::size_t nextCharacter(std::string_view text, std::size_t pos)
{
    // A lead byte counts as two only when a trail byte follows it; at the end of the text, or
    // before any other byte, it is stepped over alone.
    if (common::isLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size()
        && common::isTrailByte(static_cast<unsigned char>(text[pos + 1])))
        return pos + 2;
    return pos + 1;
}

// Takes code page 932 bytes; gives where the step after their last backslash
// begins (0 when there is none).
std::size_t lastStepStart(std::string_view text)
{
    std::size_t start = 0;
    // Stepping by characters keeps a trail byte that equals the backslash byte from being taken as
    // a separator.
    for (std::size_t pos = 0; pos < text.size(); pos = nextCharacter(text, pos)) {
        if (text[pos] == '\\')
            start = pos + 1;
    }
    return start;
}

bool holdsSingleByte(std::string_view text, char wanted)
{
    for (std::size_t pos = 0; pos < text.size(); pos = nextCharacter(text, pos)) {
        if (text[pos] == wanted)
            return true;
    }
    return false;
}

bool isDotName(std::string_view step) { return step == "." || step == ".."; }

std::size_t hostNameBytes(std::string_view cp932Name) { return toolkit::hostFileName(cp932Name).size(); }

// The code page 932 bytes of a typed text, or nothing when code page 932
// cannot hold the text.
std::optional<std::string> typedBytes(const QString &text)
{
    std::string bytes = toolkit::toCp932(text);
    // A character code page 932 lacks does not survive the round trip, so any mismatch means the
    // text cannot be held.
    if (toolkit::fromCp932(bytes) != text)
        return std::nullopt;
    return bytes;
}

} // namespace

bool isCp932Text(std::string_view bytes)
{
    return !toolkit::fromCp932(bytes).contains(QChar::ReplacementCharacter);
}

std::optional<NameFault> itemNameFault(std::string_view cp932Kind, std::string_view cp932Name)
{
    if (cp932Name.empty())
        return NameFault::Empty;
    if (!isCp932Text(cp932Name))
        return NameFault::NotCp932;
    // Only the first byte of each character is tested, so trail bytes never match these signs.
    for (std::size_t pos = 0; pos < cp932Name.size(); pos = nextCharacter(cp932Name, pos)) {
        const auto b = static_cast<unsigned char>(cp932Name[pos]);
        // 0x20 and below covers the space and every control byte.
        if (b <= 0x20)
            return NameFault::Blank;
        if (b == ',')
            return NameFault::Comma;
        if (b == '"')
            return NameFault::DoubleQuote;
        if (b == '/')
            return NameFault::Slash;
    }
    // Backslashes may name subfolders here, so the whole picture path must resolve inside the data
    // folder before the last step is checked.
    if (!common::resolveDataPath(common::picturePath(cp932Kind, cp932Name)))
        return NameFault::LeavesDataFolder;
    const std::string_view step = cp932Name.substr(lastStepStart(cp932Name));
    if (step.empty())
        return NameFault::Empty;
    if (isDotName(step))
        return NameFault::DotName;
    // Room is kept for the .bmp ending: a step of 251 host bytes passes, since 251 + 4 is 255, and
    // 252 fails.
    if (hostNameBytes(step) + 4 > MaxHostNameBytes) // ".bmp"
        return NameFault::TooLong;
    return std::nullopt;
}

std::optional<NameFault> itemNameFault(std::string_view cp932Kind, const QString &name)
{
    const std::optional<std::string> bytes = typedBytes(name);
    if (!bytes)
        return NameFault::NotCp932;
    return itemNameFault(cp932Kind, *bytes);
}

std::optional<NameFault> kindNameFault(std::string_view cp932Kind)
{
    if (cp932Kind.empty())
        return NameFault::Empty;
    if (!isCp932Text(cp932Kind))
        return NameFault::NotCp932;
    // The kind must resolve both as a catalogue file and as the folder of its pictures.
    if (!common::resolveDataPath(common::cataloguePath(cp932Kind))
        || !common::resolveDataPath(common::picturePath(cp932Kind, "x")))
        return NameFault::LeavesDataFolder;
    // Matched only at character starts, as in the goods names.
    if (holdsSingleByte(cp932Kind, '/') || holdsSingleByte(cp932Kind, '\\'))
        return NameFault::FolderSeparator;
    if (isDotName(cp932Kind))
        return NameFault::DotName;
    // Two limits: the catalogue path with the kind's bytes added must fit MaxPathBytes, and the
    // host file name plus .csv must fit 255 bytes.
    if (common::cataloguePath({}).size() + cp932Kind.size() > common::MaxPathBytes
        || hostNameBytes(cp932Kind) + 4 > MaxHostNameBytes) // ".csv"
        return NameFault::TooLong;
    return std::nullopt;
}

std::optional<NameFault> kindNameFault(const QString &kind)
{
    // Text outside code page 932 is reported before any byte rule is tried.
    const std::optional<std::string> bytes = typedBytes(kind);
    if (!bytes)
        return NameFault::NotCp932;
    return kindNameFault(*bytes);
}

QString nameFaultText(NameFault fault, Language language)
{
    switch (fault) {
    case NameFault::Empty:
        return inLanguage(language, QStringLiteral("名前が空です"), QStringLiteral("the name is empty"));
    case NameFault::DotName:
        return inLanguage(language, QStringLiteral("「.」と「..」は名前にできません"),
                          QStringLiteral("\".\" and \"..\" cannot be names"));
    case NameFault::NotCp932:
        return inLanguage(language, QStringLiteral("シフト JIS（コードページ 932）にない文字があります"),
                          QStringLiteral("it holds characters outside Shift-JIS (code page 932)"));
    case NameFault::Blank:
        return inLanguage(language, QStringLiteral("空白があります（空白は品物表の区切りです）"),
                          QStringLiteral("it holds a blank (blanks separate a catalogue's fields)"));
    case NameFault::Comma:
        return inLanguage(language, QStringLiteral("コンマがあります（コンマは品物表の区切りです）"),
                          QStringLiteral("it holds a comma (commas separate a catalogue's fields)"));
    case NameFault::DoubleQuote:
        return inLanguage(language, QStringLiteral("二重引用符「\"」があります"),
                          QStringLiteral("it holds a double quote"));
    case NameFault::Slash:
        return inLanguage(language, QStringLiteral("「/」があります（フォルダーの区切りになります）"),
                          QStringLiteral("it holds \"/\", which separates folders"));
    case NameFault::FolderSeparator:
        return inLanguage(
            language,
            QStringLiteral("「/」か「\\」があります（種類の名前はファイルとフォルダーの名前になります）"),
            QStringLiteral("it holds \"/\" or \"\\\" (a kind names a file and a folder)"));
    case NameFault::LeavesDataFolder:
        return inLanguage(language, QStringLiteral("「買う物」の外を指します"),
                          QStringLiteral("it points outside 買う物"));
    case NameFault::TooLong:
        return inLanguage(language, QStringLiteral("長すぎます"), QStringLiteral("it is too long"));
    }
    // Reached only for a value no case above names.
    return QString();
}

} // namespace prep
