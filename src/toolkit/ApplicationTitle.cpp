/*
 * Derives a caption from the program file's name and keeps it in one stored string, which
 * setApplicationTitle replaces.
 */
#include "toolkit/ApplicationTitle.h"

#include <QCoreApplication>

namespace toolkit {

namespace {
QString &storedTitle()
{
    static QString title;
    return title;
}
} // namespace

QString applicationTitleFor(const QString &programFilePath)
{
    // With no separator both searches give -1, so mid(0) keeps the whole name.
    const qsizetype slash = qMax(programFilePath.lastIndexOf(u'/'), programFilePath.lastIndexOf(u'\\'));
    QString name = programFilePath.mid(slash + 1);
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return name;
}

QString applicationTitle()
{
    // While the stored title is empty, it is derived again on each read once an application object
    // exists.
    if (storedTitle().isEmpty() && QCoreApplication::instance())
        storedTitle() = applicationTitleFor(QCoreApplication::applicationFilePath());
    return storedTitle();
}

void setApplicationTitle(const QString &title) { storedTitle() = title; }

} // namespace toolkit
