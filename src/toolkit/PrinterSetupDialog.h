#pragma once

// The printer set-up dialog component: chooses the current printer of the
// program-wide printer object and its settings.

#include <QObject>

class QWidget;

namespace toolkit {

class PrinterSetupDialog : public QObject {
    Q_OBJECT
public:
    // A component of the owner window; the dialog itself exists only while it runs.
    explicit PrinterSetupDialog(QWidget *owner);

    // Takes nothing. Selects the print service's default printer first when no
    // printer is current; then opens the print system's dialog, modal to the
    // owner, on the current printer and a copy of its settings, offering the
    // printer, its paper, the orientation and the printer's own options (no
    // pages, copies or file output). Gives true for OK, after which the chosen
    // printer and settings are current; false for Cancel, which changes
    // nothing.
    // Raises the failures of printer selection (PrinterObject), before any
    // dialog opens, and EPrinter "現在印刷中です" when OK comes while a job is open.
    bool Execute();

private:
    QWidget *m_owner;
};

} // namespace toolkit
