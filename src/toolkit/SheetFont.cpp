#include "toolkit/SheetFont.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace toolkit {

namespace {

// The size the widths are measured at, and how far an advance may be off.
constexpr int MeasuredPixels = 24;
constexpr qreal AdvanceTolerance = 0.1;

// Characters of one and of two code page 932 bytes whose advances are
// measured, and the characters a family must draw itself to count as
// Japanese.
constexpr char16_t HalfWidthSample[] = u" 0A";
constexpr char16_t FullWidthSample[] = u"円何払　";
constexpr char16_t JapaneseSample[] = u"何円払";

QFont measuredFont(const QString &family)
{
    QFont font(family);
    font.setPixelSize(MeasuredPixels);
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

// True when the family itself draws every character of the sample.
bool drawsAll(const QFontMetricsF &metrics, QStringView sample)
{
    return std::all_of(sample.begin(), sample.end(), [&](QChar c) { return metrics.inFont(c); });
}

// True when the family itself draws the samples at the layout's widths.
bool keepsLayoutWidths(const QString &family)
{
    const QFontMetricsF metrics(measuredFont(family));
    auto advancesAre = [&](QStringView sample, qreal width) {
        return std::all_of(sample.begin(), sample.end(), [&](QChar c) {
            return metrics.inFont(c) && std::abs(metrics.horizontalAdvance(c) - width) <= AdvanceTolerance;
        });
    };
    return advancesAre(HalfWidthSample, MeasuredPixels / 2.0) && advancesAre(FullWidthSample, MeasuredPixels);
}

bool drawsJapanese(const QString &family)
{
    return !QFontDatabase::isPrivateFamily(family)
        && drawsAll(QFontMetricsF(measuredFont(family)), JapaneseSample);
}

SheetTypeface chooseTypeface()
{
    const QString listed[] = {QString::fromUtf16(SheetFontFamily), QStringLiteral("IPAGothic"),
                              QStringLiteral("Noto Sans Mono CJK JP"), QStringLiteral("TakaoGothic"),
                              QStringLiteral("VL Gothic")};
    for (const QString &family : listed)
        if (QFontDatabase::hasFamily(family) && keepsLayoutWidths(family))
            return {family, false, true};

    QStringList japanese = QFontDatabase::families(QFontDatabase::Japanese);
    std::stable_partition(japanese.begin(), japanese.end(),
                          [](const QString &family) { return family.contains(QLatin1StringView("JP")); });
    for (const QString &family : std::as_const(japanese))
        if (drawsJapanese(family))
            return {family, true, true};

    // Nothing draws Japanese: a fixed-pitch family at least keeps the Latin
    // letters and digits apart in their cells.
    const QStringList all = QFontDatabase::families();
    const auto fixed = std::find_if(all.begin(), all.end(), [](const QString &family) {
        return !QFontDatabase::isPrivateFamily(family) && QFontDatabase::isFixedPitch(family);
    });
    const QString family =
        fixed != all.end() ? *fixed : QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    return {family, true, false};
}

} // namespace

const SheetTypeface &sheetTypeface()
{
    static const SheetTypeface chosen = chooseTypeface();
    return chosen;
}

QFont sheetFont(int pixelHeight)
{
    QFont font(sheetTypeface().family);
    font.setPixelSize(pixelHeight);
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

} // namespace toolkit
