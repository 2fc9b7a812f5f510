#pragma once

// What the print path takes from Qt beyond its documented interface, all of
// it here: the print engine's property that holds the print service's job
// options, and the object names of the fields of Qt's print dialog that the
// printer set-up dialog adjusts. A Qt release may drop or rename any of them.
// The print tests hold each one, so that such a release fails a test; at run
// time the first use that misses one logs one warning naming it, and the
// program goes on without what it was used for.

#include <QStringList>
#include <QWidget>

#include <array>

class QPrinter;

namespace toolkit {

// ----- the print service's job options

// The printer's own options for the print service, chosen in the set-up
// dialog and sent with every job: a list of name, value, name, value, ...
// Qt keeps them in its print engine under the property key PPK_CupsOptions.
// Empty where the printer's engine keeps none (a printer object of no
// print-service printer, or a Qt without the key, which is warned of once).
QStringList jobOptions(QPrinter &printer);
// Replaces the printer's job options; nothing where its engine keeps none.
void setJobOptions(QPrinter &printer, const QStringList &options);
// Whether the printer's engine keeps job options under Qt's key: true for a
// printer object of a print-service printer while Qt still has the key.
bool keepsJobOptions(QPrinter &printer);

// ----- the fields of Qt's print dialog

enum class PrintDialogField {
    // On the dialog itself: the list of printers (a QComboBox).
    Printers,
    // On the properties page that the dialog opens: the paper size (a
    // QComboBox), the margins, the pages per sheet and their layout, and the
    // banner pages before and after the job.
    PaperSize,
    TopMargin,
    BottomMargin,
    LeftMargin,
    RightMargin,
    PagesPerSheet,
    PagesPerSheetLayout,
    StartBannerPage,
    EndBannerPage,
};

// The fields of the properties page that cannot apply to a print of one page
// drawn from the printable area's corner: the set-up dialog hides them.
inline constexpr std::array<PrintDialogField, 8> UnusedPropertiesFields{
    PrintDialogField::TopMargin,     PrintDialogField::BottomMargin,        PrintDialogField::LeftMargin,
    PrintDialogField::RightMargin,   PrintDialogField::PagesPerSheet,       PrintDialogField::PagesPerSheetLayout,
    PrintDialogField::StartBannerPage, PrintDialogField::EndBannerPage};

// Qt's object name of the field.
QString objectNameOf(PrintDialogField field);

// Logs, once per field and run, that Qt's print dialog no longer has the field.
void warnFieldMissing(PrintDialogField field);

// The field among the children of the dialog or its properties page, of
// the widget type given; nullptr, with the warning above, where there is none.
template <typename Widget>
Widget *findField(const QWidget *within, PrintDialogField field)
{
    auto *found = within->findChild<Widget *>(objectNameOf(field));
    if (!found)
        warnFieldMissing(field);
    return found;
}

} // namespace toolkit
