#include "toolkit/ApplicationSetup.h"

#include "toolkit/ApplicationTitle.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTranslator>

#include <qpa/qplatformfontdatabase.h>

#include <memory>

namespace toolkit {

namespace {
class HintStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_ToolTip_WakeUpDelay)
            return 500;
        if (hint == SH_ToolTip_FallAsleepDelay)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Makes the sheet font's family stand for the first of its substitutes that is
// installed. Known to the font database as another name of that family, it is
// matched at once for every script; as a substitution it would first be
// searched for as a family of its own, a full fallback search of fontconfig's
// per script, and each substitute's engine would run one more. Where the
// family itself or none of the substitutes is installed, the substitutes are
// set as substitutions.
void substituteSheetFont()
{
    const QString sheetFamily = QString::fromUtf16(SheetFontFamily);
    const QStringList substitutes{QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans CJK JP")};
    const QStringList installed = QFontDatabase::families();
    if (!installed.contains(sheetFamily, Qt::CaseInsensitive)) {
        for (const QString &substitute : substitutes) {
            if (installed.contains(substitute, Qt::CaseInsensitive)) {
                QPlatformFontDatabase::registerAliasToFontFamily(substitute, sheetFamily);
                return;
            }
        }
    }
    QFont::insertSubstitutions(sheetFamily, substitutes);
}
} // namespace

void prepareProcess()
{
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qunsetenv("QT_SCALE_FACTOR");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    qunsetenv("QT_AUTO_SCREEN_SCALE_FACTOR");
}

void prepareApplication(QApplication &application)
{
    substituteSheetFont();
    application.setStyle(new HintStyle(application.style()->name()));

    auto *translator = new QTranslator(&application);
    if (translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);

    setApplicationTitle(applicationTitleFor(QApplication::applicationFilePath()));
}

QPalette sheetPalette()
{
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    const QPalette standard = fusion ? fusion->standardPalette() : QPalette(QColor(239, 239, 239));
    QPalette palette;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (int role = 0; role < QPalette::NColorRoles; ++role)
            palette.setBrush(group, QPalette::ColorRole(role), standard.brush(group, QPalette::ColorRole(role)));
    return palette;
}

QFont sheetFont(int pixelHeight)
{
    QFont font(QString::fromUtf16(SheetFontFamily));
    font.setPixelSize(pixelHeight);
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

} // namespace toolkit
