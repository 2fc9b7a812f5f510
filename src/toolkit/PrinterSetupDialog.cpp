#include "toolkit/PrinterSetupDialog.h"

#include "toolkit/PrinterObject.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QPrintDialog>
#include <QPrinter>

#include <memory>

namespace toolkit {

PrinterSetupDialog::PrinterSetupDialog(QWidget *owner) : QObject(owner), m_owner(owner) {}

bool PrinterSetupDialog::Execute()
{
    PrinterObject &printer = Printer();
    printer.selectPrinterIfNone();
    std::unique_ptr<QPrinter> settings = printer.settingsCopy();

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
    if (dialog.exec() != QDialog::Accepted)
        return false;
    printer.replaceSettings(std::move(settings));
    return true;
}

} // namespace toolkit
