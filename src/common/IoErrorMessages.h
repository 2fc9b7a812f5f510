#pragma once

#include <string>

namespace common {

// Takes an error code of a failed file operation; gives its message from the
// I/O error message table, code page 932: 2 ファイルが見つかりません,
// 3 不正なファイル名です, 4 オープンしたファイルが多すぎます,
// 5 ファイルへのアクセスが拒否されました, any other "I/O エラー (<code>)"
// with the code in decimal. Raises only std::bad_alloc.
std::string ioErrorMessage(int code);

// Takes an error code; raises EInOutError with that code and its message.
[[noreturn]] void raiseInOutError(int code);

} // namespace common
