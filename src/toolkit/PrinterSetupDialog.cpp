#include "toolkit/PrinterSetupDialog.h"

#include "toolkit/PrinterObject.h"
#include "toolkit/QtPrintInternals.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGroupBox>
#include <QMessageBox>
#include <QPageSize>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <functional>
#include <memory>

namespace toolkit {

namespace {

// The properties page that Qt's print dialog opens starts on the queue's
// default paper, whatever the printer object holds, and offers what cannot
// apply. This puts each one on the paper the settings hold, hides the
// unused fields, and tells whether any page was shown.
class PropertiesPageFixer : public QObject {
public:
    PropertiesPageFixer(QWidget *dialog, std::function<QPageSize()> paper)
        : m_dialog(dialog), m_paper(std::move(paper))
    {
        qApp->installEventFilter(this);
    }
    ~PropertiesPageFixer() override { qApp->removeEventFilter(this); }
    bool pageShown() const { return m_pageShown; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool shown = event->type() == QEvent::Show;
        if ((shown || event->type() == QEvent::Hide) && watched->isWidgetType()) {
            auto *page = static_cast<QWidget *>(watched);
            if (isPropertiesPage(page)) {
                // Until OK on the page, Qt's own saved paper (to which Cancel
                // goes back) is the queue's default: the settings' paper is
                // put back in its place.
                auto *dialog = qobject_cast<QDialog *>(page);
                const bool accepted = dialog && !shown && dialog->result() == QDialog::Accepted;
                if (accepted)
                    m_acceptedPages.append(page);
                else if (!m_acceptedPages.contains(page))
                    showPaper(page, m_paper());
                if (shown) {
                    m_pageShown = true;
                    hideUnusedFields(page);
                }
            }
        }
        return false;
    }

private:
    // Whether the window is the properties page: a dialog of its own opened
    // from the dialog, other than a message box.
    bool isPropertiesPage(QWidget *window) const
    {
        return window->isWindow() && window != m_dialog && qobject_cast<QDialog *>(window)
               && !qobject_cast<QMessageBox *>(window) && opensFrom(window);
    }

    // Whether the window belongs to the dialog (isAncestorOf stops at windows).
    bool opensFrom(const QObject *window) const
    {
        for (const QObject *owner = window->parent(); owner; owner = owner->parent())
            if (owner == m_dialog)
                return true;
        return false;
    }

    static void showPaper(QWidget *page, const QPageSize &paper)
    {
        auto *sizes = findField<QComboBox>(page, PrintDialogField::PaperSize);
        if (!sizes || !paper.isValid())
            return;
        const int index = sizes->findData(QVariant::fromValue(paper));
        if (index >= 0)
            sizes->setCurrentIndex(index);
    }

    static void hideUnusedFields(QWidget *page)
    {
        for (const PrintDialogField unused : UnusedPropertiesFields) {
            QWidget *field = findField<QWidget>(page, unused);
            if (!field)
                continue;
            // The field's group with its caption and its neighbours goes as a whole.
            QWidget *group = field;
            while (group->parentWidget() && group->parentWidget() != page && !qobject_cast<QGroupBox *>(group))
                group = group->parentWidget();
            (qobject_cast<QGroupBox *>(group) ? group : field)->hide();
        }
    }

    QWidget *m_dialog;
    std::function<QPageSize()> m_paper;
    QList<QPointer<QWidget>> m_acceptedPages;
    bool m_pageShown = false;
};

} // namespace

PrinterSetupDialog::PrinterSetupDialog(QWidget *owner) : QObject(owner), m_owner(owner) {}

bool PrinterSetupDialog::Execute()
{
    PrinterObject &printer = Printer();
    printer.selectPrinterIfNone();
    std::unique_ptr<QPrinter> settings = printer.settingsCopy();
    const QString currentName = printer.printerName();
    const QPageSize currentPaper = settings->pageLayout().pageSize();

    // Qt's print dialog, cut down to a set-up dialog: the printer, and behind
    // its properties button the paper, the orientation and the printer's own
    // options. Its lower pane (copies, pages, file output) stays closed.
    QPrintDialog dialog(settings.get(), m_owner);
    dialog.setObjectName(QStringLiteral("PrinterSetupDialog"));
    dialog.setWindowTitle(QStringLiteral("プリンタの設定"));
    dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize);
    const auto boxes = dialog.findChildren<QDialogButtonBox *>(QString(), Qt::FindDirectChildrenOnly);
    for (QDialogButtonBox *box : boxes) {
        for (QAbstractButton *button : box->buttons()) {
            if (box->buttonRole(button) == QDialogButtonBox::AcceptRole)
                button->setText(QStringLiteral("OK"));
            else if (box->buttonRole(button) == QDialogButtonBox::ResetRole)
                button->hide();
        }
    }
    // A printer chosen in the dialog comes with its own default paper (Qt
    // would keep the previous printer's); the current printer with its
    // current paper.
    auto *printers = findField<QComboBox>(&dialog, PrintDialogField::Printers);
    const auto chosenPaper = [=] {
        const QString name = printers ? printers->currentText() : currentName;
        return name == currentName ? currentPaper : QPrinterInfo::printerInfo(name).defaultPageSize();
    };
    if (printers) {
        QPrinter *chosen = settings.get();
        connect(printers, &QComboBox::currentIndexChanged, &dialog, [=] {
            const QPageSize paper = chosenPaper();
            if (paper.isValid())
                chosen->setPageSize(paper);
        });
    }
    const QStringList ownOptions = jobOptions(*settings);
    PropertiesPageFixer fixer(&dialog, chosenPaper);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Qt makes up a properties page at OK when none was opened, on the
    // queue's defaults: what the user did not touch is put back.
    if (!fixer.pageShown()) {
        const QPageSize paper = chosenPaper();
        if (paper.isValid())
            settings->setPageSize(paper);
        if (settings->printerName() == currentName)
            setJobOptions(*settings, ownOptions);
    }
    // Asked for again: the dialog ran a loop of its own, in which the
    // program-wide printer object may have been freed.
    Printer().replaceSettings(std::move(settings));
    return true;
}

} // namespace toolkit
