// Printing the sheet and setting up the printer.

#include "UnitPelvarin05.h"

void TFormPelvarin05::ButtonPrintOutClick(QObject *) {}

void TFormPelvarin05::ButtonPrinterSetupClick(QObject *) {}
