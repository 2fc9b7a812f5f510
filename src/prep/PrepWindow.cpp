/*
 * Builds and runs the preparation window, which edits one data folder held in m_document. Edits go
 * through m_undoStack and the goods page, and the title, folder label and banner are redrawn
 * whenever the stack, the goods or the open folder change. save() writes the document and then
 * runs the data folder check on a QThread, whose findings land in m_findings and the finding list.
 * applyFixes() changes files on disk directly and then reads the folder again. Only one check runs
 * at a time: m_checkThread is non-null from runCheck() until its finished handler runs.
 */
#include "prep/PrepWindow.h"

#include "prep/ClassSetPage.h"
#include "prep/DataCheck.h"
#include "prep/DataFixes.h"
#include "prep/DataFolderSave.h"
#include "prep/DataFolders.h"
#include "prep/GoodsPage.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QThread>
#include <QUndoStack>
#include <QVBoxLayout>

namespace prep {

namespace {

// Used both as the window title and as the title of every message box here.
const QString Caption = QStringLiteral("ペルバリン 準備");

// Normalises a folder for comparison: an empty string stays empty, and anything else becomes a
// cleaned absolute path. So "x/../y", taken relative to the current directory, compares equal to
// the absolute path of "y".
QString sameFolder(const QString &folder)
{
    return folder.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

} // namespace

PrepWindow::PrepWindow(QWidget *parent) : QMainWindow(parent), m_undoStack(new QUndoStack(this))
{
    setObjectName(QStringLiteral("PrepWindow"));
    setAccessibleName(Caption);
    buildLayout();
    // The undo stack's clean state and index both decide whether the title shows the modified
    // mark.
    connect(m_undoStack, &QUndoStack::cleanChanged, this, &PrepWindow::updateTitle);
    connect(m_undoStack, &QUndoStack::indexChanged, this, &PrepWindow::updateTitle);
    connect(&m_document, &PrepDocument::goodsChanged, this, &PrepWindow::updateTitle);
    // Undo commands refer to the old folder's content, so they are dropped when another folder is
    // read in.
    connect(&m_document, &PrepDocument::opened, this, [this] {
        m_undoStack->clear();
        updateBanner();
        updateTitle();
        Q_EMIT folderOpened();
    });
    updateBanner();
    updateTitle();
    resize(1200, 760);
}

PrepWindow::~PrepWindow()
{
    // The check thread reads the data folder, so it must end before the window goes.
    if (m_checkThread)
        m_checkThread->wait();
    // The pages and the undo stack go before the document they show.
    delete m_undoStack;
    // Without these deletes, the children would be destroyed by the QObject base destructor, which
    // runs after the member m_document has been destroyed.
    delete takeCentralWidget();
}

void PrepWindow::buildLayout()
{
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);

    auto *folderBar = new QHBoxLayout;
    m_folderLabel = new QLabel(central);
    m_folderLabel->setObjectName(QStringLiteral("folder"));
    m_folderLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_folderLabel->setAccessibleName(QStringLiteral("データフォルダー"));
    auto *openButton = new QPushButton(QStringLiteral("フォルダーを開く(&O)..."), central);
    openButton->setAccessibleName(QStringLiteral("データフォルダーを開く"));
    folderBar->addWidget(m_folderLabel, 1);
    folderBar->addWidget(openButton);
    layout->addLayout(folderBar);

    // The banner is a tinted strip whose text and button are set by updateBanner().
    m_banner = new QWidget(central);
    m_banner->setObjectName(QStringLiteral("banner"));
    m_banner->setAutoFillBackground(true);
    QPalette bannerPalette = m_banner->palette();
    bannerPalette.setColor(QPalette::Window, QColor(0xFF, 0xF4, 0xCC));
    bannerPalette.setColor(QPalette::WindowText, Qt::black);
    m_banner->setPalette(bannerPalette);
    auto *bannerLayout = new QHBoxLayout(m_banner);
    m_bannerText = new QLabel(m_banner);
    m_bannerText->setObjectName(QStringLiteral("bannerText"));
    m_bannerText->setWordWrap(true);
    m_bannerText->setAccessibleName(QStringLiteral("データフォルダーについて"));
    m_bannerButton = new QPushButton(m_banner);
    m_bannerButton->setObjectName(QStringLiteral("bannerButton"));
    bannerLayout->addWidget(m_bannerText, 1);
    bannerLayout->addWidget(m_bannerButton);
    layout->addWidget(m_banner);

