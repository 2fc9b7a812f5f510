#pragma once

// Handing a finished PDF file to the print service as one job.

#include <QString>

namespace sheets {

// Takes a queue, a PDF file and the job's title; submits the file to the queue
// as one job. Raises EPrinter "印刷ジョブは受け付けられませんでした", followed on a new
// line by the service's own text, when the service does not take the job.
void submitPrintJob(const QString &queue, const QString &pdfFile, const QString &title);

} // namespace sheets
