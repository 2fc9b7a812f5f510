#include "toolkit/HostSaveFile.h"

#include "common/IoErrorMessages.h"
#include "toolkit/HostFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace toolkit {

namespace {

[[noreturn]] void raiseFor(int errnoValue, const std::string &targetName)
{
    common::raiseInOutError(inOutErrorCode(errnoValue, targetName));
}

int openRetrying(const std::string &name, int flags, mode_t mode = 0)
{
    int descriptor;
    do
        descriptor = ::open(name.c_str(), flags | O_CLOEXEC | O_NOCTTY, mode);
    while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

// The folder part of a host name with its closing slash; empty for a name
// without a folder.
std::string folderOf(const std::string &name)
{
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

// The target a name stands for: the destination of a symbolic link, the
// name itself otherwise (also for a dangling link, which is then replaced).
std::string resolvedTarget(const std::string &name)
{
    struct stat status {};
    if (::lstat(name.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
        return name;
    char *resolved = ::realpath(name.c_str(), nullptr);
    if (!resolved)
        return name;
    std::string target(resolved);
    std::free(resolved);
    return target;
}

// Creates a new, empty temporary file in the folder; gives its descriptor
// and name, or -1 with errno set.
std::pair<int, std::string> createTemporary(const std::string &folder)
{
    static std::mt19937 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
        std::string name = folder + ".~" + suffix + ".tmp";
        if (const int fault = injectedFaultErrno(InjectedFault::Open, name)) {
            errno = fault;
            return {-1, std::string()};
        }
        const int descriptor = openRetrying(name, O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (descriptor >= 0 || errno != EEXIST)
            return {descriptor, std::move(name)};
    }
    return {-1, std::string()};
}

} // namespace

HostSaveFile::HostSaveFile(int descriptor, std::string temporaryName, std::string targetName,
                           bool flushOnCommit)
    : m_descriptor(descriptor), m_temporaryName(std::move(temporaryName)),
      m_targetName(std::move(targetName)), m_flushOnCommit(flushOnCommit)
{
}

HostSaveFile::HostSaveFile(HostSaveFile &&other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1)),
      m_temporaryName(std::exchange(other.m_temporaryName, std::string())),
      m_targetName(std::move(other.m_targetName)), m_flushOnCommit(other.m_flushOnCommit)
{
}

HostSaveFile::~HostSaveFile() { discard(); }

HostSaveFile HostSaveFile::create(const std::string &hostName, InPlace inPlaceWriting)
{
    if (const int fault = injectedFaultErrno(InjectedFault::Open, hostName))
        raiseFor(fault, hostName);
    std::string target = resolvedTarget(hostName);

    struct stat status {};
    const bool exists = ::stat(target.c_str(), &status) == 0;
    if (!exists && errno != ENOENT)
        raiseFor(errno, target);
    if (exists && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
        const int descriptor = openRetrying(target, O_WRONLY | O_TRUNC);
        if (descriptor < 0)
            raiseFor(errno, target);
        return HostSaveFile(descriptor, std::string(), std::move(target), false);
    }
    if (exists) {
        // Opening for writing without truncating asks the host whether the
        // target may be replaced (a folder gives EISDIR) and changes nothing.
        const int probe = openRetrying(target, O_WRONLY | O_NONBLOCK);
        if (probe < 0)
            raiseFor(errno, target);
        ::close(probe);
    }

    auto [descriptor, temporaryName] = createTemporary(folderOf(target));
    if (descriptor < 0) {
        const int error = errno ? errno : EEXIST;
        // A folder that takes no new files may still hold a file that may be
        // written: that file is then emptied and written itself.
        if (!exists || (error != EACCES && error != EPERM) || inPlaceWriting == InPlace::Refused)
            raiseFor(error, target);
        const int inPlace = openRetrying(target, O_WRONLY | O_TRUNC);
        if (inPlace < 0)
            raiseFor(errno, target);
        return HostSaveFile(inPlace, std::string(), std::move(target), true);
    }
    if (exists)
        ::fchmod(descriptor, status.st_mode & 07777);
    return HostSaveFile(descriptor, std::move(temporaryName), std::move(target), true);
}

void HostSaveFile::write(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t count = ::write(m_descriptor, bytes.data(), bytes.size());
        if (count < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        bytes.remove_prefix(std::size_t(count));
    }
}

void HostSaveFile::flush()
{
    if (m_flushOnCommit && ::fsync(m_descriptor) != 0)
        fail(errno);
}

void HostSaveFile::commit()
{
    if (m_flushOnCommit && ::fsync(m_descriptor) != 0)
        fail(errno);
    // Linux releases the descriptor also when close reports EINTR; that is
    // no failure of the file.
    const int descriptor = std::exchange(m_descriptor, -1);
    if (::close(descriptor) != 0 && errno != EINTR)
        fail(errno);
    if (const int fault = injectedFaultErrno(InjectedFault::Close, m_targetName))
        fail(fault);
    if (m_temporaryName.empty())
        return;
    if (::rename(m_temporaryName.c_str(), m_targetName.c_str()) != 0)
        fail(errno);
    m_temporaryName.clear();
}

void HostSaveFile::discard() noexcept
{
    if (m_descriptor >= 0)
        ::close(std::exchange(m_descriptor, -1));
    if (!m_temporaryName.empty())
        ::unlink(std::exchange(m_temporaryName, std::string()).c_str());
}

void HostSaveFile::fail(int errnoValue)
{
    discard();
    raiseFor(errnoValue, m_targetName);
}

} // namespace toolkit
