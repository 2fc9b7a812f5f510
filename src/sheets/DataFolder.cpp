/*
 * Opens the folder that holds 買う物 and names its files. open makes the path absolute, holds the
 * folder open as a BaseFolder, and checks for 買う物 through that handle. fileName and dataKinds
 * resolve and read files through the same BaseFolder.
 */
#include "sheets/DataFolder.h"

#include "catalogue/KindList.h"
#include "common/DataPaths.h"
#include "common/Failure.h"
#include "common/Messages.h"
#include "sheets/SheetFailure.h"
#include "toolkit/Console.h"
#include "toolkit/Cp932.h"
#include "toolkit/HostFiles.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

namespace sheets {

using toolkit::byLocale;

namespace {

SheetFailure missingDataFolder(const QString &folder)
{
    return SheetFailure(byLocale(QStringLiteral("ここにはデータフォルダー「買う物」がありません"),
                                 QStringLiteral("there is no data folder \"買う物\" here")),
                        folder);
}

} // namespace

DataFolder DataFolder::open(const QString &folder)
{
    DataFolder data;
    // The path is made absolute first, so the failure raised below and every later file name use
    // the absolute path.
    data.m_path = QDir(folder).absolutePath();
    try {
        data.m_base = toolkit::BaseFolder::open(QFile::encodeName(data.m_path).toStdString());
    } catch (const Failure &) {
        throw missingDataFolder(data.m_path);
    }
    struct stat status {};
    const std::string name = toolkit::hostFileName(common::messages::DataFolder);
    // Flags of 0 follow a symbolic link, so a link to a folder counts as 買う物. A plain file of that
    // name fails as if there were none.
    if (::fstatat(data.m_base.descriptor(), name.c_str(), &status, 0) != 0 || !S_ISDIR(status.st_mode))
        throw missingDataFolder(data.m_path);
    return data;
}

QString DataFolder::fileName(std::string_view cp932Path) const
{
    const std::optional<std::string> file = toolkit::resolvedFileName(cp932Path, m_base);
    // When the path does not resolve, the base's own name for the host file name is used instead.
    // cleanPath removes doubled slashes and "." steps.
    return QDir::cleanPath(QString::fromStdString(file ? *file : m_base.fileName(toolkit::hostFileName(cp932Path))));
}

QStringList dataKinds(const toolkit::BaseFolder &base)
{
    std::string text;
    try {
        text = toolkit::readWholeFile(common::kindsFilePath(), base);
    } catch (const Failure &failure) {
        const std::optional<std::string> file = toolkit::resolvedFileName(common::kindsFilePath(), base);
        // The failure names the kinds file by its resolved name, or by an empty text when the name
        // cannot be resolved.
        throw SheetFailure::fromWindow(failure.message(), QString::fromStdString(file.value_or(std::string())));
    }
    QStringList kinds;
    for (std::string_view line : catalogue::kindLineViews(text))
        if (!line.empty())
            kinds.append(toolkit::fromCp932(line));
    return kinds;
}

} // namespace sheets
