#include "prep/Trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace prep {

bool isInTrash(const QString &path)
{
    const QStringList steps = QDir::cleanPath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype i = 1; i + 1 < steps.size(); ++i) {
        if (steps[i] != QLatin1String("files"))
            continue;
        const QString &above = steps[i - 1];
        if (above == QLatin1String("Trash") || above.startsWith(QLatin1String(".Trash-")))
            return true;
        if (i >= 2 && steps[i - 2] == QLatin1String(".Trash"))
            return true;
    }
    return false;
}

bool moveToTrash(const QString &path)
{
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    QString inTrash;
    if (!QFile::moveToTrash(path, &inTrash))
        return false;
    if (isInTrash(inTrash))
        return true;
    if (inTrash.isEmpty() || !QFileInfo::exists(inTrash))
        return false;
    // Moved somewhere that is no trash: back to its place, and the record of
    // it, and the folders made for both when they are left empty, away.
    QDir().rename(inTrash, path);
    const QFileInfo moved(inTrash);
    const QString filesFolder = moved.path();
    const QString infoFolder = QFileInfo(filesFolder).path() + QStringLiteral("/info");
    QFile::remove(infoFolder + QLatin1Char('/') + moved.fileName() + QStringLiteral(".trashinfo"));
    QDir().rmdir(filesFolder);
    QDir().rmdir(infoFolder);
    return false;
}

} // namespace prep
