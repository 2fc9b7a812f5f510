/*
 * Prepares the process and the QApplication. prepareProcess turns off high-DPI scaling through the
 * environment, so it must run before the application is built. prepareApplication then installs a
 * style with changed tool-tip timing, Qt's Japanese base translations if they are found, and the
 * window title. sheetPalette gives Fusion's standard colours.
 */
#include "toolkit/ApplicationSetup.h"

#include "toolkit/ApplicationTitle.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTranslator>

#include <memory>

namespace toolkit {

namespace {
class HintStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    // Only the two tool-tip hints are overridden; every other hint goes to the wrapped style.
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
    // The proxy wraps a new instance of the current style, created by its name, so every other
    // look stays the same.
    application.setStyle(new HintStyle(application.style()->name()));

    auto *translator = new QTranslator(&application);
    // If no Japanese qtbase file exists, load fails and the translator is never installed.
    if (translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);

    setApplicationTitle(applicationTitleFor(QApplication::applicationFilePath()));
}

QPalette sheetPalette()
{
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    // If Fusion cannot be created, the palette is built from one light grey.
    const QPalette standard = fusion ? fusion->standardPalette() : QPalette(QColor(239, 239, 239));
    QPalette palette;
    // Every brush of every group and role is copied, so nothing from the application's current
    // palette remains.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (int role = 0; role < QPalette::NColorRoles; ++role)
            palette.setBrush(group, QPalette::ColorRole(role), standard.brush(group, QPalette::ColorRole(role)));
    return palette;
}

} // namespace toolkit
