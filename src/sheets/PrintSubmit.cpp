/*
 * Turns a Qt paper size into the CUPS media name and submits a finished PDF to a CUPS queue as one
 * job with fixed media, sides and scaling options. A job the service refuses becomes a
 * SheetFailure carrying CUPS's last error text.
 */
#include "sheets/PrintSubmit.h"

#include "common/Messages.h"
#include "sheets/SheetFailure.h"

#include <QFile>
#include <QSizeF>

#include <cmath>

#include <cups/cups.h>

namespace sheets {

QString mediaName(const QPageSize &paper)
{
    // pwgMediaForSize takes hundredths of a millimetre, so A4 at 210 × 297 mm is passed as 21000
    // and 29700.
    const QSizeF size = paper.size(QPageSize::Millimeter);
    // Sizes in hundredths of a millimetre.
    const pwg_media_t *media =
        pwgMediaForSize(int(std::lround(size.width() * 100)), int(std::lround(size.height() * 100)));
    // No match, or a match without a PWG name, falls back to the paper's own key.
    if (media && media->pwg)
        return QString::fromLatin1(media->pwg);
    return paper.key();
}

int submitPrintJob(const QString &queue, const QString &pdfFile, const QString &title, const QPageSize &paper)
{
    // Kept in a local so its bytes stay valid through cupsPrintFile.
    const QByteArray media = mediaName(paper).toUtf8();
    cups_option_t *options = nullptr;
    int count = 0;
    // cupsAddOption grows the array from null with a count of 0 and returns the new count, which
    // each later call must be given.
    count = cupsAddOption("media", media.constData(), count, &options);
    count = cupsAddOption("sides", "one-sided", count, &options);
    count = cupsAddOption("print-scaling", "none", count, &options);
    const int job = cupsPrintFile(queue.toUtf8().constData(), QFile::encodeName(pdfFile).constData(),
                                  title.toUtf8().constData(), count, options);
    // Freed before the result is checked, so the throw below leaves nothing allocated.
    cupsFreeOptions(count, options);
    if (job <= 0) {
        // fromWindow gives the window's wording with its period; its message and file are copied
        // into a new failure that adds the CUPS text as the detail.
        SheetFailure refused = SheetFailure::fromWindow(common::messages::JobRefused, queue);
        throw SheetFailure(refused.message(), refused.file(), QString::fromUtf8(cupsLastErrorString()));
    }
    return job;
}

} // namespace sheets
