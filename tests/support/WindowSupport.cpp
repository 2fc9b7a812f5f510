/*
 * Helpers for the window tests. They set up the application with a settings folder that lasts for
 * one run, show the window and wait for it, pick a kind through the selector's popup with a real
 * mouse click, and collect the graphic controls of the item boxes. They also build BMP bytes,
 * write a kind's catalogue and pictures, and can point the offscreen platform at a screen file.
 * useOffscreenScreen must run before the QApplication is made, because it only sets
 * QT_QPA_PLATFORM; prepareTestApplication runs after the application exists.
 */
#include "support/WindowSupport.h"

#include "support/TestText.h"
#include "toolkit/ApplicationSetup.h"
#include "toolkit/Controls.h"
#include "toolkit/KindSelector.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace testing {

void prepareTestApplication(QApplication &application)
{
    toolkit::prepareApplication(application);
    // Settings a program remembers go to a folder of the run, never the user's.
    static QTemporaryDir settings;
    if (!settings.isValid())
        qFatal("cannot make a folder for the settings");
    // Both the native and the INI format are redirected, so a QSettings of either format lands in
    // the run's folder.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
}

void showWindow(TFormPelvarin05 &window, bool active)
{
    window.show();
    if (active) {
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            qFatal("the window did not become active");
    } else if (!QTest::qWaitForWindowExposed(&window)) {
        qFatal("the window was not exposed");
    }
}

void chooseKindWithMouse(const TFormPelvarin05 &window, int index)
{
    toolkit::KindSelector *selector = window.ComboBoxKauMonoShurui;
    selector->showPopup();
    QAbstractItemView *view = selector->view();
    // QTRY_VERIFY polls until the popup is visible, since visualRect below only gives usable
    // coordinates once the view is laid out and shown.
    QTRY_VERIFY(view->isVisible());
    const QRect entry = view->visualRect(view->model()->index(index, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, entry.center());
    // Waiting for the popup to close makes the choice take effect before the caller goes on.
    QTRY_VERIFY(!view->isVisible());
}

QList<QWidget *> itemsOf(const TFormPelvarin05 &window, int row)
{
    QList<QWidget *> items;
    // Only the direct children of the row's box are taken; deeper widgets are not counted.
    for (QObject *child : window.itemBox(row)->children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (widget && toolkit::isGraphicControl(widget))
            items.append(widget);
    }
    return items;
}

int itemCount(const TFormPelvarin05 &window)
{
    int count = 0;
    // Rows 1 to 4 are summed; a row 0 box, if any, is not counted.
    for (int row = 1; row <= 4; ++row)
        count += int(itemsOf(window, row).size());
    return count;
}

QByteArray solidBitmap(int width, int height, Qt::GlobalColor colour)
{
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

void writeKind(const QByteArray &catalogue, const QList<QPair<QString, QByteArray>> &pictures)
{
    writeFile(QStringLiteral("買う物/t.csv"), catalogue);
    for (const auto &[name, bytes] : pictures)
        writeFile(QStringLiteral("買う物/t/%1.bmp").arg(name), bytes);
}

std::unique_ptr<QTemporaryFile> useOffscreenScreen(int logicalDpi)
{
    if (logicalDpi <= 0)
        return nullptr;
    // QTemporaryFile replaces the XXXXXX with unique characters, so parallel runs get separate
    // files.
    auto screens = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/screens-XXXXXX.json"));
    if (!screens->open())
        qFatal("cannot write the screen settings");
    // For logicalDpi 144 this writes one screen with "logicalDpi":144,"logicalBaseDpi":96 and a
    // device pixel ratio of 1.
    screens->write(R"({"screens":[{"name":"s","x":0,"y":0,"width":1600,"height":1200,)"
                   R"("logicalDpi":)" + QByteArray::number(logicalDpi)
                   + R"(,"logicalBaseDpi":96,"dpr":1}]})");
    // Flushed so the platform plugin, which reads the file by name, sees its whole content; the
    // file stays on disk until the returned pointer is destroyed.
    screens->flush();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens->fileName().toLocal8Bit());
    return screens;
}

} // namespace testing
