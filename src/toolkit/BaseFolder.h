#pragma once

// The folder that holds the data folder 買う物: the folder that the data
// folder's paths are opened relative to.

#include <memory>
#include <string>

namespace toolkit {

class BaseFolder {
public:
    // The process's current directory, as it is at the moment of each access.
    BaseFolder() = default;

    // Takes a host folder name (UTF-8, absolute or relative to the current
    // directory now); gives that folder, held open: files are opened
    // relative to it from then on, wherever the current directory goes and
    // whatever the folder is renamed to. The process's current directory is
    // not touched. Raises EInOutError: code 3 when the folder is missing or
    // is no folder, else the code of the failed open (5 when denied).
    static BaseFolder open(const std::string &hostFolder);

    // Whether this is the current directory of each moment.
    bool isCurrentDirectory() const noexcept { return !m_handle; }

    // The descriptor that host file names are opened relative to: AT_FDCWD
    // for the current directory. Valid while this object or a copy lives.
    int descriptor() const noexcept;

    // Takes a host file name relative to this folder; gives it as a person
    // names the file: the folder's name as given to open, a slash and the
    // name, or the name alone for the current directory. Raises only
    // std::bad_alloc.
    std::string fileName(const std::string &relativeHostName) const;

private:
    struct Handle;
    std::shared_ptr<const Handle> m_handle;
    std::string m_hostName;
};

} // namespace toolkit
