/*
 * A data folder is held here in memory: open reads the kinds list, ensureLoaded reads a kind's
 * catalogue and its pictures only when first needed, and the edit methods change the lists and
 * announce each change by signal. The save-side methods rebuild the kinds file and catalogues from
 * the current state and compare them with the bytes as read, and markSaved then makes the written
 * state the new read state. Each kind keeps two names: name, changed by edits, and diskName, under
 * which its files stay until markSaved copies name over it.
 */
#include "prep/PrepDocument.h"

#include "catalogue/LineSplit.h"
#include "catalogue/RowJoin.h"
#include "common/DataPaths.h"
#include "common/Failure.h"
#include "common/IoErrorMessages.h"
#include "prep/DataFolders.h"
#include "prep/NameRules.h"
#include "prep/Texts.h"
#include "toolkit/Cp932.h"
#include "toolkit/HostFiles.h"
#include "toolkit/PictureLoader.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace prep {

namespace {

bool isOwnPictureName(std::string_view name)
{
    // A name with a backslash shares a picture of another folder.
    return !name.empty() && toolkit::hostFileName(name).find('/') == std::string::npos;
}

// Converts a name to code page 932 so it can be compared with the stored name bytes.
std::string bytesOf(const QString &text) { return toolkit::toCp932(text); }

} // namespace

QString Goods::name() const { return toolkit::fromCp932(nameBytes()); }
QString Goods::price() const { return toolkit::fromCp932(priceBytes()); }

std::string Goods::text() const
{
    // Unedited goods give back their line exactly as read, keeping its original quoting and
    // spacing; only edited or new goods are rejoined from the fields.
    if (!edited())
        return line.text;
    return catalogue::joinRow(std::span<const std::string>(fields));
}

QString Kind::displayName() const { return toolkit::fromCp932(name); }

PrepDocument::PrepDocument(QObject *parent) : QObject(parent) {}

// Every check and read happens before any member is assigned, so each early return leaves the open
// document as it was.
QString PrepDocument::open(const QString &folder)
{
    if (!holdsDataFolder(folder))
        return QStringLiteral("フォルダー %1 には「買う物」がありません").arg(folder);
    toolkit::BaseFolder base;
    try {
        base = toolkit::BaseFolder::open(QFile::encodeName(folder).toStdString());
    } catch (const EInOutError &failure) {
        return QStringLiteral("フォルダー %1 を開けません: %2").arg(folder, ioFailureText(failure, Language::Japanese));
    }
    std::string bytes;
    bool onDisk = true;
    try {
        bytes = toolkit::readWholeFile(common::kindsFilePath(), base);
    } catch (const EInOutError &failure) {
        // Code 2 does not fail the open: bytes stay empty, giving an empty kinds list, and the
        // kinds file is marked as not on disk.
        if (failure.code() != 2)
            return QStringLiteral("種類の一覧「買う物の種類.txt」を読めません: %1")
                .arg(ioFailureText(failure, Language::Japanese));
        onDisk = false;
    }
    m_folder = folder;
    m_base = std::move(base);
    m_loadedKinds = splitKindsFile(bytes);
    m_kindsFileOnDisk = onDisk;
    m_kinds.clear();
    m_removed.clear();
    // Each kind starts with name equal to diskName and loaded false; its catalogue is read later
    // by ensureLoaded.
    for (const std::string &name : m_loadedKinds.kinds) {
        auto kind = std::make_shared<Kind>();
        kind->name = name;
        kind->diskName = name;
        m_kinds.push_back(std::move(kind));
    }
    Q_EMIT opened();
    Q_EMIT kindsChanged();
    return QString();
}

QString PrepDocument::hostPath(std::string_view cp932Path) const
{
    const std::optional<std::string> file = toolkit::resolvedFileName(cp932Path, m_base);
    // A path the resolver refuses comes back as an empty string.
    return file ? QString::fromStdString(*file) : QString();
}

int PrepDocument::indexOf(const Kind *kind) const
{
    // Matches by pointer identity; a kind taken out of the list, such as a removed one, gives -1.
    for (std::size_t i = 0; i < m_kinds.size(); ++i) {
        if (m_kinds[i].get() == kind)
            return int(i);
    }
    return -1;
}

