// The settings box: the kind selector and the two count fields.

#include "UnitPelvarin05.h"

#include "generation/CountRange.h"
#include "toolkit/CountField.h"

namespace {
int rawNumber(const toolkit::CountField *field)
{
    return generation::rawCountNumber(field->text().toStdString());
}
} // namespace

int TFormPelvarin05::countLower() const { return generation::limitCount(rawNumber(SpinEditKazuMin)); }

int TFormPelvarin05::countUpper() const { return generation::limitCount(rawNumber(SpinEditKazuMax)); }

void TFormPelvarin05::ComboBoxKauMonoShuruiChange(QObject *)
{
    CSVFileSelect(this);
    Renew(this);
}

void TFormPelvarin05::SpinEditKazuMinChange(QObject *)
{
    if (rawNumber(SpinEditKazuMax) < rawNumber(SpinEditKazuMin))
        SpinEditKazuMin->setText(QString::number(generation::limitCount(rawNumber(SpinEditKazuMax))));
    Renew(this);
}

void TFormPelvarin05::SpinEditKazuMaxChange(QObject *)
{
    if (rawNumber(SpinEditKazuMax) < rawNumber(SpinEditKazuMin))
        SpinEditKazuMax->setText(QString::number(generation::limitCount(rawNumber(SpinEditKazuMin))));
    Renew(this);
}
