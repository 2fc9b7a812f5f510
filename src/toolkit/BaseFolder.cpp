/*
 * Holds a folder open as an O_PATH descriptor shared by every copy and closed when the last copy
 * goes; a default object stands for the current directory through AT_FDCWD.
 */
#include "toolkit/BaseFolder.h"

#include "common/IoErrorMessages.h"
#include "toolkit/HostFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace toolkit {

struct BaseFolder::Handle {
    explicit Handle(int openDescriptor) : descriptor(openDescriptor) {}
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    ~Handle() { ::close(descriptor); }
    int descriptor;
};

BaseFolder BaseFolder::open(const std::string &hostFolder)
{
    int descriptor;
    // The open is retried while a signal interrupts it.
    do
        descriptor = ::open(hostFolder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        // A folder that is not there is a path not found, whatever holds it.
        const int error = errno;
        common::raiseInOutError(error == ENOENT ? 3 : inOutErrorCode(error, hostFolder));
    }
    BaseFolder folder;
    // If the allocation throws, the descriptor is closed here, since no Handle owns it yet.
    try {
        folder.m_handle = std::make_shared<const Handle>(descriptor);
    } catch (...) {
        ::close(descriptor);
        throw;
    }
    folder.m_hostName = hostFolder;
    return folder;
}

int BaseFolder::descriptor() const noexcept { return m_handle ? m_handle->descriptor : AT_FDCWD; }

std::string BaseFolder::fileName(const std::string &relativeHostName) const
{
    if (!m_handle)
        return relativeHostName;
    std::string name = m_hostName;
    // One slash is added unless the folder name already ends in one: "data" and "a.txt" give
    // "data/a.txt", and "/" and "a.txt" give "/a.txt".
    if (name.empty() || name.back() != '/')
        name += '/';
    name += relativeHostName;
    return name;
}

} // namespace toolkit
