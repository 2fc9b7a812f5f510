#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QWidget;

namespace toolkit {

// A save dialog owned by a window for the window's life: Qt's own file
// dialog, made afresh for each run from the settings below. It asks no
// question before a name of an existing file is confirmed, offers no
// read-only choice, can be resized and leaves the current directory alone.
// After a confirmed run it keeps the confirmed name and file-type choice and
// proposes them at the next run. Nothing of it outlives the process: Qt's
// dialog keeps its history, last folder and view in the user's
// QtProject.conf, which a run neither reads nor writes.
class SaveDialog : public QObject {
    Q_OBJECT
public:
    // Takes the window that owns the dialog and above which it runs.
    explicit SaveDialog(QWidget *owner);

    // The caption.
    void setTitle(const QString &title) { m_title = title; }

    // The file-type choices as label and pattern pairs separated by vertical
    // bars ("csvファイル|*.csv|textファイル|*.txt"); several patterns of one
    // choice are separated by semicolons. Each choice is shown as the label
    // with its patterns in brackets: "csvファイル (*.csv)".
    void setFilter(const QString &filter) { m_filter = filter; }
    // The choices as Qt shows them, in order.
    QStringList nameFilters() const;

    // The choice preselected, from 1 (out of range: the first); after a
    // confirmed run, the choice made in it.
    int FilterIndex() const { return m_filterIndex; }
    void setFilterIndex(int index) { m_filterIndex = index; }

    // The folder the dialog opens in, relative to the current directory at
    // the time of the run, when no name with a folder is proposed; where it
    // is no folder the dialog opens in the current directory.
    void setInitialDir(const QString &folder) { m_initialDir = folder; }

    // The extension given to a confirmed name that has none, written "csv",
    // ".csv" or "*.csv" alike.
    void setDefaultExt(const QString &extension) { m_defaultExt = extension; }

    // The name confirmed in the last confirmed run, an absolute host path;
    // empty before. It is proposed in the next run: in a folder that exists
    // the dialog opens in that folder with the name's last part in the name
    // field; else the name stands in the name field as it is, so confirming
    // the proposal gives the name unchanged.
    const QString &FileName() const { return m_fileName; }

    // Runs the dialog modally above the owner. Gives true when the user
    // confirmed a name (FileName and FilterIndex then hold the choice made),
    // false when the user cancelled (nothing changes). Raises nothing.
    bool Execute();

private:
    QWidget *m_owner;
    QString m_title;
    QString m_filter;
    int m_filterIndex = 1;
    QString m_initialDir;
    QString m_defaultExt;
    QString m_fileName;
};

} // namespace toolkit
