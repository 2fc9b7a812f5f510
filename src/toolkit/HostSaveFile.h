#pragma once

// Writing a host file so that a file of that name changes only once all of
// it has been written and closed: the bytes go to a temporary file in the
// same folder, which then takes the target's place. Where the folder takes
// no new file but the target exists, the target is written in place
// instead. Failures raise EInOutError with the code inOutErrorCode gives for
// the host's errno, chosen as if the target itself had failed (ENOENT for a
// missing folder gives 3). Injected Open and Close failures (injectFault)
// for the target's host name apply to creating and to closing; an injected
// Open failure for a temporary file's name (ending ".tmp") applies to
// creating the temporary file.

#include <string>
#include <string_view>

namespace toolkit {

class HostSaveFile {
public:
    // Whether a target may be written in place where it cannot be replaced.
    enum class InPlace { Allowed, Refused };

    // Takes the target's host name (UTF-8, absolute or relative to the
    // current directory). Checks that the target may be written, without
    // changing it, and opens an empty temporary file beside it (hidden,
    // ".~" and eight hex digits ".tmp"), whose permissions follow an
    // existing target's. A symbolic link is followed, so its destination is
    // replaced. An existing target that is no regular file and no folder (a
    // device, a pipe) cannot be replaced and is opened and written in place.
    // So is an existing regular file whose folder refuses the temporary file
    // with EACCES or EPERM: it is opened for writing and emptied at once.
    // With InPlace::Refused a regular file is never written in place: a
    // folder that refuses the temporary file raises that failure instead, so
    // that nothing but the complete file ever replaces a regular file. A
    // device or a pipe, which cannot be replaced, is still written in place.
    // Raises EInOutError: a folder or a file that may not be written 5, a
    // missing folder 3, any other failure to open or create by its errno.
    static HostSaveFile create(const std::string &hostName, InPlace inPlaceWriting = InPlace::Allowed);

    HostSaveFile(HostSaveFile &&other) noexcept;
    HostSaveFile &operator=(HostSaveFile &&) = delete;
    HostSaveFile(const HostSaveFile &) = delete;
    HostSaveFile &operator=(const HostSaveFile &) = delete;
    // Without a completed commit: closes and removes the temporary file,
    // ignoring failures; the target stays as it was.
    ~HostSaveFile();

    // Takes bytes; appends all of them to the file. Raises EInOutError when
    // a write fails; the target stays as it was, or, written in place, holds
    // what was written before.
    void write(std::string_view bytes);

    // Puts what was written so far on disk (not for a device or a pipe), so
    // that a failure to do so comes before any file of a set is replaced;
    // commit then needs only to close and rename. Raises EInOutError when
    // the flush fails; the temporary file is then removed and the target
    // stays as it was.
    void flush();

    // Puts what was written on disk (not for a device or a pipe), closes the
    // file and lets it replace the target (a new file where there was none).
    // Raises EInOutError when the flush, the close or the replacement fails;
    // the temporary file is then removed and the target stays as it was, or,
    // written in place, holds what was written. The file is closed also then.
    void commit();

private:
    HostSaveFile(int descriptor, std::string temporaryName, std::string targetName,
                 bool flushOnCommit);
    // Closes the file if open and removes the temporary file, if any.
    void discard() noexcept;
    [[noreturn]] void fail(int errnoValue);

    int m_descriptor = -1;
    std::string m_temporaryName; // empty when written in place
    std::string m_targetName;
    bool m_flushOnCommit; // false for a device or a pipe
};

} // namespace toolkit
