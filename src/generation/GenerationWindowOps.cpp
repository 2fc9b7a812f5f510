// The window's sheet generation: renewal, clearing and placing items.

#include "UnitPelvarin05.h"

#include "common/DataPaths.h"
#include "common/Failure.h"
#include "common/MulDiv.h"
#include "generation/Clock.h"
#include "generation/Placement.h"
#include "generation/TitleLine.h"
#include "toolkit/ApplicationSetup.h"
#include "toolkit/ComponentRegistry.h"
#include "toolkit/Controls.h"
#include "toolkit/Cp932.h"
#include "toolkit/HostFiles.h"
#include "toolkit/PictureLoader.h"
#include "toolkit/ScreenDensity.h"

#include <array>

namespace {
enum class Item { Picture, Label };

QString formatItemName(Item item, int p, int n)
{
    const QLatin1StringView prefix(item == Item::Picture ? "DynImage" : "DynLabel");
    return QStringLiteral("%1%2_%3").arg(prefix).arg(p).arg(n);
}

// The name of row p's item n: made once for the positions a sheet can hold.
QString itemName(Item item, int p, int n)
{
    constexpr int Rows = generation::ProblemRows;
    constexpr int Items = generation::MaxItemsPerRow;
    // The names are formatted once for every row 1 to ProblemRows and item 1 to MaxItemsPerRow.
    // Pictures fill the first half of the table and labels the second. For example, row 2's label
    // 3 has k 1 and index (1 * 4 + 1) * 5 + 2 = 27, holding "DynLabel2_3".
    static const std::array<QString, 2 * Rows * Items> names = [] {
        std::array<QString, 2 * Rows * Items> made;
        for (int k = 0; k < 2; ++k)
            for (int row = 1; row <= Rows; ++row)
                for (int i = 1; i <= Items; ++i)
                    made[std::size_t((k * Rows + row - 1) * Items + i - 1)] =
                        formatItemName(k == 0 ? Item::Picture : Item::Label, row, i);
        return made;
    }();
    // A position outside the table still gets its name, formatted on each call.
    if (p < 1 || p > Rows || n < 1 || n > Items)
        return formatItemName(item, p, n);
    const int k = item == Item::Picture ? 0 : 1;
    return names[std::size_t((k * Rows + p - 1) * Items + n - 1)];
}
} // namespace

// Sets the title from the kind and the count range, then removes the previous sheet's items before
// placing new ones. Deleting first frees the item names that ComponentCreate refuses to reuse.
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
    // Every possible name is looked up, pictures and labels for 4 rows of 5 items. A name that
    // finds nothing deletes a null pointer, which does nothing.
    for (int p = 1; p <= generation::ProblemRows; ++p) {
        for (int n = 1; n <= generation::MaxItemsPerRow; ++n) {
            // Freed at once, so the name is free before the next generation.
            delete FindComponent(itemName(Item::Picture, p, n));
            delete FindComponent(itemName(Item::Label, p, n));
        }
    }
}