    auto *splitter = new QSplitter(Qt::Vertical, central);
    m_pages = new QTabWidget(splitter);
    m_pages->setObjectName(QStringLiteral("pages"));
    m_pages->setAccessibleName(QStringLiteral("作業"));
    // The goods page is the only page given the undo stack, so goods edits are the undoable ones.
    m_goodsPage = new GoodsPage(m_document, *m_undoStack, m_pages);
    addPage(m_goodsPage, QStringLiteral("品物"));
    auto *classSets = new ClassSetPage(m_document, m_pages);
    addPage(classSets, QStringLiteral("クラス分"));
    // The class set page reads saved state, so it is refreshed after each save.
    connect(this, &PrepWindow::saved, classSets, &ClassSetPage::refresh);
    connect(classSets, &ClassSetPage::showGoodsRequested, this, [this](const QString &kind, const QString &goods) {
        m_pages->setCurrentWidget(m_goodsPage);
        m_goodsPage->showGoods(kind, goods);
    });

    // The check group box stays hidden until a save or a check shows it.
    m_checkBox = new QGroupBox(QStringLiteral("データフォルダーの確認(&C)"), splitter);
    m_checkBox->setObjectName(QStringLiteral("check"));
    auto *checkLayout = new QVBoxLayout(m_checkBox);
    m_savedLabel = new QLabel(m_checkBox);
    m_savedLabel->setObjectName(QStringLiteral("saved"));
    m_savedLabel->setWordWrap(true);
    m_savedLabel->setAccessibleName(QStringLiteral("保存の結果"));
    m_findingList = new QListWidget(m_checkBox);
    m_findingList->setObjectName(QStringLiteral("findings"));
    m_findingList->setAccessibleName(QStringLiteral("確認で見つかった問題"));
    auto *checkButtons = new QHBoxLayout;
    m_checkButton = new QPushButton(QStringLiteral("もう一度調べる"), m_checkBox);
    m_checkButton->setAccessibleName(QStringLiteral("データフォルダーを調べる"));
    m_fixButton = new QPushButton(QStringLiteral("直せるものを直す(&X)..."), m_checkBox);
    m_fixButton->setObjectName(QStringLiteral("fix"));
    m_fixButton->setAccessibleName(QStringLiteral("自動で直せる問題を直す"));
    checkButtons->addWidget(m_checkButton);
    checkButtons->addWidget(m_fixButton);
    checkButtons->addStretch();
    checkLayout->addWidget(m_savedLabel);
    checkLayout->addWidget(m_findingList, 1);
    checkLayout->addLayout(checkButtons);
    m_checkBox->hide();
    // Pages get four parts of the height and the check box one part.
    splitter->setStretchFactor(0, 4);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);
    setCentralWidget(central);

    // Menus.
    QMenu *fileMenu = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    QAction *open = fileMenu->addAction(QStringLiteral("フォルダーを開く(&O)..."), this, &PrepWindow::chooseFolder);
    open->setShortcut(QKeySequence::Open);
    // Wrapped in a lambda because save() returns a bool that the menu has no use for.
    m_saveAction = fileMenu->addAction(QStringLiteral("保存(&S)"), this, [this] { save(); });
    m_saveAction->setShortcut(QKeySequence::Save);
    fileMenu->addAction(QStringLiteral("データフォルダーを調べる(&C)"), this, &PrepWindow::runCheck);
    fileMenu->addSeparator();
    QAction *quit = fileMenu->addAction(QStringLiteral("閉じる(&X)"), this, &QWidget::close);
    quit->setShortcut(QKeySequence::Quit);
    QMenu *editMenu = menuBar()->addMenu(QStringLiteral("編集(&E)"));
    QAction *undo = m_undoStack->createUndoAction(this, QStringLiteral("元に戻す"));
    undo->setShortcut(QKeySequence::Undo);
    QAction *redo = m_undoStack->createRedoAction(this, QStringLiteral("やり直し"));
    redo->setShortcut(QKeySequence::Redo);
    editMenu->addAction(undo);
    editMenu->addAction(redo);

