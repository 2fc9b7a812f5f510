#pragma once

// The page of the preparation window where a teacher makes a class set: the
// sheets of a kind with their answer keys, as pelvarin05-sheets makes them,
// to a print queue or a PDF file. The first sheet and its key are shown as
// they will be printed; the warnings of the set's sheets are listed before
// it is made, each leading to its goods; the set is made one page per turn
// of the event loop, with progress and a cancel that leaves nothing behind.

#include "sheets/PageSetup.h"
#include "sheets/SetMaker.h"

#include <QDate>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace sheets {
class SheetMaker;
}

namespace prep {

class PrepDocument;

class ClassSetPage : public QWidget {
    Q_OBJECT

public:
    // Takes the document whose open folder the sets are made from (as it is
    // saved on disk, as pelvarin05-sheets reads it). Reads the page's
    // settings as they were last left; the seed is a new one.
    explicit ClassSetPage(PrepDocument &document, QWidget *parent = nullptr);
    // Cancels a set being made.
    ~ClassSetPage() override;

    // Reads the kinds of the open folder as saved and the print service's
    // queues again, keeping the choices where they are still there.
    void refresh();

    // The set the page's settings ask for.
    sheets::SetRequest request() const;
    // The destination chosen: a queue, or a file (its name asked for when
    // the set is made).
    bool toFile() const;
    QString queue() const;
    // The page the set is printed on for the settings (a queue's paper and
    // margins, or a PDF file's). Raises sheets::SheetFailure for a queue
    // that is not there or lacks the paper.
    sheets::PageSetup pageSetup() const;

    // Takes a seed from the clock as the window program does.
    void newSeed();

    // Makes the preview of the sheet whose number is chosen and of its key
    // now, instead of after the settings rest; on a page out of sight, once
    // it is shown. The set's warnings are then found (checkWarnings) unless
    // they are known.
    void renewPreview();
    // The pages shown: the sheet and its key as printed (at 96 dots per
    // inch); null when none could be made, previewMessage() then says why.
    const QImage &previewSheet() const { return m_previewSheet; }
    const QImage &previewKey() const { return m_previewKey; }
    QString previewMessage() const;

    // Goes through the set's sheets for their warnings, one sheet per turn
    // of the event loop; whether it is still going, and what it found.
    void checkWarnings();
    bool checking() const { return m_check != nullptr; }
    const std::vector<sheets::SetWarning> &warnings() const { return m_warnings; }

    // Makes the set: to the queue, or after asking for the file in a save
    // dialog. Returns once it has begun; made() is emitted at its end.
    void makeSet();
    // Makes the set to the destination without asking.
    void makeSetTo(const sheets::SetDestination &destination);
    // Cancels the set being made: nothing of it is left.
    void cancelSet();
    bool making() const { return m_maker != nullptr; }
    int pagesMade() const;
    // The last set made; empty when none was, or it failed or was cancelled.
    const std::optional<sheets::SetSummary> &summary() const { return m_summary; }
    // What the page says of the last set: where it went, or why it failed.
    QString resultText() const;
    // Opens the last PDF file made with the desktop's viewer.
    void openPdf();

    // The file name the save dialog proposes: kind, count and date.
    static QString proposedFileName(const QString &kind, int count, const QDate &date);

Q_SIGNALS:
    // The goods a warning concerns are to be shown on the goods page.
    void showGoodsRequested(const QString &kind, const QString &goods);
    // A set was finished, failed or was cancelled.
    void setEnded();
    // A check of the set's warnings ended.
    void checkEnded();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Check;
    void buildLayout();
    void readSettings();
    void writeSettings() const;
    void fillKinds();
    void fillQueues();
    void settingsChanged();
    void updateControls();
    void showPreviewImages();
    void showWarnings();
    void stepCheck();
    void stepSet();
    void endSet(const QString &text);
    sheets::SheetMaker &previewMaker();
    void showSelectedGoods();

    PrepDocument &m_document;

    QComboBox *m_kind = nullptr;
    QSpinBox *m_lower = nullptr;
    QSpinBox *m_upper = nullptr;
    QSpinBox *m_count = nullptr;
    QSpinBox *m_seed = nullptr;
    QPushButton *m_newSeed = nullptr;
    QCheckBox *m_answers = nullptr;
    QComboBox *m_paper = nullptr;
    QComboBox *m_destination = nullptr;
    QLabel *m_unsaved = nullptr;
    QListWidget *m_warningList = nullptr;
    QLabel *m_warningState = nullptr;
    QPushButton *m_showGoods = nullptr;
    QSpinBox *m_sheetNumber = nullptr;
    QLabel *m_sheetView = nullptr;
    QLabel *m_keyView = nullptr;
    QLabel *m_keyCaption = nullptr;
    QPushButton *m_make = nullptr;
    QPushButton *m_cancel = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_result = nullptr;
    QPushButton *m_open = nullptr;

    bool m_filling = false;
    QString m_rememberedKind;
    QString m_rememberedDestination;
    QString m_pdfFolder;

    // Whether the preview waits for the page to be shown.
    bool m_previewStale = false;
    QTimer m_previewTimer;
    QTimer m_checkTimer;
    QTimer m_stepTimer;

    // The sheet maker of the preview and the check, for its kind and counts.
    std::unique_ptr<sheets::SheetMaker> m_sheetMaker;
    QString m_sheetMakerKey;
    QImage m_previewSheet;
    QImage m_previewKey;
    QString m_previewMessage;

    std::unique_ptr<Check> m_check;
    std::vector<sheets::SetWarning> m_warnings;
    // Whether m_warnings are those of all the sheets of the set asked for.
    bool m_warningsKnown = false;
    QString m_warningFailure;

    std::unique_ptr<sheets::SetMaker> m_maker;
    std::optional<sheets::SetSummary> m_summary;
    QString m_resultText;
    QString m_lastPdf;
};

} // namespace prep
