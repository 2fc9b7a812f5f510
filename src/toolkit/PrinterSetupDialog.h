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
    // owner, on the current printer and a copy of its settings, showing them
    // as they are and offering the printer, its paper, the orientation and the
    // printer's own options (no pages, copies, file output, margins, pages per
    // sheet or banner pages). Another printer chosen comes with its own
    // default paper. Gives true for OK, after which the chosen printer and
    // settings are current (OK without a change changes nothing); false for
    // Cancel, which changes nothing.
    // Raises the failures of printer selection (PrinterObject), before any
    // dialog opens, and EPrinter "現在印刷中です" when OK comes while a job is open.
    bool Execute();

private:
    QWidget *m_owner;
};

} // namespace toolkit
