#pragma once

// The command-line programs' messages on the terminal: their language and
// their encoding.

#include <QString>

#include <cstdio>

namespace toolkit {

// Whether messages are in Japanese: the first of LC_ALL, LC_MESSAGES and LANG
// that is set and not empty names a Japanese locale ("ja..."). Raises nothing.
bool japaneseMessages();

// Takes a text; gives its bytes in the encoding of the process's locale
// (LC_CTYPE, which setlocale must have taken from the environment). A locale
// without an encoding of its own (C, POSIX: ASCII) gives UTF-8; a character
// the encoding lacks becomes "?". Raises only std::bad_alloc.
QByteArray localeBytes(const QString &text);

// Writes the text and a line feed to the stream in the locale's encoding.
void writeLine(std::FILE *stream, const QString &text);

// Picks the Japanese or the English text by japaneseMessages().
inline QString byLocale(const QString &japanese, const QString &english)
{
    return japaneseMessages() ? japanese : english;
}

} // namespace toolkit
