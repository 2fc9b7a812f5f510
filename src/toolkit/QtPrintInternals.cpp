/*
 * Wraps two things Qt keeps private: the job options its print engine holds under a private
 * property key, and the object names of its print dialog's fields. The option functions first
 * check that the printer renders natively through an engine, then that the engine's property holds
 * a string list; failing the second, they log one warning per process and give an empty list or
 * change nothing. A missing field is reported once per field through a static set.
 */
#include "toolkit/QtPrintInternals.h"

#include <QPrintEngine>
#include <QPrinter>
#include <QSet>
#include <QtGlobal>

#include <utility>

namespace toolkit {

namespace {

// Qt's PPK_CupsOptions, defined as 0xfe00 in its private header qprint_p.h.
constexpr auto CupsOptionsKey = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// Whether the printer is one of the print service's, whose engine is Qt's
// CUPS engine; other printer objects (PDF output) keep no job options.
bool servicePrinter(QPrinter &printer)
{
    // A printer set to PDF output fails the format test, and the engine test keeps the later
    // property reads off a null engine.
    return printer.outputFormat() == QPrinter::NativeFormat && printer.printEngine();
}

void warnJobOptionsMissing()
{
    static bool warned = false;
    // std::exchange stores true and returns the old value, so only the first call logs.
    if (!std::exchange(warned, true))
        qWarning("Qt's print engine keeps no job options under the key 0x%x: the printer's own options chosen "
                 "in the printer set-up are not kept, and pages per sheet are not turned off",
                 unsigned(CupsOptionsKey));
}

} // namespace

bool keepsJobOptions(QPrinter &printer)
{
    // An engine without the key gives a QVariant of no type, so the type test fails instead of an
    // empty list being taken as kept options.
    return servicePrinter(printer)
           && printer.printEngine()->property(CupsOptionsKey).metaType() == QMetaType::fromType<QStringList>();
}

QStringList jobOptions(QPrinter &printer)
{
    if (!servicePrinter(printer))
        return {};
    if (!keepsJobOptions(printer)) {
        warnJobOptionsMissing();
        return {};
    }
    return printer.printEngine()->property(CupsOptionsKey).toStringList();
}

void setJobOptions(QPrinter &printer, const QStringList &options)
{
    if (!servicePrinter(printer))
        return;
    if (!keepsJobOptions(printer)) {
        warnJobOptionsMissing();
        return;
    }
    printer.printEngine()->setProperty(CupsOptionsKey, options);
}

QString objectNameOf(PrintDialogField field)
{
    switch (field) {
    case PrintDialogField::Printers:
        return QStringLiteral("printers");
    case PrintDialogField::PaperSize:
        return QStringLiteral("pageSizeCombo");
    case PrintDialogField::TopMargin:
        return QStringLiteral("topMargin");
    case PrintDialogField::BottomMargin:
        return QStringLiteral("bottomMargin");
    case PrintDialogField::LeftMargin:
        return QStringLiteral("leftMargin");
    case PrintDialogField::RightMargin:
        return QStringLiteral("rightMargin");
    case PrintDialogField::PagesPerSheet:
        return QStringLiteral("pagesPerSheetCombo");
    case PrintDialogField::PagesPerSheetLayout:
        return QStringLiteral("pagesPerSheetLayoutCombo");
    case PrintDialogField::StartBannerPage:
        return QStringLiteral("startBannerPageCombo");
    case PrintDialogField::EndBannerPage:
        return QStringLiteral("endBannerPageCombo");
    }
    // Reached only for a value outside the enumerators, giving an empty name.
    return QString();
}

void warnFieldMissing(PrintDialogField field)
{
    static QSet<PrintDialogField> warned;
    if (warned.contains(field))
        return;
    warned.insert(field);
    qWarning("Qt's print dialog has no field named \"%s\": the printer set-up goes on without adjusting it",
             qPrintable(objectNameOf(field)));
}

} // namespace toolkit
