// The window's sheet generation: renewal, clearing and placing items.

#include "UnitPelvarin05.h"

#include "common/DataPaths.h"
#include "generation/Clock.h"
#include "generation/Placement.h"
#include "generation/TitleLine.h"
#include "toolkit/ApplicationSetup.h"
#include "toolkit/ComponentRegistry.h"
#include "toolkit/Controls.h"
#include "toolkit/Cp932.h"
#include "toolkit/PictureLoader.h"
#include "toolkit/ScreenDensity.h"

namespace {
QString itemName(const char *prefix, int p, int n)
{
    return QStringLiteral("%1%2_%3").arg(QLatin1StringView(prefix)).arg(p).arg(n);
}
} // namespace

void TFormPelvarin05::Renew(QObject *)
{
    const int lower = countLower();
    const int upper = countUpper();
    LabelHyoudai->setCaptionBytes(generation::titleLine(kind(), lower, upper));
    ComponentDelete(this);
    ComponentCreate(this);
}

void TFormPelvarin05::ComponentDelete(QObject *)
{
    for (int p = 1; p <= generation::ProblemRows; ++p) {
        for (int n = 1; n <= generation::MaxItemsPerRow; ++n) {
            // Freed at once, so the name is free before the next generation.
            delete FindComponent(itemName("DynImage", p, n));
            delete FindComponent(itemName("DynLabel", p, n));
        }
    }
}

void TFormPelvarin05::ComponentCreate(QObject *)
{
    m_random.reseed(generation::millisecondsSinceMidnightUtc());
    int counts[generation::ProblemRows];
    for (int &count : counts) {
        const int upper = countUpper();
        const int lower = countLower();
        count = m_random.draw(upper - lower + 1) + lower;
    }

    const int boxHeight = GroupBoxKaumono1->height();
    const std::string currentKind = kind();
    for (int p = 1; p <= generation::ProblemRows; ++p) {
        toolkit::SheetGroupBox *box = itemBox(p);
        ItemCounter = 0;
        int x = ItemGap;
        for (int item = 0; item < counts[p - 1]; ++item) {
            ++ItemCounter;
            const int n = ItemCounter;
            const int r = m_random.draw(StringGridKauMono.RowCount());
            const QString pictureName = itemName("DynImage", p, n);
            if (FindComponent(pictureName))
                return;

            auto *picture = new toolkit::ItemPicture(box);
            const std::string_view name = StringGridKauMono.Cells(0, r);
            try {
                picture->setPicture(toolkit::loadPicture(common::picturePath(currentKind, name)));
            } catch (...) {
                delete picture;
                throw;
            }
            const int w = picture->picture().width();
            const int h = picture->picture().height();
            const generation::Bounds pictureBounds =
                generation::pictureBounds(x, boxHeight, EdgeMargin, w, h);
            picture->setGeometry(pictureBounds.left, pictureBounds.top, pictureBounds.width,
                                 pictureBounds.height);
            x = generation::advanceCursor(x, w, ItemGap);
            m_registry->name(picture, pictureName);
            picture->setAccessibleName(toolkit::fromCp932(name));
            picture->show();

            const QString labelName = itemName("DynLabel", p, n);
            if (FindComponent(labelName))
                return;
            auto *label = new toolkit::SheetLabel(box);
            label->setCaptionFont(
                toolkit::sheetFont(generation::priceFontPixels(toolkit::screenDotsPerInch())));
            label->setCaption(toolkit::fromCp932(StringGridKauMono.Cells(1, r))
                              + QStringLiteral("円"));
            const int labelWidth = label->width();
            const int labelHeight = label->height();
            label->setGeometry(generation::labelLeft(x, w, labelWidth, ItemGap),
                               generation::labelTop(boxHeight, EdgeMargin), labelWidth, labelHeight);
            m_registry->name(label, labelName);
            label->show();
        }
    }
}
