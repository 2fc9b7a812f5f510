/*
 * Builds a preview folder where one kind looks as it would after a save, while the data folder
 * itself stays untouched. Each other entry of the data folder is linked in as it stands, along
 * with the kind's existing pictures. Pictures the save would write, and renamed pictures, are
 * written or relinked under their new names, and the catalogue is written last from the document's
 * bytes. kindIsSaved tells whether the kind on disk already matches the document, with no rename,
 * catalogue change or pending picture. makePreviewFolder returns an empty string on success and a
 * message on failure.
 */
#include "prep/PreviewFolder.h"

#include "common/DataPaths.h"
#include "prep/DataFolders.h"
#include "prep/PictureFormats.h"
#include "prep/PrepDocument.h"
#include "toolkit/HostFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace prep {

namespace {

QString hostName(std::string_view cp932Path) { return QString::fromStdString(toolkit::hostFileName(cp932Path)); }

// The old file is removed first, so a link left at the path is replaced rather than written
// through into the data folder.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile::remove(path);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

bool kindIsSaved(const PrepDocument &document, const Kind &kind)
{
    // A kind whose disk name differs from its name is a rename that is not yet on disk.
    if (kind.diskName != kind.name || document.catalogueChanged(kind))
        return false;
    for (const Goods &goods : kind.goods) {
        // A pending new picture, or a picture whose file name differs from the goods name, still
        // has to be written.
        if (goods.newPicture || (!goods.pictureName.empty() && goods.pictureName != goods.nameBytes()))
            return false;
    }
    return true;
}

QString makePreviewFolder(const PrepDocument &document, const Kind &kind, const QString &folder)
{
    const QString data = document.folder() + QLatin1Char('/') + dataFolderName();
    const QString copy = folder + QLatin1Char('/') + dataFolderName();
    const QString catalogue = hostName(common::cataloguePath(kind.name));
    // The path() of a picture path is the kind's picture folder; the file part is dropped.
    const QString pictures = QFileInfo(hostName(common::picturePath(kind.name, "x"))).path();
    // A kind with no disk name has no picture folder on disk yet.
    const QString oldPictures =
        kind.diskName.empty() ? QString() : QFileInfo(hostName(common::picturePath(kind.diskName, "x"))).path();
    const QString failure = QStringLiteral("見本のためのフォルダーを作れません");
    if (!QDir().mkpath(folder + QLatin1Char('/') + pictures))
        return failure;

    // Every other kind's files as they are, for pictures shared from them.
    for (const QFileInfo &entry : QDir(data).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString relative = dataFolderName() + QLatin1Char('/') + entry.fileName();
        // These paths are rebuilt below for the kind, so linking them here would mix in its old
        // state.
        if (relative == catalogue || relative == pictures || relative == oldPictures)
            continue;
        // A failed link is not reported.
        QFile::link(entry.absoluteFilePath(), folder + QLatin1Char('/') + relative);
    }
    // The kind's own pictures as they are, then those the save would write.
    if (!oldPictures.isEmpty()) {
        const QString source = document.folder() + QLatin1Char('/') + oldPictures;
        for (const QFileInfo &entry : QDir(source).entryInfoList(QDir::Files | QDir::Hidden))
            QFile::link(entry.absoluteFilePath(), folder + QLatin1Char('/') + pictures + QLatin1Char('/') + entry.fileName());
    }
    for (const Goods &goods : kind.goods) {
        // Goods whose picture path does not resolve get no picture in the preview.
        const std::optional<std::string> target = common::resolveDataPath(common::picturePath(kind.name, goods.nameBytes()));
        if (!target)
            continue;
        const QString path = folder + QLatin1Char('/') + hostName(*target);
        if (goods.newPicture) {
            if (!writeBytes(path, bitmap24File(*goods.newPicture)))
                return failure;
        } else if (!goods.pictureName.empty() && goods.pictureName != goods.nameBytes()) {
            // The kind's old pictures were linked in above under their old file names, so the
            // target name may already be taken.
            QFile::remove(path);
            QFile::link(document.hostPath(common::picturePath(kind.diskName, goods.pictureName)), path);
        }
    }
    const std::string bytes = document.catalogueBytes(kind);
    if (!writeBytes(folder + QLatin1Char('/') + catalogue, QByteArray(bytes.data(), qsizetype(bytes.size()))))
        return failure;
    return QString();
}

} // namespace prep