void PrepDocument::ensureLoaded(Kind &kind)
{
    if (kind.loaded)
        return;
    // loaded is set first, so a kind whose read failed is not read again, and its goods stay empty
    // with loadFailure set.
    kind.loaded = true;
    kind.goods.clear();
    // A kind with no disk name has no files yet and gets an empty catalogue with catalogueOnDisk
    // false.
    if (kind.diskName.empty())
        return;
    if (kindNameFault(kind.diskName)) {
        kind.loadFailure = QStringLiteral("この種類の名前では品物表を読めません");
        return;
    }
    std::string bytes;
    try {
        bytes = toolkit::readWholeFile(common::cataloguePath(kind.diskName), m_base);
        kind.catalogueOnDisk = true;
    } catch (const EInOutError &failure) {
        // Codes 2 and 3 leave bytes empty and catalogueOnDisk false, giving an empty catalogue
        // rather than a failure.
        if (failure.code() != 2 && failure.code() != 3) {
            kind.loadFailure = QStringLiteral("品物表を読めません: %1").arg(ioFailureText(failure, Language::Japanese));
            return;
        }
    }
    // loadedBytes keeps the bytes from before the line-end mending, so catalogueChanged sees a
    // mended catalogue as differing from the file and the save writes it.
    kind.loadedBytes = bytes;
    if (holdsLineFeedsAlone(bytes)) {
        bytes = withCrLfLineEnds(bytes);
        kind.lineEndsMended = true;
    }
    CatalogueText text = splitCatalogue(bytes);
    kind.tail = std::move(text.tail);
    for (CatalogueLine &line : text.lines) {
        Goods goods;
        catalogue::splitLine(line.text, goods.fields);
        // An empty line still gets one empty field, keeping the at-least-one-field rule that
        // nameBytes and the row join rely on.
        if (goods.fields.empty())
            goods.fields.emplace_back();
        // Copying the fields makes edited() false until a field changes.
        goods.loadedFields = goods.fields;
        goods.line = std::move(line);
        const std::string name = goods.nameBytes();
        if (isOwnPictureName(name)) {
            const QString file = hostPath(common::picturePath(kind.diskName, name));
            // pictureName is set only when the item's picture exists as a regular file inside the
            // data folder.
            if (!file.isEmpty() && QFileInfo(file).isFile())
                goods.pictureName = name;
        }
        kind.goods.push_back(std::move(goods));
    }
}

QString PrepDocument::kindNameProblem(const QString &name, const Kind *kind) const
{
    // The name rules come first; then duplicates among the current kinds, matching both name and
    // diskName so a renamed kind's old disk name stays taken; then removed kinds, whose files stay
    // until the save.
    if (const std::optional<NameFault> fault = kindNameFault(name))
        return nameFaultText(*fault, Language::Japanese);
    const std::string bytes = bytesOf(name);
    for (const auto &other : m_kinds) {
        if (other.get() != kind && (other->name == bytes || other->diskName == bytes))
            return QStringLiteral("同じ名前の種類がもうあります");
    }
    for (const auto &removed : m_removed) {
        if (removed->diskName == bytes)
            return QStringLiteral("削除した種類と同じ名前です（先に保存してください）");
    }
    // Only when renaming a kind that has files on disk to new bytes: its catalogue or picture
    // folder must not collide with existing ones; the picture folder is the parent path of the
    // picture path of an item x in that kind.
    if (kind && !kind->diskName.empty() && kind->diskName != bytes) {
        const QString csv = hostPath(common::cataloguePath(bytes));
        const QString pictures = hostPath(common::picturePath(bytes, "x"));
        if ((!csv.isEmpty() && QFileInfo::exists(csv))
            || (!pictures.isEmpty() && QFileInfo::exists(QFileInfo(pictures).path())))
            return QStringLiteral("この名前の品物表か絵のフォルダーがもうあります");
    }
    return QString();
}

QString PrepDocument::goodsNameProblem(const Kind &kind, std::size_t index) const
{
    // The index is passed as long so that the goods at index are skipped in the duplicate search.
    return goodsNameProblem(kind, kind.goods[index].name(), long(index));
}

QString PrepDocument::goodsNameProblem(const Kind &kind, const QString &name, long index) const
{
    // Checks against the kind's current name; an index of -1 matches no position, so a new name is
    // compared with all goods.
    if (const std::optional<NameFault> fault = itemNameFault(kind.name, name))
        return nameFaultText(*fault, Language::Japanese);
    const std::string bytes = bytesOf(name);
    for (std::size_t i = 0; i < kind.goods.size(); ++i) {
        if (long(i) != index && kind.goods[i].nameBytes() == bytes)
            return QStringLiteral("同じ名前の品物がもうあります");
    }
    return QString();
}

void PrepDocument::insertKind(std::size_t index, std::shared_ptr<Kind> kind)
{
    // Taking the kind off m_removed first means undoing a removal also cancels the move of its
    // files to the trash.
    m_removed.erase(std::remove(m_removed.begin(), m_removed.end(), kind), m_removed.end());
    // The index is clamped to the list size, so an index past the end appends.
    m_kinds.insert(m_kinds.begin() + std::ptrdiff_t(std::min(index, m_kinds.size())), std::move(kind));
    Q_EMIT kindsChanged();
}

