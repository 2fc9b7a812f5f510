/*
 * Turns a failed file operation into a clause. The Japanese text is the failure's own CP932
 * message, and the English one comes from its code: 5 gives "access denied", 32 gives "I/O error
 * (32)".
 */
#include "prep/Texts.h"

#include "common/Failure.h"
#include "toolkit/Cp932.h"

namespace prep {

QString ioFailureText(const EInOutError &failure, Language language)
{
    if (language == Language::Japanese)
        return toolkit::fromCp932(failure.message());
    switch (failure.code()) {
    case 2: return QStringLiteral("file not found");
    case 3: return QStringLiteral("invalid file name or missing folder");
    case 4: return QStringLiteral("too many open files");
    case 5: return QStringLiteral("access denied");
    default: return QStringLiteral("I/O error (%1)").arg(failure.code());
    }
}

} // namespace prep
