#pragma once

// Helpers for tests that print through the private print service
// (scripts/print-service): its queues, the files they write, and the pages
// read back from them.

#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QSize>
#include <QStringList>

class QComboBox;
class QTemporaryDir;
class QWidget;

namespace testing {

// The PDF queues: the default printer, a second one, and queues with the
// hardware margins of office printers (see scripts/print-service).
extern const QString DefaultQueue;
extern const QString OtherQueue;
extern const QString OfficeQueue;
extern const QString SkewedQueue;
extern const QString LetterQueue;
extern const QString RasterQueue;

// The service's folder, from the environment the fixture sets.
QString serviceDir();

// Whether the fixture started the service (it needs root).
bool printServiceStarted();

// Takes the service's environment (its socket) into the process, and a home
// folder and printer variables of the test's own, so that nothing of the user's
// chooses a printer; then puts every queue back with the first as the
// default. Whether all of it succeeded.
bool usePrintService(const QTemporaryDir &home);

// Runs scripts/print-service with the arguments on the test's service;
// whether it succeeded.
bool service(const QStringList &arguments);

// The standard output of a program run in the locale C.UTF-8 (what the
// tests read of it is in English whatever their own locale); empty when it
// fails.
QString run(const QString &program, const QStringList &arguments);
bool succeeds(const QString &program, const QStringList &arguments);

QStringList pdfFiles(const QString &queue);
QStringList pageLog();
// Waits until the service has no job left to do.
bool waitForIdle();
// The PDF files that a queue wrote since `before`, once the service is idle.
QStringList newPdfFiles(const QString &queue, const QStringList &before);

int pdfPages(const QString &file);
// The first page's size in points as the PDF gives it.
QSizeF pdfPageSize(const QString &file);
// The first page of a PDF file as a grey raster at the resolution.
QImage pdfRaster(const QString &file, int dotsPerInch);
// The images embedded in a PDF file, each at its own resolution, as stored.
QList<QImage> pdfImages(const QString &file);

// The queue prints on portrait paper: a landscape page comes out turned a
// quarter. Gives the page as it is read, upright.
QImage uprightPage(const QImage &paper);

// The size of the sheet image stretched onto an area from its top-left
// corner as the print fits it.
QSize fittedOnPage(const QSize &sheet, const QSize &area);

// The greatest difference of mean grey between two images of one size, over
// blocks of the given size within a rectangle.
int blockDifference(const QImage &a, const QImage &b, const QRect &area, int block);

// Blocks of 12 pixels at 144 dots per inch (about 8 pixels of the sheet)
// smooth out the two scalings: a page that shows the sheet differs by 16 at
// most, the screen image with its buttons by more than 90 where they lie.
constexpr int RasterDotsPerInch = 144;
constexpr int Block = 12;
constexpr int Tolerance = 32;

// How far the page's printable area, from its top-left corner, differs from
// the sheet image stretched to the size fitted to that area (the greatest
// block difference, see above). The whole page when no area is given.
int differenceFromSheet(const QImage &page, const QImage &sheet, QRect area = QRect());

// The greatest grey difference from white of the page outside the rectangle,
// `border` pixels around it left aside for the scaling's soft edge.
int darkestOutside(const QImage &page, const QRect &inside, int border = 2);

// Clicks a button of a dialog once the current event has been handled, so that
// a dialog it opens runs its own loop outside the script's step.
void clickLater(QWidget *dialog, const char *name);
// Chooses the queue in the set-up dialog's printer list.
void choosePrinter(QWidget *dialog, const QString &queue);
// The combo box of the printer's own option that offers the choice.
QComboBox *optionOffering(QWidget *dialog, const QString &choice);

} // namespace testing