std::shared_ptr<Kind> PrepDocument::takeKind(std::size_t index, bool filesToTrash)
{
    std::shared_ptr<Kind> kind = m_kinds[index];
    m_kinds.erase(m_kinds.begin() + std::ptrdiff_t(index));
    // Only kinds with a disk name have files, so kinds never saved are not queued for the trash.
    if (filesToTrash && !kind->diskName.empty())
        m_removed.push_back(kind);
    Q_EMIT kindsChanged();
    return kind;
}

void PrepDocument::moveKind(std::size_t from, std::size_t to)
{
    std::shared_ptr<Kind> kind = m_kinds[from];
    m_kinds.erase(m_kinds.begin() + std::ptrdiff_t(from));
    // to is the position in the list after the erase: moving 0 to 2 in [A, B, C] gives [B, C, A].
    m_kinds.insert(m_kinds.begin() + std::ptrdiff_t(to), std::move(kind));
    Q_EMIT kindsChanged();
}

void PrepDocument::renameKind(Kind &kind, const std::string &name)
{
    // Only name changes; diskName keeps the files' old name until markSaved.
    kind.name = name;
    Q_EMIT kindsChanged();
    Q_EMIT goodsChanged(&kind);
}

void PrepDocument::insertGoods(Kind &kind, std::size_t index, Goods goods)
{
    // The index is clamped like insertKind's, so one past the end appends.
    kind.goods.insert(kind.goods.begin() + std::ptrdiff_t(std::min(index, kind.goods.size())), std::move(goods));
    Q_EMIT goodsChanged(&kind);
}

Goods PrepDocument::takeGoods(Kind &kind, std::size_t index)
{
    Goods goods = std::move(kind.goods[index]);
    kind.goods.erase(kind.goods.begin() + std::ptrdiff_t(index));
    Q_EMIT goodsChanged(&kind);
    return goods;
}

void PrepDocument::moveGoods(Kind &kind, std::size_t from, std::size_t to)
{
    Goods goods = std::move(kind.goods[from]);
    kind.goods.erase(kind.goods.begin() + std::ptrdiff_t(from));
    // As in moveKind, to is the goods' final position.
    kind.goods.insert(kind.goods.begin() + std::ptrdiff_t(to), std::move(goods));
    Q_EMIT goodsChanged(&kind);
}

void PrepDocument::replaceGoods(Kind &kind, std::size_t index, Goods goods)
{
    kind.goods[index] = std::move(goods);
    Q_EMIT goodsChanged(&kind);
}

std::string PrepDocument::kindsFileBytes() const
{
    KindsText text;
    for (const auto &kind : m_kinds)
        text.kinds.push_back(kind->name);
    // The tail after the last line is written back as it was read.
    text.tail = m_loadedKinds.tail;
    return prep::kindsFileBytes(text);
}

bool PrepDocument::kindsFileChanged() const
{
    // Compares only the names in order; the tail is never edited here.
    if (m_kinds.size() != m_loadedKinds.kinds.size())
        return true;
    for (std::size_t i = 0; i < m_kinds.size(); ++i) {
        if (m_kinds[i]->name != m_loadedKinds.kinds[i])
            return true;
    }
    return false;
}

std::string PrepDocument::catalogueBytes(const Kind &kind) const
{
    CatalogueText text;
    for (const Goods &goods : kind.goods) {
        CatalogueLine line = goods.line;
        line.text = goods.text();
        text.lines.push_back(std::move(line));
    }
    text.tail = kind.tail;
    return prep::catalogueBytes(text);
}

bool PrepDocument::catalogueChanged(const Kind &kind) const
{
    // A catalogue not read, or whose read failed, is never written.
    if (!kind.loaded || !kind.loadFailure.isEmpty())
        return false;
    const std::string bytes = catalogueBytes(kind);
    // A catalogue not on disk is written only when it would have bytes, so a kind with no goods
    // does not create an empty file.
    if (!kind.catalogueOnDisk)
        return !bytes.empty();
    return bytes != kind.loadedBytes;
}

bool PrepDocument::hasUnsavedChanges() const
{
    if (kindsFileChanged() || !m_removed.empty())
        return true;
    for (const auto &kind : m_kinds) {
        // A kind renamed since it was read or saved needs its files moved, which counts as a
        // change; a never-saved kind has no disk name and is skipped.
        if (kind->name != kind->diskName && !kind->diskName.empty())
            return true;
        if (catalogueChanged(*kind))
            return true;
        for (const Goods &goods : kind->goods) {
            // A replaced picture, or a picture whose item was renamed since the read, means a
            // picture file still to be written or renamed.
            if (goods.newPicture || (!goods.pictureName.empty() && goods.pictureName != goods.nameBytes()))
                return true;
        }
    }
    return false;
}

