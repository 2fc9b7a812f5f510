#pragma once

// The page of the preparation window where a teacher makes kinds of goods:
// the kinds list, the goods of the chosen kind with their pictures, names
// and prices, and a sheet of that kind as the window program draws it.

#include "prep/PictureImport.h"
#include "prep/PrepDocument.h"

#include <QWidget>

#include <memory>

class QLabel;
class QListView;
class QPushButton;
class QSpinBox;
class QTableView;
class QUndoStack;

namespace prep {

class GoodsTableModel;
class KindListModel;

class GoodsPage : public QWidget {
    Q_OBJECT

public:
    GoodsPage(PrepDocument &document, QUndoStack &undoStack, QWidget *parent = nullptr);
    ~GoodsPage() override;

    // The kind shown; null when none.
    std::shared_ptr<Kind> currentKind() const;
    // Shows the kind (and selects the goods at goodsIndex, -1: none).
    void showKind(const Kind *kind, int goodsIndex = -1);
    // Shows the kind and goods of those names, if there are such.
    void showGoods(const QString &kind, const QString &goods);

    // The actions of the page, each also a button on it.
    void addKind();
    void renameKind();
    void removeKind();
    void moveKind(int step);
    // Adds goods from picture files, named after the files, once the files
    // are read (pictureImport() tells of the progress).
    void addPictures(const QStringList &files);
    // Adds the goods a spreadsheet's CSV file lists, with their pictures.
    void importList(const QString &csvFile);
    void choosePictures();
    void chooseList();
    void replacePicture();
    void removeGoods();
    void moveGoods(int step);
    // Makes the sheet of the chosen kind and count range anew.
    void renewPreview();

    // The job reading pictures, for a progress bar and its cancel button.
    PictureImportJob &pictureImport() { return *m_import; }
    // The sheet shown by the preview; null when none could be made.
    const QImage &previewImage() const { return m_previewImage; }
    // What the preview shows instead of a sheet when none could be made.
    QString previewMessage() const;

Q_SIGNALS:
    // Reading pictures has begun or ended.
    void importStarted(int files);
    void importEnded();
    // A message for the window's status line.
    void status(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct PendingImport;
    void buildLayout();
    void updateActions();
    void showProblems();
    bool editableKind(QString *why = nullptr) const;
    void startImport(std::shared_ptr<PendingImport> pending);
    void finishImport();
    void showPreviewImage();

    PrepDocument &m_document;
    QUndoStack &m_undoStack;
    KindListModel *m_kindModel = nullptr;
    GoodsTableModel *m_goodsModel = nullptr;
    QListView *m_kinds = nullptr;
    QTableView *m_goods = nullptr;
    QLabel *m_goodsTitle = nullptr;
    QLabel *m_problems = nullptr;
    QPushButton *m_addKind = nullptr;
    QPushButton *m_renameKind = nullptr;
    QPushButton *m_removeKind = nullptr;
    QPushButton *m_kindUp = nullptr;
    QPushButton *m_kindDown = nullptr;
    QPushButton *m_addPictures = nullptr;
    QPushButton *m_importList = nullptr;
    QPushButton *m_replacePicture = nullptr;
    QPushButton *m_removeGoods = nullptr;
    QPushButton *m_goodsUp = nullptr;
    QPushButton *m_goodsDown = nullptr;
    QSpinBox *m_lower = nullptr;
    QSpinBox *m_upper = nullptr;
    QPushButton *m_renew = nullptr;
    QLabel *m_preview = nullptr;
    QImage m_previewImage;
    QString m_previewMessage;
    std::unique_ptr<PictureImportJob> m_import;
    std::shared_ptr<PendingImport> m_pending;
};

} // namespace prep
