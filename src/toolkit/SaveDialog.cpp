#include "toolkit/SaveDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>

namespace toolkit {

namespace {

// Qt's own file dialog reads its history, last folder and view from the
// user's QtProject.conf when it is made and writes them back when it goes
// away. While one lives, the process's user settings point to a temporary
// folder, removed afterwards, so that the dialog finds nothing earlier runs
// left and leaves nothing for later ones. Should no temporary folder be
// possible they point below /dev/null, where nothing can be read or written.
// Afterwards they point where Qt keeps them by default.
class QtDialogSettingsAside {
public:
    QtDialogSettingsAside()
    {
        pointUserSettingsTo(m_folder.isValid() ? m_folder.path() : QStringLiteral("/dev/null"));
    }
    ~QtDialogSettingsAside()
    {
        pointUserSettingsTo(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    }
    QtDialogSettingsAside(const QtDialogSettingsAside &) = delete;
    QtDialogSettingsAside &operator=(const QtDialogSettingsAside &) = delete;

private:
    static void pointUserSettingsTo(const QString &folder)
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
    }

    QTemporaryDir m_folder;
};

QString suffixOf(const QString &defaultExt)
{
    const qsizetype dot = defaultExt.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? defaultExt : defaultExt.mid(dot + 1);
}

// Puts the name into the dialog's name field; an absolute name whose folder
// exists opens the dialog in that folder and shows only the name's last part.
// Qt's selectFile mangles an absolute name whose folder does not exist (it
// cuts the folder shown, or only the leading slash, off the name, or keeps
// only the last part): such a name goes into the name field as it is and the
// dialog stays where it opened.
void proposeName(QFileDialog &dialog, const QString &name)
{
    if (name.isEmpty())
        return;
    if (QDir::isAbsolutePath(name) && !QFileInfo(name).absoluteDir().exists()) {
        if (auto *nameField = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))) {
            nameField->setText(name);
            return;
        }
    }
    dialog.selectFile(name);
}

} // namespace

SaveDialog::SaveDialog(QWidget *owner) : QObject(owner), m_owner(owner) {}

QStringList SaveDialog::nameFilters() const
{
    const QStringList parts = m_filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters.append(parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return filters;
}

bool SaveDialog::Execute()
{
    const QtDialogSettingsAside settingsAside;
    QFileDialog dialog(m_owner, m_title);
    dialog.setObjectName(QStringLiteral("SaveDialog"));
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setSizeGripEnabled(true);

    const QStringList filters = nameFilters();
    dialog.setNameFilters(filters);
    if (!filters.isEmpty())
        dialog.selectNameFilter(filters.value(m_filterIndex - 1, filters.first()));
    dialog.setDefaultSuffix(suffixOf(m_defaultExt));

    const QFileInfo initial(QDir::current(), m_initialDir);
    dialog.setDirectory(initial.isDir() ? initial.absoluteFilePath() : QDir::currentPath());
    proposeName(dialog, m_fileName);

    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return false;
    m_fileName = chosen.first();
    if (const qsizetype index = filters.indexOf(dialog.selectedNameFilter()); index >= 0)
        m_filterIndex = int(index) + 1;
    return true;
}

} // namespace toolkit