void TFormPelvarin05::ComponentCreate(QObject *)
{
    // Each run tells what it draws as it draws it, whatever came before.
    m_report = generation::SheetReport();
    // The generator is reseeded from the time of day, so successive generations differ unless a
    // clock source has been set.
    m_random.reseed(generation::millisecondsSinceMidnightUtc());
    int counts[generation::ProblemRows];
    // All four row counts are drawn before any item, with the range read again for each row. The
    // draw order is therefore four counts, then one catalogue row for each item.
    for (int &count : counts) {
        const int upper = countUpper();
        const int lower = countLower();
        count = m_random.draw(upper - lower + 1) + lower;
    }
    for (int p = 1; p <= generation::ProblemRows; ++p)
        m_report.rows[std::size_t(p - 1)].count = counts[p - 1];

    // Where the layout is scaled (a text height other than 12), items are
    // placed as at 96 dots per inch, in the layout's own units, and each
    // rectangle is then scaled with the layout like every fixed control: the
    // sheet is the 96-dpi sheet enlarged, and prices never run into each
    // other or out of their boxes. Pictures are drawn into their scaled
    // rectangles, prices in a font of 24 pixels scaled with the layout.
    const bool scaled = textHeight() != generation::LayoutTextHeight;
    // Scaled placement uses the 96-dpi box height; unscaled placement uses the first box's real
    // height for every row.
    const int boxHeight = scaled ? generation::ItemBoxHeight : GroupBoxKaumono1->height();
    const QFont layoutPriceFont = toolkit::sheetFont(generation::priceFontPixels(toolkit::BaseDotsPerInch));
    // When scaled, the 24-pixel layout font is multiplied by the text height over 12; a text
    // height of 15 gives MulDiv(24, 15, 12) = 30. When unscaled, the size comes from the screen's
    // dots per inch.
    const QFont priceFont = toolkit::sheetFont(
        scaled ? common::MulDiv(layoutPriceFont.pixelSize(), textHeight(), generation::LayoutTextHeight)
               : generation::priceFontPixels(toolkit::screenDotsPerInch()));
    // Maps a layout rectangle through layoutRect only when scaled; otherwise the rectangle is used
    // as placed.
    const auto shown = [this, scaled](const generation::Bounds &b) {
        if (!scaled)
            return b;
        const QRect r = layoutRect(b.left, b.top, b.width, b.height);
        return generation::Bounds{r.x(), r.y(), r.width(), r.height()};
    };
    const std::string currentKind = kind();
    for (int p = 1; p <= generation::ProblemRows; ++p) {
        toolkit::SheetGroupBox *box = itemBox(p);
        generation::DrawnRow &reported = m_report.rows[std::size_t(p - 1)];
        // The box's position on m_sheet lets onSheet move item rectangles from box coordinates
        // into sheet coordinates for the report.
        const QPoint boxAt = box->mapTo(m_sheet, QPoint());
        reported.box = {boxAt.x(), boxAt.y(), box->width(), box->height()};
        const generation::Bounds boxArea{0, 0, box->width(), box->height()};
        const auto onSheet = [boxAt](const generation::Bounds &b) {
            return generation::Bounds{b.left + boxAt.x(), b.top + boxAt.y(), b.width, b.height};
        };
        // The counter restarts for each row, so items are numbered 1 to the row's count, and the
        // cursor starts one gap in from the box's left edge.
        ItemCounter = 0;
        int x = ItemGap;
        for (int item = 0; item < counts[p - 1]; ++item) {
            ++ItemCounter;
            const int n = ItemCounter;
            // The drawn catalogue row supplies the item's name from column 0 and its price from
            // column 1.
            const int r = m_random.draw(StringGridKauMono.RowCount());
            const QString pictureName = itemName(Item::Picture, p, n);
            if (FindComponent(pictureName)) {
                // A name still in use ends generation without an exception. The report keeps the
                // items placed so far, and its end tells why.
                m_report.end = generation::GenerationEnd::NameInUse;
                return;
            }

            auto *picture = new toolkit::ItemPicture(box);
            const std::string_view name = StringGridKauMono.Cells(0, r);
            const std::string_view price = StringGridKauMono.Cells(1, r);
            generation::DrawnItem drawn;
            // On a Failure the picture is freed, the report records the row, the item and both
            // paths, and the failure is raised again. Any other exception only frees the picture.
            try {
                drawn.name = name;
                drawn.price = price;
                drawn.picturePath = common::picturePath(currentKind, name);
                // pictureFile stays empty when the path cannot be resolved to a file name.
                drawn.pictureFile = toolkit::resolvedFileName(drawn.picturePath, m_baseFolder).value_or(std::string());
                picture->setPicture(toolkit::loadPicture(drawn.picturePath, m_baseFolder));
            } catch (const Failure &) {
                delete picture;
                m_report.failure = generation::ItemFailure{p, n, std::move(drawn.name), std::move(drawn.price),
                                                           std::move(drawn.picturePath), std::move(drawn.pictureFile)};
                m_report.end = generation::GenerationEnd::PictureFailed;
                throw;
            } catch (...) {
                delete picture;
                throw;
            }
            // Placement works with the picture's own pixel size in layout units; only the finished
            // rectangle is scaled by shown, and the cursor advances by the unscaled width.
            const int w = picture->picture().width();
            const int h = picture->picture().height();
            const generation::Bounds pictureBounds =
                shown(generation::pictureBounds(x, boxHeight, EdgeMargin, w, h));
            picture->setGeometry(pictureBounds.left, pictureBounds.top, pictureBounds.width,
                                 pictureBounds.height);
            // For example, x 10, w 100 and a gap of 10 put the next picture at 120.
            x = generation::advanceCursor(x, w, ItemGap);
            m_registry->name(picture, pictureName);
            picture->setAccessibleName(toolkit::fromCp932(name));
            picture->show();

            const QString labelName = itemName(Item::Label, p, n);
            if (FindComponent(labelName)) {
                m_report.end = generation::GenerationEnd::NameInUse;
                return;
            }
            auto *label = new toolkit::SheetLabel(box);
            const QString caption = toolkit::fromCp932(price) + QStringLiteral("円");
            label->setCaption(caption, priceFont);
            // The label's size as the layout's font gives it.
            const QSize labelSize = scaled ? toolkit::SheetLabel::sizeFor(layoutPriceFont, caption) : label->size();
            const int labelWidth = labelSize.width();
            const int labelHeight = labelSize.height();
            const generation::Bounds labelBounds =
                shown({generation::labelLeft(x, w, labelWidth, ItemGap), generation::labelTop(boxHeight, EdgeMargin),
                       labelWidth, labelHeight});
            label->setGeometry(labelBounds.left, labelBounds.top, labelBounds.width, labelBounds.height);
            m_registry->name(label, labelName);
            label->show();

            // The report holds sheet coordinates. The inside flags compare box coordinates against
            // the box's own real size.
            drawn.picture = onSheet(pictureBounds);
            drawn.label = onSheet(labelBounds);
            drawn.pictureInside = generation::liesWithin(pictureBounds, boxArea);
            drawn.labelInside = generation::liesWithin(labelBounds, boxArea);
            reported.items.push_back(std::move(drawn));
        }
    }
    // Complete is set only after every row has placed all of its items.
    m_report.end = generation::GenerationEnd::Complete;
}
