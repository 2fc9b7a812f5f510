#pragma once

// Files of the host by the program's code page 932 paths. Every failure
// raises EInOutError with a Windows-style code chosen from the host's errno:
// ENOENT 2 when the file's folder exists, else 3; ENOTDIR and ENAMETOOLONG 3;
// EMFILE and ENFILE 4; EACCES, EPERM and EISDIR 5; ESRCH, EINTR and EIO,
// whose numbers would read as one of those four, 1117 (a device I/O error);
// any other errno its own number.

#include "common/ByteSource.h"
#include "toolkit/BaseFolder.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace toolkit {

// Windows' code for a device I/O error, used for host errors whose errno
// numbers fall on the codes 2 to 5 with another meaning.
constexpr int IoDeviceErrorCode = 1117;

// Takes a code page 932 path; gives the host's file name, UTF-8: the text
// decoded as fromCp932 does (Windows' code page 932) with every backslash
// that is a character of its own made a slash (the second byte of ソ or 表
// stays in its character). Bytes that form no character become U+FFFD.
// Raises only std::bad_alloc.
std::string hostFileName(std::string_view cp932Path);

// Gives the Windows-style code for errno value errnoValue raised by an
// operation on the host file hostName (which tells ENOENT's 2 from 3).
// Raises nothing.
int inOutErrorCode(int errnoValue, const std::string &hostName) noexcept;

// Takes a code page 932 path of the data folder and the folder that holds
// the data folder; gives the name of the file that HostFile::openForReading
// opens for them (as BaseFolder::fileName names it), or nothing when the
// path would leave the data folder. Raises only std::bad_alloc.
std::optional<std::string> resolvedFileName(std::string_view cp932Path, const BaseFolder &base = BaseFolder());

// A host file open for reading; closed when the object goes away.
class HostFile {
public:
    // Takes a code page 932 path of the data folder and the folder that holds
    // the data folder (the current directory unless given); opens the path as
    // common::resolveDataPath resolves it, never the path as given, relative
    // to that folder, and gives the file open for reading. Raises
    // EInOutError: code 3 without touching the host when the resolved path
    // would leave the data folder, else the code of the failed open.
    static HostFile openForReading(std::string_view cp932Path, const BaseFolder &base = BaseFolder());

    HostFile(HostFile &&other) noexcept;
    HostFile &operator=(HostFile &&other) noexcept;
    HostFile(const HostFile &) = delete;
    HostFile &operator=(const HostFile &) = delete;
    // Closes the file if still open, ignoring failures.
    ~HostFile();

    // Takes a buffer and its capacity; fills the buffer's start with the next
    // bytes and gives their number, 0 only at the end of the file. Raises
    // EInOutError when the read fails (code 5 for a folder).
    std::size_t read(char *buffer, std::size_t capacity);

    // Gives the bytes from the read position to the end of the file as the
    // host tells them now, 0 for what is not a regular file or on a failure.
    // Raises nothing.
    std::size_t bytesLeft() const noexcept;

    // Closes the file; the file is released also when the close reports a
    // failure, which raises EInOutError. Closing a closed file does nothing.
    void close();

private:
    HostFile(int descriptor, std::string hostName);
    int m_descriptor = -1;
    std::string m_hostName;
};

// A host file read as a stream of bytes, for the catalogue load. The file
// must outlive the source.
class HostFileSource : public common::ByteSource {
public:
    explicit HostFileSource(HostFile &file) : m_file(file) {}
    // As HostFile::read.
    std::size_t read(char *buffer, std::size_t capacity) override;
    // As HostFile::bytesLeft.
    std::size_t sizeHint() const override;

private:
    HostFile &m_file;
};

// Takes a code page 932 path and the folder that holds the data folder;
// opens the file as HostFile::openForReading does, reads all its bytes,
// closes it and gives the bytes. Raises EInOutError as HostFile does.
std::string readWholeFile(std::string_view cp932Path, const BaseFolder &base = BaseFolder());

// As readWholeFile, into bytes, which then hold the file's bytes and
// nothing else; their capacity stays, so a buffer used for many files is
// allocated once. Reads by the size the host reports, growing the buffer
// only for a file that turns out longer. After a failure bytes hold
// anything. Raises EInOutError as HostFile does.
void readWholeFile(std::string_view cp932Path, std::string &bytes, const BaseFolder &base = BaseFolder());

// A failure to inject for tests: the named operation on every host file
// whose host name (UTF-8) ends with hostNameSuffix fails with errnoValue.
// A failed close still releases the file.
struct InjectedFault {
    enum Operation { Open, Read, Close } operation;
    std::string hostNameSuffix;
    int errnoValue;
};

// Takes the failure to inject from now on, or nothing to inject none.
// Raises nothing.
void injectFault(std::optional<InjectedFault> fault);

// Takes an operation and a host file name (UTF-8); gives the errno of the
// failure injected for that operation on that file, or 0 when there is none.
// Lets other host file code (writing) honour the injected Open and Close
// failures. Raises nothing.
int injectedFaultErrno(InjectedFault::Operation operation, const std::string &hostName) noexcept;

} // namespace toolkit
