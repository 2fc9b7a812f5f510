/*
 * Opens and reads files named by code page 932 paths. A path is resolved within the data folder,
 * turned into a UTF-8 host name with slashes, and opened relative to a base folder's descriptor.
 * Each failing system call raises an in/out error code mapped from errno, with a missing file told
 * apart from a missing folder. HostFile owns one descriptor and retries calls that a signal
 * interrupts, and readWholeFile and HostFileSource read through it. An injected fault, matched by
 * operation and host-name suffix, makes open, read or close fail with a chosen errno.
 */
#include "toolkit/HostFiles.h"

#include "common/Cp932Text.h"
#include "common/DataPaths.h"
#include "common/IoErrorMessages.h"
#include "toolkit/Cp932.h"

#include <QByteArray>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace toolkit {

namespace {

std::optional<InjectedFault> injectedFault;

// Gives the errno of the fault injected for this operation on this file, or 0.
int injectedErrno(InjectedFault::Operation operation, const std::string &hostName)
{
    // A fault applies when its operation matches and the host name ends with its suffix; for
    // example, the suffix "b.txt" matches "data/b.txt".
    if (!injectedFault || injectedFault->operation != operation)
        return 0;
    const std::string &suffix = injectedFault->hostNameSuffix;
    const bool matches = hostName.size() >= suffix.size()
        && hostName.compare(hostName.size() - suffix.size(), suffix.size(), suffix) == 0;
    return matches ? injectedFault->errnoValue : 0;
}

// Whether the folder of the host file, relative to the folder descriptor
// baseDescriptor (AT_FDCWD for the current directory), exists.
bool folderOfFileExists(int baseDescriptor, const std::string &hostName)
{
    // The folder part is "." for a bare name, "/" for a name directly under the root, and
    // otherwise everything before the last slash; for example, "a/b/c.txt" gives "a/b".
    const std::size_t slash = hostName.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".")
        : slash == 0                                      ? std::string("/")
                                                          : hostName.substr(0, slash);
    struct stat status {};
    return ::fstatat(baseDescriptor, folder.c_str(), &status, 0) == 0 && S_ISDIR(status.st_mode);
}

int inOutErrorCodeAt(int baseDescriptor, int errnoValue, const std::string &hostName) noexcept
{
    switch (errnoValue) {
    case ENOENT:
        return folderOfFileExists(baseDescriptor, hostName) ? 2 : 3;
    case ENOTDIR:
    case ENAMETOOLONG:
        return 3;
    case EMFILE:
    case ENFILE:
        return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
        return 5;
    default:
        // Errno values 2 to 5 not matched above would clash with the codes given here, so they
        // become IoDeviceErrorCode; any other errno passes through unchanged.
        return errnoValue >= 2 && errnoValue <= 5 ? IoDeviceErrorCode : errnoValue;
    }
}

[[noreturn]] void raiseHostError(int errnoValue, const std::string &hostName, int baseDescriptor = AT_FDCWD)
{
    common::raiseInOutError(inOutErrorCodeAt(baseDescriptor, errnoValue, hostName));
}

// The host name, relative to the base folder, of the file a data-folder path
// names; nothing when the path would leave the data folder.
std::optional<std::string> relativeHostName(std::string_view cp932Path)
{
    const std::optional<std::string> resolved = common::resolveDataPath(cp932Path);
    if (!resolved)
        return std::nullopt;
    return hostFileName(*resolved);
}

} // namespace

std::string hostFileName(std::string_view cp932Path)
{
    std::string bytes(cp932Path);
    // Backslashes become slashes, but the second byte of a double-byte character is stepped over,
    // since a trail byte can have the backslash's value; for example, "dir\file" becomes
    // "dir/file".
    for (std::size_t pos = 0; pos < bytes.size(); ++pos) {
        const auto b = static_cast<unsigned char>(bytes[pos]);
        if (common::isLeadByte(b) && pos + 1 < bytes.size()
            && common::isTrailByte(static_cast<unsigned char>(bytes[pos + 1])))
            ++pos;
        else if (b == '\\')
            bytes[pos] = '/';
    }
    // The bytes are decoded as code page 932 and written as UTF-8 for the host's file calls.
    const QByteArray utf8 = fromCp932(bytes).toUtf8();
    return std::string(utf8.constData(), std::size_t(utf8.size()));
}

int inOutErrorCode(int errnoValue, const std::string &hostName) noexcept
{
    return inOutErrorCodeAt(AT_FDCWD, errnoValue, hostName);
}

std::optional<std::string> resolvedFileName(std::string_view cp932Path, const BaseFolder &base)
{
    const std::optional<std::string> hostName = relativeHostName(cp932Path);
    if (!hostName)
        return std::nullopt;
    return base.fileName(*hostName);
}

