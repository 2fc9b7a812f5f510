/*
 * Finds the data folders the menu's window program may use, and changes which one it uses. Folder
 * paths come from the XDG and HOME environment variables through baseFolder. menuFolder tries the
 * chosen folder, then the own folder, then the sample folder, and takes the first that holds 買う物.
 * chooseForMenu either deletes the choice file or replaces it whole through HostSaveFile.
 * copyDataFolder builds the copy in a hidden staging folder beside the target and renames it into
 * place only once every entry is copied. Failures come back as one line of Japanese text instead
 * of escaping as exceptions.
 */
#include "prep/DataFolders.h"

#include "toolkit/HostSaveFile.h"
#include "common/Failure.h"
#include "toolkit/Cp932.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace prep {

namespace {

// An absolute folder named by an environment variable, or the folder under
// the home folder.
QString baseFolder(const char *variable, const QString &underHome)
{
    // A relative or unset value is ignored. A value such as "config" therefore falls back to the
    // folder under HOME, because only an absolute path counts.
    const QString value = QFile::decodeName(qgetenv(variable));
    if (value.startsWith(QLatin1Char('/')))
        return value;
    return QFile::decodeName(qgetenv("HOME")) + QLatin1Char('/') + underHome;
}

// Makes two spellings of one folder compare equal: "/home/a/../a/x/" and "/home/a/x" both clean to
// "/home/a/x". Symbolic links are not resolved, so a link and its target still compare as
// different.
QString sameFolder(const QString &folder) { return QDir::cleanPath(QFileInfo(folder).absoluteFilePath()); }

} // namespace

QString dataFolderName() { return QStringLiteral("買う物"); }

bool holdsDataFolder(const QString &folder)
{
    // An empty folder is refused before the path test. Without that check, the test would look for
    // 買う物 at the file system root.
    return !folder.isEmpty() && QFileInfo(folder + QLatin1Char('/') + dataFolderName()).isDir();
}

QString ownFolder() { return baseFolder("XDG_DATA_HOME", QStringLiteral(".local/share")) + QStringLiteral("/pelvarin05"); }

QString choiceFile()
{
    return baseFolder("XDG_CONFIG_HOME", QStringLiteral(".config")) + QStringLiteral("/pelvarin05/data-folder");
}

QString chosenFolder()
{
    QFile file(choiceFile());
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // Only the first line is read, capped at 65536 bytes. The line feed is dropped before the
    // absolute-path test, and a relative or empty line gives an empty result, so menuFolder moves
    // on to the next folder.
    const QByteArray line = file.readLine(65536);
    QString folder = QFile::decodeName(line.endsWith('\n') ? line.chopped(1) : line);
    return folder.startsWith(QLatin1Char('/')) ? folder : QString();
}

QString sampleFolder() { return QFile::decodeName(qgetenv("PELVARIN05_SAMPLE_DATA")); }

QString menuFolder()
{
    // The order of this list is the launcher's precedence. A folder that is empty or lacks 買う物 is
    // skipped, so an unset sample variable costs nothing.
    for (const QString &folder : {chosenFolder(), ownFolder(), sampleFolder()}) {
        if (holdsDataFolder(folder))
            return folder;
    }
    return QString();
}

QString chooseForMenu(const QString &folder)
{
    const QString file = choiceFile();
    // Choosing the own folder deletes the choice file instead of writing one, because menuFolder
    // falls back to the own folder when nothing is chosen. A file that is already missing counts
    // as done.
    if (sameFolder(folder) == sameFolder(ownFolder())) {
        if (QFileInfo::exists(file) && !QFile::remove(file))
            return QStringLiteral("%1 を消せません").arg(file);
        return QString();
    }
    // A line feed would split the one-line file, and chosenFolder would read back only its first
    // part. A relative path would be discarded by chosenFolder anyway.
    if (folder.contains(QLatin1Char('\n')) || !folder.startsWith(QLatin1Char('/')))
        return QStringLiteral("このフォルダーの名前は選べません（改行を含むか、絶対パスではありません）");
    if (!QDir().mkpath(QFileInfo(file).path()))
        return QStringLiteral("フォルダー %1 を作れません").arg(QFileInfo(file).path());
    try {
        // The bytes go through HostSaveFile, and the choice file is replaced whole at commit. A
        // Failure raised on the way becomes one line, with its CP932 message decoded.
        toolkit::HostSaveFile save =
            toolkit::HostSaveFile::create(QFile::encodeName(file).toStdString(), toolkit::HostSaveFile::InPlace::Refused);
        const QByteArray bytes = QFile::encodeName(folder) + '\n';
        save.write(std::string_view(bytes.constData(), std::size_t(bytes.size())));
        save.commit();
    } catch (const Failure &failure) {
        return QStringLiteral("%1 に書けません: %2").arg(file, toolkit::fromCp932(failure.message()));
    }
    return QString();
}

QString copyDataFolder(const QString &from, const QString &to)
{
    const QString source = from + QLatin1Char('/') + dataFolderName();
    const QString target = to + QLatin1Char('/') + dataFolderName();
    // An existing target is refused, so nothing already there is overwritten or merged into.
    if (QFileInfo::exists(target))
        return QStringLiteral("%1 はもうあります").arg(target);
    if (!QDir().mkpath(to))
        return QStringLiteral("フォルダー %1 を作れません").arg(to);
    // The staging folder sits in the target's own parent, so the final rename stays within one
    // file system. Its random suffix keeps two copies from clashing, and auto-removal deletes it
    // on every early return.
    QTemporaryDir staging(to + QStringLiteral("/.買う物-XXXXXX"));
    if (!staging.isValid())
        return QStringLiteral("%1 に書けません").arg(to);
    QDirIterator it(source, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Each copy path swaps the source prefix for the staging path. For example, source
        // "/a/買う物" and entry "/a/買う物/x/y.csv" give the staging path + "/x/y.csv".
        const QString copy = staging.path() + path.mid(source.size());
        const QFileInfo info = it.fileInfo();
        // A symbolic link to a folder is not recreated as a folder. It goes to QFile::copy like
        // any file.
        if (info.isDir() && !info.isSymLink()) {
            if (!QDir().mkpath(copy))
                return QStringLiteral("フォルダー %1 を作れません").arg(copy);
        } else if (!QDir().mkpath(QFileInfo(copy).path()) || !QFile::copy(path, copy)) {
            return QStringLiteral("%1 を写せません").arg(path);
        } else {
            // Installed files are read-only; the copy is the user's to change.
            QFile::setPermissions(copy, QFile::permissions(copy) | QFileDevice::WriteOwner);
        }
    }
    // Only this rename makes the target appear, so a failure at any earlier step leaves no partial
    // 買う物 behind.
    if (!QDir().rename(staging.path(), target))
        return QStringLiteral("%1 を作れません").arg(target);
    // Auto-removal is turned off once the staging folder has become the target, so nothing is
    // removed on leaving.
    staging.setAutoRemove(false);
    // QTemporaryDir makes its folder owner-only. The finished folder is opened to rwxr-xr-x, like
    // an ordinary folder.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                      | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                      | QFileDevice::ExeOther);
    return QString();
}

} // namespace prep
