#ifndef KORIMO_OPENDIALOG_H
#define KORIMO_OPENDIALOG_H

// The dialog of the menu's "Ouvrir…": Qt's own file dialog (never the
// desktop's, which could write its recent files), in French, for recordings or
// for a catalogue, chosen by its korimo_data.json. Shown without blocking and
// deleted when closed; a child of the main window, GUI thread only.

#include <QFileDialog>
#include <QStringList>

class OpenDialog : public QFileDialog
{
    Q_OBJECT

public:
    explicit OpenDialog(QWidget* parent);

    // Loads Qt's French texts for its own dialogs once, if they are installed,
    // and keeps the dialog from remembering anything: Qt's file dialog writes
    // its folders, history and view into the user's QtProject.conf when it
    // goes.
    static void prepareApplication();

signals:
    // Recordings chosen, absolute paths.
    void recordingsChosen(QStringList paths);
    // A catalogue chosen: the data folder that holds its file.
    void catalogueChosen(QString dataDir);
};

#endif
