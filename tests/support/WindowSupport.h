#pragma once

// Helpers for tests that drive the real window.

#include "UnitPelvarin05.h"
#include "toolkit/ApplicationSetup.h"

#include <QTemporaryFile>

#include <memory>

class QApplication;

namespace testing {

// Prepares the application as the program's entry does; the settings a
// program remembers go to a temporary folder of the run.
void prepareTestApplication(QApplication &application);

// Shows the window and waits until it is exposed, or active when asked;
// ends the test program when that does not happen.
void showWindow(TFormPelvarin05 &window, bool active = false);

// A picture file of width x height pixels in one colour, as Qt writes a BMP.
QByteArray solidBitmap(int width, int height, Qt::GlobalColor colour);

// Writes the catalogue of the kind "t" into the data folder of the current
// directory, and for each (item, bytes) given the item's picture file.
void writeKind(const QByteArray &catalogue, const QList<QPair<QString, QByteArray>> &pictures = {});

// Opens the window's kind list and clicks its entry at the index with the
// mouse; fails the test when the list does not open or close.
void chooseKindWithMouse(const TFormPelvarin05 &window, int index);

// The items of a row's item box, in stacking order (bottom first).
QList<QWidget *> itemsOf(const TFormPelvarin05 &window, int row);
// The number of items on the sheet (pictures and labels alike).
int itemCount(const TFormPelvarin05 &window);

// With logicalDpi above 0, before the application is made: points the
// offscreen platform at one 1600 x 1200 screen of logicalDpi dots per inch
// (base 96) and gives the settings file, which must outlive the application;
// ends the program when the file cannot be written. With 0 changes nothing
// and gives null.
std::unique_ptr<QTemporaryFile> useOffscreenScreen(int logicalDpi);

} // namespace testing

// A QtTest main that prepares the process and application like the program.
#define PELVARIN_TEST_MAIN(TestObject) PELVARIN_TEST_MAIN_ON_SCREEN(TestObject, 0)

// The same on one 1600 x 1200 offscreen screen of logicalDpi dots per inch.
#define PELVARIN_TEST_MAIN_ON_SCREEN(TestObject, logicalDpi)                                    \
    int main(int argc, char *argv[])                                                         \
    {                                                                                        \
        const auto screens = testing::useOffscreenScreen(logicalDpi);                        \
        toolkit::prepareProcess();                                                           \
        QApplication application(argc, argv);                                                \
        testing::prepareTestApplication(application);                                        \
        TestObject test;                                                                     \
        QTEST_SET_MAIN_SOURCE_PATH                                                           \
        return QTest::qExec(&test, argc, argv);                                              \
    }
