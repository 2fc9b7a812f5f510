/*
 * Saves an edited PrepDocument back into its data folder, in stages that keep the folder unchanged
 * for as long as a failure can still be undone. Saving::run first gathers every file's bytes,
 * reading any pictures it must copy. It then renames the catalogues and picture folders of renamed
 * kinds and makes missing folders, logging each change as a Step. All files are staged and flushed
 * before any is committed, and a failure up to that point undoes the steps in reverse. After the
 * commits, files of removed kinds go to the trash or, if the DeleteQuestion agrees, are deleted,
 * and the document is marked saved.
 */
#include "prep/DataFolderSave.h"

#include "common/DataPaths.h"
#include "common/Failure.h"
#include "common/IoErrorMessages.h"
#include "prep/PictureFormats.h"
#include "prep/PrepDocument.h"
#include "prep/Texts.h"
#include "prep/Trash.h"
#include "toolkit/Cp932.h"
#include "toolkit/HostFiles.h"
#include "toolkit/HostSaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <optional>

namespace prep {

namespace {

// The reason a file operation failed, as a person reads it.
QString failureText(int code)
{
    // Three codes for a full disk, a read-only file system and an exceeded quota get their own
    // wording; any other code falls back to the shared message, which comes in CP932 and is
    // converted.
    switch (code) {
    case ENOSPC: return QStringLiteral("ディスクがいっぱいです");
    case EROFS: return QStringLiteral("書き込みのできないファイルシステムです");
    case EDQUOT: return QStringLiteral("ディスクの割り当てを超えます");
    default: break;
    }
    return toolkit::fromCp932(common::ioErrorMessage(code));
}

QString relativeTo(const QString &folder, const QString &path)
{
    return QDir(folder).relativeFilePath(path);
}

// A file to write: where, and its bytes.
struct Write {
    QString target;
    std::string bytes;
};

// A change of the folder's structure made before the files are written,
// undone when writing them fails.
struct Step {
    // Renamed keeps both from and to, so the rename can be run backwards; MadeFolder uses only
    // from, the folder to remove again.
    enum Kind { Renamed, MadeFolder } kind;
    QString from;
    QString to;
};

class Saving {
public:
    Saving(PrepDocument &document, const DeleteQuestion &question) : m_document(document), m_question(question) {}
    SaveOutcome run();

private:
    QString host(std::string_view cp932Path) const { return m_document.hostPath(cp932Path); }
    bool rename(const QString &from, const QString &to);
    bool makeFolder(const QString &folder);
    void undoSteps();
    void removeKindFiles();

