// The settings box: the kind selector and the two count fields.

#include "UnitPelvarin05.h"

#include "common/CountRange.h"
#include "toolkit/CountField.h"
#include "toolkit/Cp932.h"

namespace {
int rawNumber(const toolkit::CountField *field)
{
    return common::rawCountNumber(toolkit::toCp932(field->text()));
}

// Keeps lower <= upper by setting the field to correct to the other field's
// raw number, limited to 1 to 5. A correction that alters the text runs the
// field's change operation again at once, nested.
void correct(toolkit::CountField *field, const toolkit::CountField *other)
{
    field->setText(QString::number(common::limitCount(rawNumber(other))));
}
} // namespace

int TFormPelvarin05::countLower() const { return common::limitCount(rawNumber(SpinEditKazuMin)); }

int TFormPelvarin05::countUpper() const { return common::limitCount(rawNumber(SpinEditKazuMax)); }

void TFormPelvarin05::ComboBoxKauMonoShuruiChange(QObject *)
{
    // A failed load raises, and the sheet stays as it was.
    CSVFileSelect(this);
    Renew(this);
}

void TFormPelvarin05::SpinEditKazuMinChange(QObject *)
{
    if (rawNumber(SpinEditKazuMax) < rawNumber(SpinEditKazuMin))
        correct(SpinEditKazuMin, SpinEditKazuMax);
    Renew(this);
}

void TFormPelvarin05::SpinEditKazuMaxChange(QObject *)
{
    if (rawNumber(SpinEditKazuMax) < rawNumber(SpinEditKazuMin))
        correct(SpinEditKazuMax, SpinEditKazuMin);
    Renew(this);
}
