/*
 * Maps a failed file operation's error code to its message from the I/O error table, and raises
 * EInOutError carrying both the code and that message.
 */
#include "common/IoErrorMessages.h"

#include "common/Failure.h"
#include "common/Messages.h"

namespace common {

std::string ioErrorMessage(int code)
{
    switch (code) {
    case 2:
        return messages::FileNotFound;
    case 3:
        return messages::InvalidFileName;
    case 4:
        return messages::TooManyOpenFiles;
    case 5:
        return messages::AccessDenied;
    default:
        // Codes outside 2 to 5 share one message with the code appended in decimal; for example,
        // 32 gives "I/O エラー (32)".
        return std::string(messages::IoError) + " (" + std::to_string(code) + ")";
    }
}

void raiseInOutError(int code)
{
    throw EInOutError(code, ioErrorMessage(code));
}

} // namespace common
