// Exporting the catalogue table as a CSV file.

#include "UnitPelvarin05.h"

#include "output/CatalogueExport.h"
#include "toolkit/HostSaveFile.h"
#include "toolkit/SaveDialog.h"

#include <QFile>

void TFormPelvarin05::CSVFileSave(QObject *)
{
    if (!SaveDialogCSVSaveAs->Execute())
        return;
    // The file takes the place of an existing one only once it is written
    // and closed, so a failure leaves an existing file as it was; only where
    // the folder takes no new file is an existing file written in place.
    const QByteArray hostName = QFile::encodeName(SaveDialogCSVSaveAs->FileName());
    toolkit::HostSaveFile file =
        toolkit::HostSaveFile::create(std::string(hostName.constData(), std::size_t(hostName.size())));
    const int rows = StringGridKauMono.RowCount();
    const int cols = StringGridKauMono.ColCount();
    for (int row = 0; row < rows; ++row)
        file.write(output::exportLine(StringGridKauMono, row, cols));
    file.commit();
}
