#pragma once

// A data folder being edited: its kinds in the kinds file's order, and for
// each kind read so far its goods, as they will be written when saved. The
// files change only when the document is saved (DataFolderSave.h).

#include "prep/CatalogueText.h"
#include "prep/KindsText.h"
#include "toolkit/BaseFolder.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace prep {

// One item of a kind's catalogue.
struct Goods {
    // The line's fields, code page 932: the name, the price, then whatever
    // further columns the line held. At least one.
    std::vector<std::string> fields;
    // The line as the file held it (its text, the bytes before it and its
    // end); for goods added here the text is empty and the end CR LF.
    CatalogueLine line;
    // The fields as read from the file; empty for goods added here. While the
    // fields equal them, the line is written back exactly as it was read.
    std::vector<std::string> loadedFields;
    // The item's own picture file (<kind>\<name>.bmp) as it was when the
    // catalogue was read: the name it had then; empty when it had none.
    std::string pictureName;
    // A new picture that replaces the item's own at the save.
    std::shared_ptr<const QImage> newPicture;

    std::string nameBytes() const { return fields.empty() ? std::string() : fields[0]; }
    std::string priceBytes() const { return fields.size() > 1 ? fields[1] : std::string(); }
    QString name() const;
    QString price() const;
    bool edited() const { return loadedFields.empty() || fields != loadedFields; }
    // The line as the save writes it.
    std::string text() const;
};

// One kind: a line of the kinds file, its catalogue and its picture folder.
struct Kind {
    // The kind, code page 932 bytes.
    std::string name;
    // The name its catalogue and picture folder have on disk: the kinds
    // file's line as read, or the kind's name as saved; empty for a kind
    // added since (its files, if any, are made by the save).
    std::string diskName;
    // Whether the catalogue was read (goods, loadedBytes and tail hold it).
    bool loaded = false;
    // Whether its catalogue file existed when read.
    bool catalogueOnDisk = false;
    // Why the catalogue could not be read; its goods cannot be edited then.
    QString loadFailure;
    // The catalogue's bytes as read.
    std::string loadedBytes;
    // Lines ending in line feeds alone were read as CR LF: the save writes
    // them so.
    bool lineEndsMended = false;
    std::vector<Goods> goods;
    // What follows the last line in the file.
    std::string tail;

    QString displayName() const;
};

class PrepDocument : public QObject {
    Q_OBJECT

public:
    explicit PrepDocument(QObject *parent = nullptr);

    // Takes a folder that holds 買う物 (absolute); reads its kinds file (a
    // missing one is an empty list) and forgets what was open. Gives an empty
    // text, or why the folder cannot be opened (Japanese), leaving the
    // document as it was.
    QString open(const QString &folder);
    bool isOpen() const { return !m_folder.isEmpty(); }
    // The open folder, absolute; empty when none is.
    const QString &folder() const { return m_folder; }
    const toolkit::BaseFolder &base() const { return m_base; }
    // The host path of a code page 932 path of the data folder, as the window
    // program opens it; empty where it would leave the data folder.
    QString hostPath(std::string_view cp932Path) const;

    const std::vector<std::shared_ptr<Kind>> &kinds() const { return m_kinds; }
    // Kinds removed since the last save, whose files the save moves to the
    // trash.
    const std::vector<std::shared_ptr<Kind>> &removedKinds() const { return m_removed; }
    int indexOf(const Kind *kind) const;

    // Reads the kind's catalogue unless it was read: its goods, and for each
    // the picture it has. A catalogue whose lines end in line feeds alone is
    // read as if they ended in CR LF, which the save then writes. A missing
    // catalogue is an empty one.
    void ensureLoaded(Kind &kind);

    // Why a kind cannot be named so (Japanese), for a new kind (kind null) or
    // for renaming kind; empty when it can.
    QString kindNameProblem(const QString &name, const Kind *kind) const;
    // Why the goods at index cannot be saved as they are named: the name
    // rules, or a duplicate name in the kind; empty when none.
    QString goodsNameProblem(const Kind &kind, std::size_t index) const;
    // The same for a name the goods at index (-1: new goods) would get.
    QString goodsNameProblem(const Kind &kind, const QString &name, long index) const;

    // The edits, each applied at once and announced (kindsChanged,
    // goodsChanged). They are what the undo commands do and undo.
    void insertKind(std::size_t index, std::shared_ptr<Kind> kind);
    // Takes the kind at index out of the list; with filesToTrash its files, if
    // it has any, go to the trash at the save.
    std::shared_ptr<Kind> takeKind(std::size_t index, bool filesToTrash = true);
    void moveKind(std::size_t from, std::size_t to);
    void renameKind(Kind &kind, const std::string &name);
    void insertGoods(Kind &kind, std::size_t index, Goods goods);
    Goods takeGoods(Kind &kind, std::size_t index);
    void moveGoods(Kind &kind, std::size_t from, std::size_t to);
    void replaceGoods(Kind &kind, std::size_t index, Goods goods);

    // The kinds file as the save writes it; whether it differs from the file.
    std::string kindsFileBytes() const;
    bool kindsFileChanged() const;
    // A kind's catalogue as the save writes it; whether the save writes it.
    std::string catalogueBytes(const Kind &kind) const;
    bool catalogueChanged(const Kind &kind) const;
    // Whether anything differs from the files: kinds, catalogues, pictures.
    bool hasUnsavedChanges() const;

    // The picture the goods show: the new one, else the file the sheet would
    // read for them (for a kind renamed since, in the folder under its old
    // name). Null, with the reason in failure (Japanese), when there is none.
    QImage picture(const Kind &kind, const Goods &goods, QString *failure = nullptr) const;
    // The host path of the goods' picture file now (before a save); empty
    // when it has none or it would leave the data folder.
    QString pictureFile(const Kind &kind, const Goods &goods) const;

    // After a save: what was written is what was read.
    void markSaved();

    // Asks for the kind and goods to be shown (showRequested).
    void requestShow(const Kind *kind, int goodsIndex) { Q_EMIT showRequested(kind, goodsIndex); }

    // Gives a name for goods taken from a file name: its base name, with each
    // character that code page 932 lacks made "_".
    static QString nameFromFile(const QString &file);

Q_SIGNALS:
    void opened();
    void kindsChanged();
    void goodsChanged(const prep::Kind *kind);
    // An edit asks for the kind, and the goods at goodsIndex (-1: none), to
    // be shown.
    void showRequested(const prep::Kind *kind, int goodsIndex);

private:
    QString m_folder;
    toolkit::BaseFolder m_base;
    KindsText m_loadedKinds;
    bool m_kindsFileOnDisk = false;
    std::vector<std::shared_ptr<Kind>> m_kinds;
    std::vector<std::shared_ptr<Kind>> m_removed;
};

} // namespace prep