    PrepDocument &m_document;
    const DeleteQuestion &m_question;
    // Shared by every stage of run: the helpers set failure and append notes here, and run returns
    // it.
    SaveOutcome m_outcome;
    // Holds only the changes made so far; cleared once the files are committed, so nothing is
    // undone after that point.
    std::vector<Step> m_steps;
};

bool Saving::rename(const QString &from, const QString &to)
{
    // A source that is not there is no failure, for example a kind with no picture folder yet;
    // then there is nothing to carry, and no step is logged.
    if (!QFileInfo::exists(from))
        return true;
    // An existing target stops the save rather than being replaced by the rename.
    if (QFileInfo::exists(to)) {
        m_outcome.failure = QStringLiteral("%1 がもうあるので、名前を変えられません").arg(relativeTo(m_document.folder(), to));
        return false;
    }
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        m_outcome.failure = QStringLiteral("%1 の名前を変えられません: %2")
                                .arg(relativeTo(m_document.folder(), from), failureText(errno));
        return false;
    }
    m_steps.push_back({Step::Renamed, from, to});
    return true;
}

bool Saving::makeFolder(const QString &folder)
{
    // Makes only one level. An existing folder logs no step, so undoing never removes a folder
    // this save did not make.
    if (QFileInfo(folder).isDir())
        return true;
    if (!QDir().mkdir(folder)) {
        m_outcome.failure = QStringLiteral("フォルダー %1 を作れません").arg(relativeTo(m_document.folder(), folder));
        return false;
    }
    m_steps.push_back({Step::MadeFolder, folder, QString()});
    return true;
}

void Saving::undoSteps()
{
    // Steps are undone newest first, so a folder made inside a renamed one is removed before that
    // rename is reversed.
    for (auto step = m_steps.rbegin(); step != m_steps.rend(); ++step) {
        if (step->kind == Step::Renamed)
            std::rename(QFile::encodeName(step->to).constData(), QFile::encodeName(step->from).constData());
        else
            QDir().rmdir(step->from);
    }
    m_steps.clear();
}

void Saving::removeKindFiles()
{
    for (const auto &removed : m_document.removedKinds()) {
        bool stillListed = false;
        // A kind removed and then listed again under the same disk name keeps its files.
        for (const auto &kind : m_document.kinds())
            stillListed = stillListed || kind->diskName == removed->diskName;
        if (stillListed)
            continue;
        const QString csv = host(common::cataloguePath(removed->diskName));
        // A picture path built for the name x gives, through its path(), the kind's picture
        // folder, which is what is removed.
        const QString picture = host(common::picturePath(removed->diskName, "x"));
        for (const QString &path : {csv, picture.isEmpty() ? QString() : QFileInfo(picture).path()}) {
            if (path.isEmpty() || !QFileInfo(path).exists())
                continue;
            const QString shown = relativeTo(m_document.folder(), path);
            // The trash is tried first. Only when that fails is the question asked, and a refusal
            // or an empty question leaves the file where it is, with a note.
            if (moveToTrash(path))
                continue;
            if (m_question && m_question(path)) {
                const bool deleted = QFileInfo(path).isDir() ? QDir(path).removeRecursively() : QFile::remove(path);
                if (!deleted)
                    m_outcome.notes.append(QStringLiteral("%1 を削除できませんでした").arg(shown));
            } else {
                m_outcome.notes.append(QStringLiteral("%1 はごみ箱に移せなかったので、そのまま残しました").arg(shown));
            }
        }
    }
}

SaveOutcome Saving::run()
{
    const QString folder = m_document.folder();
    std::vector<Write> writes;
    // Everything read and made before the first change.
    try {
        for (const auto &kind : m_document.kinds()) {
            // A disk name that differs from the name means the kind is being renamed, which
            // changes the kinds on disk even when the kinds file itself is unchanged.
            if (!kind->diskName.empty() && kind->diskName != kind->name)
                m_outcome.kindsChanged = true;
            // Kinds never loaded, or that failed to load, are not written, so their files stay as
            // they are.
            if (!kind->loaded || !kind->loadFailure.isEmpty())
                continue;
            if (m_document.catalogueChanged(*kind)) {
                writes.push_back({host(common::cataloguePath(kind->name)), m_document.catalogueBytes(*kind)});
                m_outcome.goodsChanged = true;
            }
            for (const Goods &goods : kind->goods) {
                // Targets use the kind's new name: the renames below run before any write, so each
                // file lands in the renamed folder.
                const QString target = host(common::picturePath(kind->name, goods.nameBytes()));
                if (target.isEmpty())
                    continue;
                // A new picture is encoded as a 24-bit bitmap. A picture filed under another name,
                // as after renaming goods, is copied byte for byte from the kind's folder on disk.
                if (goods.newPicture) {
                    const QByteArray bitmap = bitmap24File(*goods.newPicture);
                    writes.push_back({target, std::string(bitmap.constData(), std::size_t(bitmap.size()))});
                    m_outcome.goodsChanged = true;
                } else if (!goods.pictureName.empty() && goods.pictureName != goods.nameBytes()) {
                    writes.push_back(
                        {target, toolkit::readWholeFile(common::picturePath(kind->diskName, goods.pictureName),
                                                        m_document.base())});
                    m_outcome.goodsChanged = true;
                }
            }
        }
        // The kinds file last: should a later file fail to take its place,
        // no kind is listed whose catalogue is not there yet.
        if (m_document.kindsFileChanged()) {
            writes.push_back({host(common::kindsFilePath()), m_document.kindsFileBytes()});
            m_outcome.kindsChanged = true;
        }
    } catch (const EInOutError &failure) {
        // Any EInOutError while gathering comes before the first change, so the folder is
        // untouched.
        m_outcome.failure = QStringLiteral("保存できませんでした（ファイルはどれも元のままです）: 絵を読めません: %1")
                                .arg(ioFailureText(failure, Language::Japanese));
        return m_outcome;
    }
    for (const Write &write : writes) {
        // host gives an empty path for a name that leads outside the data folder; such a write
        // stops the save before any change.
        if (write.target.isEmpty()) {
            m_outcome.failure = QStringLiteral("保存できませんでした: 「買う物」の外を指す名前があります");
            return m_outcome;
        }
    }

    // Kinds renamed take their files along; folders for new pictures.
    bool structured = true;
    for (const auto &kind : m_document.kinds()) {
        if (!structured)
            break;
        if (!kind->diskName.empty() && kind->diskName != kind->name) {
            // The catalogue is renamed first, and the picture folder only if that worked; the loop
            // stops at the first failure.
            structured = rename(host(common::cataloguePath(kind->diskName)), host(common::cataloguePath(kind->name)))
                         && rename(QFileInfo(host(common::picturePath(kind->diskName, "x"))).path(),
                                   QFileInfo(host(common::picturePath(kind->name, "x"))).path());
        }
    }
    for (std::size_t i = 0; structured && i < writes.size(); ++i)
        structured = makeFolder(QFileInfo(writes[i].target).path());
    if (!structured) {
        // Both the renames and the folders made are reversed, leaving the folder as it was before
        // the save.
        undoSteps();
        m_outcome.failure = QStringLiteral("保存できませんでした（ファイルはどれも元のままです）: ") + m_outcome.failure;
        return m_outcome;
    }

    // Every file written and on disk before any takes its place.
    std::vector<toolkit::HostSaveFile> staged;
    staged.reserve(writes.size());
    for (const Write &write : writes) {
        try {
            staged.push_back(toolkit::HostSaveFile::create(QFile::encodeName(write.target).toStdString(),
                                                           toolkit::HostSaveFile::InPlace::Refused));
            staged.back().write(write.bytes);
            // Flushed here so that a full disk shows up before any file replaces its original.
            staged.back().flush();
        } catch (const EInOutError &failure) {
            staged.clear();
            // No file has been committed yet, so undoing the steps brings the folder back to how
            // it was before.
            undoSteps();
            m_outcome.failure = QStringLiteral("保存できませんでした（ファイルはどれも元のままです）: %1: %2")
                                    .arg(relativeTo(folder, write.target), failureText(failure.code()));
            return m_outcome;
        }
    }
    for (std::size_t i = 0; i < staged.size(); ++i) {
        try {
            // Commits run in the order the writes were gathered, so the kinds file comes last.
            staged[i].commit();
            m_outcome.written.append(relativeTo(folder, writes[i].target));
        } catch (const EInOutError &failure) {
            // A failed commit keeps the files already committed and the renames; the failed file
            // and those after it are not committed.
            m_outcome.failure = QStringLiteral("%1 を保存できませんでした: %2（それより前のファイルは保存しました）")
                                    .arg(relativeTo(folder, writes[i].target), failureText(failure.code()));
            return m_outcome;
        }
    }
    // Clearing the log keeps the renames; nothing after this point undoes them.
    m_steps.clear();
    // Files of removed kinds are removed only after every write is committed, so a save that fails
    // never removes them.
    removeKindFiles();
    m_document.markSaved();
    m_outcome.saved = true;
    return m_outcome;
}

} // namespace

QStringList saveObstacles(const PrepDocument &document)
{
    QStringList obstacles;
    for (const auto &kind : document.kinds()) {
        for (std::size_t i = 0; i < kind->goods.size(); ++i) {
            const Goods &goods = kind->goods[i];
            // A name read from the file and left as it was is written back as it was.
            if (!goods.loadedFields.empty() && goods.nameBytes() == goods.loadedFields.front())
                continue;
            const QString problem = document.goodsNameProblem(*kind, i);
            if (!problem.isEmpty())
                obstacles.append(QStringLiteral("%1: %2: %3").arg(kind->displayName(), goods.name(), problem));
        }
    }
    return obstacles;
}

SaveOutcome saveDocument(PrepDocument &document, const DeleteQuestion &deleteOutright)
{
    // A fresh Saving for each call, so its outcome and its steps start empty.
    return Saving(document, deleteOutright).run();
}

} // namespace prep