HostFile::HostFile(int descriptor, std::string hostName)
    : m_descriptor(descriptor), m_hostName(std::move(hostName))
{
}

// The moved-from file keeps -1, so its destructor and close do nothing.
HostFile::HostFile(HostFile &&other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1)), m_hostName(std::move(other.m_hostName))
{
}

HostFile &HostFile::operator=(HostFile &&other) noexcept
{
    if (this != &other) {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
        m_descriptor = std::exchange(other.m_descriptor, -1);
        m_hostName = std::move(other.m_hostName);
    }
    return *this;
}

HostFile::~HostFile()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

HostFile HostFile::openForReading(std::string_view cp932Path, const BaseFolder &base)
{
    std::optional<std::string> hostName = relativeHostName(cp932Path);
    // A path that would leave the data folder raises code 3 before any system call.
    if (!hostName)
        common::raiseInOutError(3);
    const int baseDescriptor = base.descriptor();
    if (const int fault = injectedErrno(InjectedFault::Open, *hostName))
        raiseHostError(fault, *hostName, baseDescriptor);
    int descriptor;
    // Retries while a signal interrupts the call (EINTR); any other failure is raised with its
    // errno mapped.
    do
        descriptor = ::openat(baseDescriptor, hostName->c_str(), O_RDONLY | O_CLOEXEC);
    while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0)
        raiseHostError(errno, *hostName, baseDescriptor);
    return HostFile(descriptor, std::move(*hostName));
}

std::size_t HostFile::read(char *buffer, std::size_t capacity)
{
    if (const int fault = injectedErrno(InjectedFault::Read, m_hostName))
        raiseHostError(fault, m_hostName);
    ssize_t count;
    do
        count = ::read(m_descriptor, buffer, capacity);
    while (count < 0 && errno == EINTR);
    if (count < 0)
        raiseHostError(errno, m_hostName);
    return std::size_t(count);
}

std::size_t HostFile::bytesLeft() const noexcept
{
    struct stat status {};
    // Gives 0 for a closed descriptor, a failed fstat, anything other than a regular file, or a
    // position at or past the end; for example, size 100 at position 30 gives 70.
    if (m_descriptor < 0 || ::fstat(m_descriptor, &status) != 0 || !S_ISREG(status.st_mode))
        return 0;
    const off_t position = ::lseek(m_descriptor, 0, SEEK_CUR);
    return position >= 0 && position < status.st_size ? std::size_t(status.st_size - position) : 0;
}

void HostFile::close()
{
    if (m_descriptor < 0)
        return;
    // The descriptor is given up first, so a raised failure leaves the file closed and a second
    // close does nothing.
    const int descriptor = std::exchange(m_descriptor, -1);
    // Linux releases the descriptor also when close reports EINTR; that is
    // no failure of the file.
    const int result = ::close(descriptor);
    const int error = result < 0 && errno != EINTR ? errno : 0;
    // An injected close fault is raised in preference to a real error, but the descriptor is
    // closed either way.
    if (const int fault = injectedErrno(InjectedFault::Close, m_hostName))
        raiseHostError(fault, m_hostName);
    if (error)
        raiseHostError(error, m_hostName);
}

std::size_t HostFileSource::read(char *buffer, std::size_t capacity)
{
    return m_file.read(buffer, capacity);
}

std::size_t HostFileSource::sizeHint() const { return m_file.bytesLeft(); }

std::string readWholeFile(std::string_view cp932Path, const BaseFolder &base)
{
    std::string bytes;
    readWholeFile(cp932Path, bytes, base);
    return bytes;
}

void readWholeFile(std::string_view cp932Path, std::string &bytes, const BaseFolder &base)
{
    HostFile file = HostFile::openForReading(cp932Path, base);
    // One byte beyond the size the host reports, so that the read finding the end
    // needs no larger buffer.
    bytes.resize(file.bytesLeft() + 1);
    constexpr std::size_t ChunkBytes = 64 * 1024;
    std::size_t size = 0;
    // For example, a reported size of 10 gives a buffer of 11: the first read fills 10, the next
    // returns 0, and the string is cut to 10. A file longer than reported grows the buffer by 64
    // KiB each time it fills.
    while (true) {
        if (size == bytes.size())
            bytes.resize(size + ChunkBytes);
        const std::size_t count = file.read(bytes.data() + size, bytes.size() - size);
        if (count == 0)
            break;
        size += count;
    }
    bytes.resize(size);
    // Closed explicitly so that a close failure raises; on a read failure the destructor closes
    // the file instead.
    file.close();
}

void injectFault(std::optional<InjectedFault> fault)
{
    injectedFault = std::move(fault);
}

int injectedFaultErrno(InjectedFault::Operation operation, const std::string &hostName) noexcept
{
    return injectedErrno(operation, hostName);
}

} // namespace toolkit