QString PrepDocument::pictureFile(const Kind &kind, const Goods &goods) const
{
    // A saved kind's files stay under its disk name until markSaved; a new kind uses its current
    // name.
    const std::string &folder = kind.diskName.empty() ? kind.name : kind.diskName;
    const std::string name = goods.pictureName.empty() ? goods.nameBytes() : goods.pictureName;
    // An empty folder name, or one the kind name rules reject, gives no path rather than a path
    // that could not be formed.
    if (folder.empty() || kindNameFault(folder))
        return QString();
    return hostPath(common::picturePath(folder, name));
}

QImage PrepDocument::picture(const Kind &kind, const Goods &goods, QString *failure) const
{
    if (goods.newPicture)
        return *goods.newPicture;
    const std::string &folder = kind.diskName.empty() ? kind.name : kind.diskName;
    const std::string name = goods.pictureName.empty() ? goods.nameBytes() : goods.pictureName;
    try {
        // An empty folder takes the same failure path as a code 2 read error, which gives the
        // missing-picture message when the resolved file does not exist.
        if (folder.empty())
            common::raiseInOutError(2);
        QImage image = toolkit::loadPicture(common::picturePath(folder, name), m_base);
        // An image that loads as null without an exception is reported as an empty file.
        if (image.isNull() && failure)
            *failure = QStringLiteral("絵のファイルが空です");
        return image;
    } catch (const Failure &caught) {
        if (failure) {
            // A file that resolves but does not exist gives "no picture"; any other failure gives
            // the caught message, converted from code page 932.
            const QString file = pictureFile(kind, goods);
            *failure = !file.isEmpty() && !QFileInfo::exists(file)
                           ? QStringLiteral("絵がありません")
                           : toolkit::fromCp932(caught.message());
        }
        return QImage();
    }
}

void PrepDocument::markSaved()
{
    for (const auto &kind : m_kinds) {
        kind->diskName = kind->name;
        if (!kind->loaded || !kind->loadFailure.isEmpty())
            continue;
        const std::string bytes = catalogueBytes(*kind);
        // written is computed before loadedBytes is replaced, because catalogueChanged compares
        // against loadedBytes.
        const bool written = catalogueChanged(*kind);
        // A catalogue neither written nor on disk, an empty one for a new kind, keeps its old
        // state.
        if (written || kind->catalogueOnDisk) {
            kind->loadedBytes = bytes;
            kind->catalogueOnDisk = kind->catalogueOnDisk || written;
        }
        kind->lineEndsMended = false;
        // The lines as written become the lines as read.
        CatalogueText text = splitCatalogue(bytes);
        // Re-splitting the bytes as written resets each goods' line and fields, so edited() is
        // false again and each line is later written back verbatim; the loop stops at the shorter
        // of the two lists.
        for (std::size_t i = 0; i < kind->goods.size() && i < text.lines.size(); ++i) {
            Goods &goods = kind->goods[i];
            goods.line = text.lines[i];
            catalogue::splitLine(goods.line.text, goods.fields);
            if (goods.fields.empty())
                goods.fields.emplace_back();
            goods.loadedFields = goods.fields;
            // After a save the item's picture file carries its current name, so pictureName
            // follows it.
            if (goods.newPicture || (!goods.pictureName.empty() && goods.pictureName != goods.nameBytes()))
                goods.pictureName = goods.nameBytes();
            goods.newPicture.reset();
        }
        kind->tail = text.tail;
    }
    // Removed kinds' files were handled by the save, and the loaded names become the current ones
    // so kindsFileChanged is false again.
    m_removed.clear();
    m_loadedKinds.kinds.clear();
    for (const auto &kind : m_kinds)
        m_loadedKinds.kinds.push_back(kind->name);
    m_kindsFileOnDisk = true;
    Q_EMIT kindsChanged();
}

QString PrepDocument::nameFromFile(const QString &file)
{
    // completeBaseName drops only the last suffix: "a.b.png" gives "a.b".
    const QString base = QFileInfo(file).completeBaseName();
    QString name;
    for (const QChar c : base) {
        // Each UTF-16 unit is kept only if it survives a round trip through code page 932; the two
        // halves of a character outside the basic plane each become "_".
        if (c.isSurrogate() || toolkit::fromCp932(toolkit::toCp932(QStringView(&c, 1))) != QStringView(&c, 1))
            name += QLatin1Char('_');
        else
            name += c;
    }
    // The result is put in normalization form C after the replacement.
    return name.normalized(QString::NormalizationForm_C);
}

} // namespace prep
