#pragma once

// The check's texts in its two languages.

#include "prep/Problem.h"

#include <QString>

class EInOutError;

namespace prep {

// Takes a language and the text in each; gives the one of the language.
inline QString inLanguage(Language language, const QString &japanese, const QString &english)
{
    return language == Language::Japanese ? japanese : english;
}

// Takes a failed file operation; gives its reason as a clause: in Japanese
// the window's own message for its code, in English the same in English.
// Raises only std::bad_alloc.
QString ioFailureText(const EInOutError &failure, Language language);

} // namespace prep
