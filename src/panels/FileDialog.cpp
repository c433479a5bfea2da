/*
 * Runs modal Qt file dialogs for opening and saving. Each dialog starts in the folder of the last
 * accepted choice, or in the home folder when none is stored or that path is no longer a
 * directory.
 */
#include "panels/FileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace panels {

QString QtFileDialog::StartFolder() const {
    return lastFolder_.isEmpty() || !QFileInfo(lastFolder_).isDir() ? QDir::homePath()
                                                                    : lastFolder_;
}

QString QtFileDialog::GetOpenFileName(QWidget* owner, const QString& title, const QString& filter) {
    QFileDialog dialog(owner, title, StartFolder(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Cancelling, or accepting with nothing selected, returns an empty string and leaves the
    // remembered folder unchanged.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const QString chosen = dialog.selectedFiles().constFirst();
    // Only an accepted choice moves the start folder, and open and save dialogs share that folder.
    lastFolder_ = QFileInfo(chosen).absolutePath();
    return chosen;
}

QString QtFileDialog::GetSaveFileName(QWidget* owner, const QString& title, const QString& filter,
                                      const QString& suggestedName, const QString& defaultSuffix) {
    QFileDialog dialog(owner, title, StartFolder(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    if (!suggestedName.isEmpty())
        dialog.selectFile(suggestedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const QString chosen = dialog.selectedFiles().constFirst();
    lastFolder_ = QFileInfo(chosen).absolutePath();
    return chosen;
}

}  // namespace panels
