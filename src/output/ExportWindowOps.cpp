// Exporting the catalogue table as a CSV file.

#include "UnitPelvarin05.h"

void TFormPelvarin05::CSVFileSave(QObject *) {}
