/*
 * Mounts a tmpfs of a given size on a folder for a test, remounts it read-only or fills it to its
 * last byte on request, and unmounts it on destruction only when the constructor's mount
 * succeeded.
 */
#include "support/SmallFileSystem.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace testing {

SmallFileSystem::SmallFileSystem(const QString &folder, const char *size)
    : m_folder(QFile::encodeName(folder))
{
    const QByteArray options = QByteArray("size=") + size;
    m_mounted =
        QDir().mkpath(folder) && ::mount("tmpfs", m_folder.constData(), "tmpfs", 0, options.constData()) == 0;
}

SmallFileSystem::~SmallFileSystem()
{
    // MNT_DETACH detaches the mount at once, even while files on it are still open.
    if (m_mounted)
        ::umount2(m_folder.constData(), MNT_DETACH);
}

bool SmallFileSystem::makeReadOnly()
{
    return ::mount(nullptr, m_folder.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

bool SmallFileSystem::fill()
{
    const int file = ::open((m_folder + "/.filler").constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (file < 0)
        return false;
    const QByteArray block(4096, 'f');
    while (::write(file, block.constData(), size_t(block.size())) > 0) {
    }
    // Single bytes then use up whatever remainder is smaller than a block.
    while (::write(file, "f", 1) > 0) {
    }
    const bool full = errno == ENOSPC;
    ::close(file);
    return full;
}

} // namespace testing
