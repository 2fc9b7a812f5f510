/*
 * Chooses the message language from the environment and converts text to the locale's encoding
 * with iconv before writing it to a stream.
 */
#include "toolkit/Console.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <iconv.h>
#include <langinfo.h>

namespace toolkit {

bool japaneseMessages()
{
    // The first variable that is set and not empty decides, even when it names another language.
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char *value = std::getenv(name);
        if (value && *value)
            return std::strncmp(value, "ja", 2) == 0;
    }
    return false;
}

QByteArray localeBytes(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    const char *codeset = nl_langinfo(CODESET);
    // A UTF-8 or ASCII codeset, or one the C library cannot name, takes the UTF-8 bytes
    // unconverted.
    if (!codeset || !*codeset || std::strcmp(codeset, "UTF-8") == 0
        || std::strcmp(codeset, "ANSI_X3.4-1968") == 0)
        return utf8;
    const iconv_t converter = iconv_open(codeset, "UTF-8");
    if (converter == iconv_t(-1))
        return utf8;
    QByteArray out;
    char buffer[256];
    char *in = const_cast<char *>(utf8.constData());
    std::size_t inLeft = std::size_t(utf8.size());
    while (inLeft > 0) {
        char *next = buffer;
        std::size_t room = sizeof buffer;
        const std::size_t done = iconv(converter, &in, &inLeft, &next, &room);
        out.append(buffer, next - buffer);
        // E2BIG only means the buffer filled up; its bytes were already appended, so the loop goes
        // on.
        if (done == std::size_t(-1) && errno != E2BIG) {
            // A character the encoding lacks (or a broken sequence): one "?"
            // for the whole UTF-8 character.
            out.append('?');
            // Skips the lead byte and its 10xxxxxx continuation bytes: "é" (C3 A9) gives a single
            // "?".
            do {
                ++in;
                --inLeft;
            } while (inLeft > 0 && (static_cast<unsigned char>(*in) & 0xC0) == 0x80);
        }
    }
    char *next = buffer;
    std::size_t room = sizeof buffer;
    // Flushes the converter, which writes any closing shift sequence a stateful encoding needs.
    iconv(converter, nullptr, nullptr, &next, &room);
    out.append(buffer, next - buffer);
    iconv_close(converter);
    return out;
}

void writeLine(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = localeBytes(text) + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace toolkit