    // The status line, with the progress of reading pictures.
    m_statusText = new QLabel(this);
    m_statusText->setObjectName(QStringLiteral("status"));
    m_statusText->setAccessibleName(QStringLiteral("お知らせ"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progress"));
    m_progress->setAccessibleName(QStringLiteral("絵の読み込み"));
    m_progress->setMaximumWidth(240);
    m_progress->hide();
    m_cancelImport = new QPushButton(QStringLiteral("読み込みをやめる"), this);
    m_cancelImport->setObjectName(QStringLiteral("cancelImport"));
    m_cancelImport->setAccessibleName(QStringLiteral("絵の読み込みをやめる"));
    m_cancelImport->hide();
    statusBar()->addWidget(m_statusText, 1);
    statusBar()->addPermanentWidget(m_progress);
    statusBar()->addPermanentWidget(m_cancelImport);

    connect(openButton, &QPushButton::clicked, this, &PrepWindow::chooseFolder);
    // The one banner button makes the user's own folder when nothing is open, and otherwise makes
    // the open folder the menu's.
    connect(m_bannerButton, &QPushButton::clicked, this, [this] {
        if (m_document.isOpen())
            useForMenu();
        else
            makeOwnFolder();
    });
    connect(m_checkButton, &QPushButton::clicked, this, &PrepWindow::runCheck);
    connect(m_fixButton, &QPushButton::clicked, this, &PrepWindow::applyFixes);
    connect(m_findingList, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        // A row of -1 turns into a huge size_t and is caught by the bound check below. The bound
        // also catches the placeholder rows ("checking", "no problems"), which stand at row 0
        // while m_findings is empty.
        const std::size_t index = std::size_t(m_findingList->row(item));
        if (index >= m_findings.size())
            return;
        const Problem &problem = m_findings[index];
        // The finding's file name without its last suffix is taken as the kind name, so "a.b.txt"
        // gives "a.b".
        const QString file = QFileInfo(problem.file).completeBaseName();
        m_pages->setCurrentWidget(m_goodsPage);
        m_goodsPage->showGoods(file, problem.item);
    });
    connect(m_goodsPage, &GoodsPage::status, m_statusText, &QLabel::setText);
    PictureImportJob &job = m_goodsPage->pictureImport();
    connect(m_goodsPage, &GoodsPage::importStarted, this, [this](int files) {
        m_progress->setRange(0, files);
        m_progress->setValue(0);
        m_progress->show();
        m_cancelImport->show();
        m_statusText->setText(QStringLiteral("絵を読んでいます..."));
    });
    // The range is set again on every update, since the total reported by the job can differ from
    // the count given when the import started.
    connect(&job, &PictureImportJob::progress, m_progress, [this](int done, int total) {
        m_progress->setRange(0, total);
        m_progress->setValue(done);
    });
    connect(m_goodsPage, &GoodsPage::importEnded, this, [this] {
        m_progress->hide();
        m_cancelImport->hide();
    });
    connect(m_cancelImport, &QPushButton::clicked, &job, &PictureImportJob::cancel);
}

void PrepWindow::addPage(QWidget *page, const QString &title)
{
    m_pages->addTab(page, title);
    page->setAccessibleName(title);
}

void PrepWindow::updateTitle()
{
    // "[*]" marks where Qt draws the modified marker that setWindowModified turns on and off.
    setWindowTitle(Caption + QStringLiteral("[*]"));
    // A closed document is never shown as modified.
    setWindowModified(m_document.isOpen() && m_document.hasUnsavedChanges());
    m_folderLabel->setText(m_document.isOpen()
                               ? QStringLiteral("データフォルダー: %1").arg(QDir::toNativeSeparators(m_document.folder()))
                               : QStringLiteral("データフォルダーが開かれていません"));
    m_saveAction->setEnabled(m_document.isOpen());
}

// Gives the text whenever the banner is not explicitly hidden, so it answers even before the
// window itself is shown.
QString PrepWindow::bannerText() const { return m_banner->isVisible() || !m_banner->isHidden() ? m_bannerText->text() : QString(); }

QString PrepWindow::savedText() const { return m_savedLabel->text(); }

// Picks one of four cases. With nothing open, the text depends on whether the user's own folder or
// the sample folder holds data, and only the sample case offers a button. With a folder open, the
// banner appears only when it is not the folder the menu uses. In every other case the text is
// empty and the banner hides.
void PrepWindow::updateBanner()
{
    QString text;
    QString action;
    const QString menu = menuFolder();
    if (!m_document.isOpen()) {
        if (holdsDataFolder(ownFolder())) {
            text = QStringLiteral("データフォルダーを開いてください。");
        } else if (holdsDataFolder(sampleFolder())) {
            text = QStringLiteral("自分のデータフォルダー（%1）はまだありません。見本データを写して作ると、メニューから"
                                  "起動するペルバリンがそれを使うようになり、自分の品物を加えられます。")
                       .arg(QDir::toNativeSeparators(ownFolder()));
            action = QStringLiteral("見本データから作る(&M)");
        } else {
            text = QStringLiteral("自分のデータフォルダー（%1）はまだありません。「フォルダーを開く」で「買う物」の"
                                  "あるフォルダーを開いてください。")
                       .arg(QDir::toNativeSeparators(ownFolder()));
        }
    } else if (sameFolder(m_document.folder()) != sameFolder(menu)) {
        text = QStringLiteral("このフォルダーは、メニューから起動するペルバリンでは使われません（使われるのは %1）。"
                              "ここで変えた品物をペルバリンで使うには、このフォルダーを使うようにします。")
                   .arg(menu.isEmpty() ? QStringLiteral("まだどこにもありません") : QDir::toNativeSeparators(menu));
        action = QStringLiteral("メニューのペルバリンでこのフォルダーを使う(&M)");
    }
    m_bannerText->setText(text);
    m_bannerButton->setText(action);
    // The accessible name drops the "(&M)" mnemonic from the button text.
    m_bannerButton->setAccessibleName(QString(action).remove(QStringLiteral("(&M)")));
    m_bannerButton->setVisible(!action.isEmpty());
    m_banner->setVisible(!text.isEmpty());
}

void PrepWindow::openStartFolder()
{
    const QString menu = menuFolder();
    // The sample data is never opened on its own. When the menu still uses it, or uses nothing,
    // nothing is opened, and the banner offers to make the user's own folder.
    if (!menu.isEmpty() && sameFolder(menu) != sameFolder(sampleFolder()))
        openFolder(menu);
    updateBanner();
}

bool PrepWindow::openFolder(const QString &given)
{
    if (!askToSave())
        return false;
    QString folder = sameFolder(given);
    // When the data folder itself was chosen, its parent is opened instead. This is skipped when
    // the chosen folder contains a data folder of its own.
    if (QFileInfo(folder).fileName() == dataFolderName() && !holdsDataFolder(folder))
        folder = QFileInfo(folder).path();
    if (!holdsDataFolder(folder)) {
        const auto answer = QMessageBox::question(
            this, Caption,
            QStringLiteral("フォルダー %1 には「買う物」がありません。空のデータフォルダーを作りますか？")
                .arg(QDir::toNativeSeparators(folder)));
        if (answer != QMessageBox::Yes)
            return false;
        // mkpath makes both the folder and its data subfolder when neither exists.
        if (!QDir().mkpath(folder + QLatin1Char('/') + dataFolderName())) {
            QMessageBox::warning(this, Caption, QStringLiteral("「買う物」を作れません。"));
            return false;
        }
    }
    // A non-empty string from open() is the reason it failed.
    const QString failure = m_document.open(folder);
    if (!failure.isEmpty()) {
        QMessageBox::warning(this, Caption, failure);
        return false;
    }
    // Findings of the previous folder no longer apply, so they are cleared and the check box is
    // hidden.
    m_findings.clear();
    m_findingList->clear();
    m_savedLabel->clear();
    m_checkBox->hide();
    m_statusText->setText(QStringLiteral("%1 を開きました。").arg(QDir::toNativeSeparators(folder)));
    return true;
}

void PrepWindow::chooseFolder()
{
    const QString start = m_document.isOpen() ? m_document.folder() : QDir::homePath();
    const QString folder = QFileDialog::getExistingDirectory(
        this, QStringLiteral("「買う物」のあるフォルダーを選ぶ"), start);
    if (!folder.isEmpty())
        openFolder(folder);
}

void PrepWindow::makeOwnFolder()
{
    const QString own = ownFolder();
    if (holdsDataFolder(own)) {
        openFolder(own);
        return;
    }
    const QString failure = copyDataFolder(sampleFolder(), own);
    if (!failure.isEmpty()) {
        QMessageBox::warning(this, Caption, QStringLiteral("自分のデータフォルダーを作れませんでした: %1").arg(failure));
        return;
    }
    if (openFolder(own))
        m_statusText->setText(QStringLiteral("見本データを写して %1 を作りました。メニューのペルバリンはこのフォルダーを使います。")
                                  .arg(QDir::toNativeSeparators(own)));
}

void PrepWindow::useForMenu()
{
    if (!m_document.isOpen())
        return;
    const QString failure = chooseForMenu(m_document.folder());
    if (!failure.isEmpty()) {
        QMessageBox::warning(this, Caption, failure);
        return;
    }
    updateBanner();
    m_statusText->setText(QStringLiteral("メニューから起動するペルバリンは、次からこのフォルダーを使います。"));
}

// Gives true when it is fine to go on: nothing unsaved, Discard chosen, or Save chosen and the
// save succeeded. Cancel, or a failed save, gives false.
bool PrepWindow::askToSave()
{
    if (!m_document.isOpen() || !m_document.hasUnsavedChanges())
        return true;
    const auto answer = QMessageBox::question(this, Caption, QStringLiteral("変更がまだ保存されていません。保存しますか？"),
                                              QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                              QMessageBox::Save);
    if (answer == QMessageBox::Save)
        return save();
    return answer == QMessageBox::Discard;
}

bool PrepWindow::save()
{
    if (!m_document.isOpen())
        return false;
    // Saving is refused while pictures are still being read into the goods.
    if (m_goodsPage->pictureImport().isRunning()) {
        QMessageBox::information(this, Caption, QStringLiteral("絵の読み込みが終わってから保存してください。"));
        return false;
    }
    const QStringList obstacles = saveObstacles(m_document);
    if (!obstacles.isEmpty()) {
        QMessageBox::warning(this, Caption,
                             QStringLiteral("次の名前を直すまで保存できません:\n%1").arg(obstacles.join(QLatin1Char('\n'))));
        return false;
    }
    // Waits so the check never reads files while they are being written.
    if (m_checkThread)
        m_checkThread->wait();
    // The callback is asked when a file cannot go to the trash. Yes deletes it for good, and the
    // default answer is No.
    const SaveOutcome outcome = saveDocument(m_document, [this](const QString &path) {
        return QMessageBox::question(this, Caption,
                                     QStringLiteral("%1 をごみ箱に移せません。完全に削除しますか？（元に戻せません）")
                                         .arg(QDir::toNativeSeparators(path)),
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               == QMessageBox::Yes;
    });
    if (!outcome.saved) {
        QMessageBox::warning(this, Caption, outcome.failure);
        return false;
    }
    // After a save, undoing would change content that is already on disk, so the stack is cleared.
    m_undoStack->clear();
    QStringList said;
    // The first sentence always exists, which makes said.front() below valid. Example: two files
    // written with only goods changed gives the "saved (2 files)" sentence followed by the goods
    // note.
    if (outcome.written.isEmpty() && !outcome.kindsChanged && !outcome.goodsChanged)
        said.append(QStringLiteral("変更はなかったので、何も書きませんでした。"));
    else
        said.append(QStringLiteral("保存しました（ファイル %1 個）。").arg(outcome.written.size()));
    if (outcome.kindsChanged)
        said.append(QStringLiteral("加えた種類や名前を変えた種類は、ペルバリンを次に起動したときに選べます。"));
    if (outcome.goodsChanged)
        said.append(QStringLiteral("品物の変更は、ペルバリンでその種類を次に選んだときに出ます。"));
    if (sameFolder(m_document.folder()) != sameFolder(menuFolder()))
        said.append(QStringLiteral("ただし、メニューから起動するペルバリンはこのフォルダーを使っていません。"));
    said.append(outcome.notes);
    m_savedLabel->setText(said.join(QLatin1Char(' ')));
    m_statusText->setText(said.front());
    m_checkBox->show();
    updateTitle();
    Q_EMIT saved();
    runCheck();
    return true;
}

void PrepWindow::runCheck()
{
    // Does nothing while a check runs; the running check's results arrive in its own finished
    // handler.
    if (!m_document.isOpen() || m_checkThread)
        return;
    m_checkBox->show();
    m_findingList->clear();
    m_findingList->addItem(QStringLiteral("調べています..."));
    m_fixButton->setEnabled(false);
    m_checkButton->setEnabled(false);
    // The result is shared between the worker lambda and the finished handler, which outlives this
    // call.
    auto result = std::make_shared<std::vector<Problem>>();
    const QString folder = m_document.folder();
    // The folder is copied by value, so the worker never touches m_document.
    m_checkThread = QThread::create([result, folder] { *result = checkDataFolder(folder, Language::Japanese); });
    // finished is emitted on the worker thread, so this handler runs queued on the window's
    // thread.
    connect(m_checkThread, &QThread::finished, this, [this, result, folder] {
        m_checkThread->deleteLater();
        m_checkThread = nullptr;
        // Findings are discarded when another folder was opened while the check ran.
        m_findings = folder == m_document.folder() ? std::move(*result) : std::vector<Problem>();
        showFindings();
        Q_EMIT checkFinished();
    });
    m_checkThread->start();
}

void PrepWindow::showFindings()
{
    m_findingList->clear();
    m_checkButton->setEnabled(true);
    if (m_findings.empty()) {
        m_findingList->addItem(QStringLiteral("問題はありません。"));
        m_fixButton->setEnabled(false);
        return;
    }
    for (const Problem &problem : m_findings) {
        // The place reads "file:line" when a line is known, is the file alone when it is not, and
        // is left out when there is no file.
        QString place = problem.file;
        if (problem.line > 0)
            place += QStringLiteral(":%1").arg(problem.line);
        auto *item = new QListWidgetItem(place.isEmpty() ? problem.message : place + QStringLiteral(": ") + problem.message);
        if (problem.fix != FixKind::None)
            item->setText(item->text() + QStringLiteral("（直せます）"));
        m_findingList->addItem(item);
    }
    // The fix button depends on distinctFixes, not on the per-row mark.
    m_fixButton->setEnabled(!distinctFixes(m_findings).empty());
}

void PrepWindow::applyFixes()
{
    // The fixes are run only after the user agrees to the full list of descriptions.
    const std::vector<Problem> fixes = distinctFixes(m_findings);
    if (fixes.empty() || !m_document.isOpen())
        return;
    // The folder is read again after fixing, so unsaved edits would be lost.
    if (m_document.hasUnsavedChanges()) {
        QMessageBox::information(this, Caption, QStringLiteral("先に変更を保存してください。"));
        return;
    }
    QStringList what;
    for (const Problem &fix : fixes)
        what.append(fixDescription(m_document.folder(), fix, Language::Japanese));
    if (QMessageBox::question(this, Caption, QStringLiteral("次のように直します:\n%1").arg(what.join(QLatin1Char('\n'))),
                              QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok)
        != QMessageBox::Ok)
        return;
    QStringList failed;
    // Every fix is tried; failures are collected and reported together after the reload.
    for (const Problem &fix : fixes) {
        const FixOutcome outcome = applyFix(m_document.folder(), fix, Language::Japanese);
        if (!outcome.done)
            failed.append(QStringLiteral("%1: %2").arg(fix.fixTarget, outcome.reason));
    }
    // The files changed under the document: it is read again.
    const std::shared_ptr<Kind> shown = m_goodsPage->currentKind();
    const QString kind = shown ? shown->displayName() : QString();
    m_document.open(m_document.folder());
    if (!kind.isEmpty())
        m_goodsPage->showGoods(kind, QString());
    if (!failed.isEmpty())
        QMessageBox::warning(this, Caption, QStringLiteral("直せなかったもの:\n%1").arg(failed.join(QLatin1Char('\n'))));
    m_checkBox->show();
    runCheck();
}

void PrepWindow::closeEvent(QCloseEvent *event)
{
    // A cancelled save question keeps the window open.
    if (!askToSave()) {
        event->ignore();
        return;
    }
    // The picture import is stopped before the window closes.
    m_goodsPage->pictureImport().cancel();
    event->accept();
}

} // namespace prep
