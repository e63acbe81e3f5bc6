#include "viewer/main_window.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QStandardPaths>

#include "shell/app.h"
#include "shell/core/preferences.h"
#include "shell/file_types.h"
#include "shell/message_window.h"

// The open-invoice command: the working folder, the file dialog, then the window.

namespace {
mainWindow::FileChooser g_chooser;
}  // namespace

void mainWindow::setFileChooser(FileChooser chooser) { g_chooser = std::move(chooser); }

std::optional<QString> mainWindow::chooseFile(const QString& title, const QString& folder, const QString& filter) {
    if (g_chooser)
        return g_chooser(title, folder, filter);
    QFileDialog dialog(nullptr, title, folder, filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Qt's own dialog: its filter matches the extensions in any letter case.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

void apriFattura(class mainWindow& window) {
    QString folder = PreferencesModule::Preferences().textOrEmpty(QStringLiteral("dirLavoro"));
    if (folder.isEmpty()) {
        App().mostraBox(QStringLiteral("Attenzione"), QStringLiteral("Locazione: App.FileCaricafattura"),
                        QStringLiteral("Non avendo specificato alcuna cartella di lavoro, viene selezionata la "
                                       "cartella 'Documenti'\n\nPer selezionare la cartella di lavoro, accedi al "
                                       "menu File -> Preferenze..."),
                        2);
        // The dialog would cover the warning (and be modal over it): it opens once the warning is read.
        messageWindow::waitUntilClosed();
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // A home without that folder: the dialog would take its name for a file's.
        if (!QFileInfo(folder).isDir())
            folder = QDir::homePath();
    }
    const std::optional<QString> chosen =
        mainWindow::chooseFile(QStringLiteral("Scegli un file XML o PM7"), folder, FileAccettati::xml().nameFilter());
    window.gui_filename->setText(QString());
    window.gui_filetype->setText(QString());
    window.CaricaSingolaFatturaConFolderitem(chosen);
}
