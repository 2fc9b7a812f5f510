/*
 * Carries out, and describes beforehand, the mechanical fixes of the data folder check. applyFix
 * resolves a problem's fixSource and fixTarget against the checked folder and hands them to the
 * line-end mender or the bitmap writer, according to FixKind. Every file they write goes through
 * replaceFile, which gives the whole new content to a HostSaveFile and commits it. fixDescription
 * reads the same fields to word the change, and distinctFixes keeps one problem per target file,
 * so no file is fixed twice.
 */
#include "prep/DataFixes.h"

#include "common/Failure.h"
#include "prep/PictureFormats.h"
#include "prep/Texts.h"
#include "toolkit/HostSaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <string>
#include <string_view>

namespace prep {

namespace {

QString absolutePath(const QString &folder, const QString &relative)
{
    // Relative names in a problem are resolved against the checked folder, not the current
    // directory; an absolute name comes back as it is.
    return QDir(folder).absoluteFilePath(relative);
}

// Takes the bytes of a file; gives them with a carriage return before every
// line feed that has none before it.
QByteArray withCrLf(const QByteArray &bytes)
{
    QByteArray mended;
    // One extra byte per line feed covers the worst case, where no line feed has a carriage return
    // yet.
    mended.reserve(bytes.size() + bytes.count('\n'));
    char previous = '\0';
    for (const char c : bytes) {
        // Tracing "a\nb\r\n": the first line feed follows 'a' and gains a carriage return, the
        // second follows '\r' and is copied alone, giving "a\r\nb\r\n".
        if (c == '\n' && previous != '\r')
            mended.append('\r');
        mended.append(c);
        previous = c;
    }
    return mended;
}

// Writes bytes to a file by replacing it whole. Raises EInOutError.
void replaceFile(const QString &path, const QByteArray &bytes)
{
    toolkit::HostSaveFile file = toolkit::HostSaveFile::create(QFile::encodeName(path).toStdString(),
                                                               toolkit::HostSaveFile::InPlace::Refused);
    // Only the commit after the write puts the new content at path; a write that raises
    // EInOutError never reaches it, and the exception goes on to the caller.
    file.write(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    file.commit();
}

// The name under which a picture bearing a bitmap's name is kept: <name>.<extension>
// beside it, or <name>-original.<extension>, <name>-original-2.<extension> and
// so on, the first that is free.
QString keptPicturePath(const QString &bitmapPath, const QString &extension)
{
    const QFileInfo bitmap(bitmapPath);
    const QString stem = bitmap.path() + QLatin1Char('/') + bitmap.completeBaseName();
    QString path = stem + QLatin1Char('.') + extension;
    // QFileInfo::exists follows links, so a dangling symbolic link reads as absent; the isSymLink
    // test keeps such a name from being taken. For apple.bmp kept as png, the tries run apple.png,
    // apple-original.png, apple-original-2.png.
    for (int n = 1; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
        path = stem + (n == 1 ? QStringLiteral("-original") : QStringLiteral("-original-%1").arg(n))
            + QLatin1Char('.') + extension;
    return path;
}

bool readAll(const QString &path, QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    // A read error partway through counts as failure, even though some bytes were read.
    return file.error() == QFileDevice::NoError;
}

FixOutcome failed(const QString &reason) { return FixOutcome{false, reason}; }

FixOutcome mendLineEnds(const QString &path, Language language)
{
    QByteArray bytes;
    if (!readAll(path, bytes))
        return failed(
            inLanguage(language, QStringLiteral("%1 を読めません"), QStringLiteral("cannot read %1"))
                .arg(path));
    const QByteArray mended = withCrLf(bytes);
    // A file already in CR LF throughout is not written at all, yet the fix counts as done.
    if (mended == bytes)
        return FixOutcome{true, QString()};
    replaceFile(path, mended);
    return FixOutcome{true, QString()};
}

FixOutcome writeBitmap(const QString &sourcePath, const QString &targetPath, bool inPlace, Language language)
{
    QByteArray original;
    if (!readAll(sourcePath, original))
        return failed(
            inLanguage(language, QStringLiteral("%1 を読めません"), QStringLiteral("cannot read %1"))
                .arg(sourcePath));
    QString error;
    // The picture is decoded before any file is touched, so an unreadable picture fails with
    // nothing written.
    const QImage picture = readUprightOnWhite(original, error);
    if (picture.isNull())
        return failed(inLanguage(language, QStringLiteral("%1 を絵として読めません: %2"),
                                 QStringLiteral("cannot read %1 as a picture: %2"))
                          .arg(sourcePath, error));
    const QByteArray bitmap = bitmap24File(picture);
    // In place, source and target are one file: its original bytes are first written beside it,
    // under the extension of their own format, and only then is the file overwritten with the
    // bitmap.
    if (inPlace) {
        const QString format =
            readableFormat(std::string_view(original.constData(), std::size_t(original.size())));
        replaceFile(keptPicturePath(targetPath, formatExtension(format)), original);
    } else if (QFileInfo::exists(targetPath) || QFileInfo(targetPath).isSymLink()) {
        return failed(
            inLanguage(language, QStringLiteral("%1 はもうあります"), QStringLiteral("%1 is there already"))
                .arg(targetPath));
    }
    replaceFile(targetPath, bitmap);
    return FixOutcome{true, QString()};
}

} // namespace

QString fixDescription(const QString &folder, const Problem &problem, Language language)
{
    switch (problem.fix) {
    case FixKind::None: return QString();
    case FixKind::CrLfLineEnds:
        return inLanguage(language, QStringLiteral("%1: LF だけの行の終わりを CR LF にします"),
                          QStringLiteral("%1: lines ending in a line feed alone will end in CR LF"))
            .arg(problem.fixTarget);
    case FixKind::BitmapFromPicture:
        // Source equal to target means the picture already bears the bitmap's name, so the
        // description names the file its original content will be kept in, chosen from the folder
        // as it is when described.
        if (problem.fixSource == problem.fixTarget) {
            QByteArray bytes;
            readAll(absolutePath(folder, problem.fixSource), bytes);
            const QString format =
                readableFormat(std::string_view(bytes.constData(), std::size_t(bytes.size())));
            const QString kept =
                QFileInfo(keptPicturePath(absolutePath(folder, problem.fixTarget), formatExtension(format)))
                    .fileName();
            return inLanguage(
                       language,
                       QStringLiteral(
                           "%1: 元の中身を %2 として残し、%1 を 24 ビットの Windows ビットマップにします"),
                       QStringLiteral(
                           "%1: its content will be kept as %2, and %1 rewritten as a 24-bit Windows bitmap"))
                .arg(problem.fixTarget, kept);
        }
        return inLanguage(
                   language,
                   QStringLiteral(
                       "%2: %1 から 24 ビットの Windows ビットマップを作ります（%1 はそのまま残します）"),
                   QStringLiteral("%2: will be made from %1 as a 24-bit Windows bitmap (%1 stays as it is)"))
            .arg(problem.fixSource, problem.fixTarget);
    }
    return QString();
}

std::vector<Problem> distinctFixes(const std::vector<Problem> &problems)
{
    std::vector<Problem> fixes;
    QSet<QString> targets;
    for (const Problem &problem : problems) {
        // The first problem for each fixTarget is kept. Three lines of one catalogue flagged for
        // line feeds all have that catalogue as target, so they give one fix.
        if (problem.fix == FixKind::None || targets.contains(problem.fixTarget))
            continue;
        targets.insert(problem.fixTarget);
        fixes.push_back(problem);
    }
    return fixes;
}

FixOutcome applyFix(const QString &folder, const Problem &problem, Language language)
{
    // Only EInOutError, which replaceFile raises, is caught and turned into the reason text;
    // std::bad_alloc passes through.
    try {
        switch (problem.fix) {
        case FixKind::None: return FixOutcome{true, QString()};
        case FixKind::CrLfLineEnds: return mendLineEnds(absolutePath(folder, problem.fixTarget), language);
        case FixKind::BitmapFromPicture:
            return writeBitmap(absolutePath(folder, problem.fixSource),
                               absolutePath(folder, problem.fixTarget),
                               problem.fixSource == problem.fixTarget, language);
        }
    } catch (const EInOutError &failure) {
        return failed(ioFailureText(failure, language));
    }
    // Reached only for a FixKind value outside the named cases, which counts as done with nothing
    // changed.
    return FixOutcome{true, QString()};
}

} // namespace prep
