// The window's operations on the data folder: the kind list and the catalogue load.

#include "UnitPelvarin05.h"

#include "catalogue/CatalogueLoad.h"
#include "common/DataPaths.h"
#include "catalogue/KindList.h"
#include "toolkit/Dialogs.h"
#include "toolkit/HostFiles.h"
#include "toolkit/KindSelector.h"

// Reads the kinds file and replaces the combo box's entries with its lines; any std::exception
// from reading or splitting shows one message dialog instead.
void TFormPelvarin05::KauMonoShuruiYomikomi(QObject *)
{
    try {
        std::string text = toolkit::readWholeFile(common::kindsFilePath(), m_baseFolder);
        const std::vector<std::string_view> lines = catalogue::kindLineViews(text);
        ComboBoxKauMonoShurui->replaceEntries(std::move(text), lines);
    } catch (const std::exception &) {
        toolkit::showMessageDialog(QStringLiteral("'買い物の種類.txt'が無いか、または壊れています。"));
    }
}

void TFormPelvarin05::CSVFileSelect(QObject *)
{
    // Resets the counts to their least; by the table's rules this erases no cell.
    StringGridKauMono.setRowCount(1);
    StringGridKauMono.setColCount(2);
    // The path is built from the current kind; nothing here catches, so an exception from opening
    // or loading leaves this function.
    toolkit::HostFile file = toolkit::HostFile::openForReading(common::cataloguePath(kind()), m_baseFolder);
    toolkit::HostFileSource source(file);
    catalogue::loadCatalogueLines(source, StringGridKauMono);
    file.close();
}
