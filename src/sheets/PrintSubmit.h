#pragma once

// Handing a finished PDF file to the print service as one job.

#include <QPageSize>
#include <QString>

namespace sheets {

// The print service's name of a paper for the job's "media": the PWG name
// of its size (iso_a4_210x297mm, na_letter_8.5x11in), or the paper's own
// name for a size without one. Raises only std::bad_alloc.
QString mediaName(const QPageSize &paper);

// Takes a queue, a PDF file, the job's title and the paper of the file's
// pages; submits the file to the queue as one job that asks for that paper,
// one-sided, and no scaling by the print service (the pages already keep to
// what the printer can print). Gives the job's number. Raises SheetFailure
// "印刷ジョブは受け付けられませんでした" naming the queue, with the service's own
// text as its detail, when the service does not take the job.
int submitPrintJob(const QString &queue, const QString &pdfFile, const QString &title, const QPageSize &paper);

} // namespace sheets
