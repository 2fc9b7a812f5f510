#pragma once

// The preparation window: a data folder opened for editing, with one page
// per task (the goods of the kinds first) and the data folder check after
// each save.

#include "prep/PrepDocument.h"
#include "prep/Problem.h"

#include <QMainWindow>

#include <vector>

class QAction;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QThread;
class QUndoStack;
class QGroupBox;

namespace prep {

class GoodsPage;

class PrepWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit PrepWindow(QWidget *parent = nullptr);
    ~PrepWindow() override;

    // Opens the folder the menu's window program uses, or, where that is
    // still the installed sample data, offers to make the user's own.
    void openStartFolder();
    // Takes a folder that holds 買う物, or 買う物 itself; opens it after
    // asking about unsaved changes. Gives true when it is open; a failure is
    // shown in a box.
    bool openFolder(const QString &folder);
    // Asks for a folder and opens it.
    void chooseFolder();
    // Makes the user's own folder as a copy of the installed sample data and
    // opens it.
    void makeOwnFolder();
    // Makes the open folder the one the menu's window program uses.
    void useForMenu();
    // Saves the open folder; then says when the window program shows the
    // changes and runs the check. Gives true when saved (or nothing changed).
    bool save();
    // Runs the data folder check on the open folder, off the window's thread,
    // and shows its findings when it ends.
    void runCheck();
    // Applies every fix of the findings, after saying what they do.
    void applyFixes();

    PrepDocument &document() { return m_document; }
    QUndoStack &undoStack() { return *m_undoStack; }
    GoodsPage &goodsPage() { return *m_goodsPage; }
    // The pages, one per task; another page is added with addPage.
    QTabWidget &pages() { return *m_pages; }
    void addPage(QWidget *page, const QString &title);
    // Whether a check is running; its findings once it ended.
    bool checkRunning() const { return m_checkThread != nullptr; }
    const std::vector<Problem> &findings() const { return m_findings; }
    // What the window says about the open folder and the menu; empty when
    // nothing.
    QString bannerText() const;
    // What the window said after the last save.
    QString savedText() const;

Q_SIGNALS:
    // A folder was opened (document().folder() tells which).
    void folderOpened();
    // The open folder was saved.
    void saved();
    // A check ended; findings() holds its problems.
    void checkFinished();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildLayout();
    void updateBanner();
    void updateTitle();
    bool askToSave();
    void showFindings();

    PrepDocument m_document;
    QUndoStack *m_undoStack = nullptr;
    QLabel *m_folderLabel = nullptr;
    QWidget *m_banner = nullptr;
    QLabel *m_bannerText = nullptr;
    QPushButton *m_bannerButton = nullptr;
    QTabWidget *m_pages = nullptr;
    GoodsPage *m_goodsPage = nullptr;
    QGroupBox *m_checkBox = nullptr;
    QLabel *m_savedLabel = nullptr;
    QListWidget *m_findingList = nullptr;
    QPushButton *m_fixButton = nullptr;
    QPushButton *m_checkButton = nullptr;
    QLabel *m_statusText = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_cancelImport = nullptr;
    QAction *m_saveAction = nullptr;
    QThread *m_checkThread = nullptr;
    std::vector<Problem> m_findings;
};

} // namespace prep
