#pragma once

#include <QByteArray>
#include <QString>

namespace testing {

// A small tmpfs of its own mounted on a folder for one test (mounting needs
// root); unmounted when the object goes.
class SmallFileSystem {
public:
    // Makes the folder where it is missing and mounts a file system of the
    // size given as tmpfs takes it ("64k", "1m"); mounted() tells whether it
    // is.
    SmallFileSystem(const QString &folder, const char *size);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;
    bool mounted() const { return m_mounted; }
    // Mounts it again read-only; false when that fails.
    bool makeReadOnly();
    // Fills it with a hidden file until no byte fits any more; true when the
    // last write failed for want of space.
    bool fill();

private:
    QByteArray m_folder;
    bool m_mounted = false;
};

} // namespace testing
