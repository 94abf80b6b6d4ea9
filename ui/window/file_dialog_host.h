#pragma once

#include <QFileDialog>
#include <memory>

#include "files/file_commands.h"

class Editor;
class MainWindow;

// The window's side of Open and Save: Qt's own file dialogs, modal on the window, the
// window's message box, and the editor's redraw after a file was read. Each dialog is made
// the first time it is asked for, not with the window: building the two would make start-up
// a good deal slower and larger for every run, also those that never open one. Then it lives
// as long as the window, and each show sets it up afresh.
class FileDialogHost : public FileCommandHost {
public:
    FileDialogHost(MainWindow& window, Editor& editor);
    ~FileDialogHost() override;

    DialogAnswer showOpenDialog(const DialogRequest& request) override;
    DialogAnswer showSaveDialog(const DialogRequest& request) override;
    void showMessage(const QString& title, const QString& text) override;
    void redrawAfterOpen() override;
    // The wait cursor over every window of the program while a file is read or written.
    void setBusy(bool busy) override;

private:
    QFileDialog& dialog(QFileDialog::AcceptMode mode);
    DialogAnswer runDialog(QFileDialog& dialog, const DialogRequest& request);

    MainWindow& window_;
    Editor& editor_;
    std::unique_ptr<QAbstractFileIconProvider> icons_;  // the dialogs', so it outlives them
    std::unique_ptr<QFileDialog> openDialog_;
    std::unique_ptr<QFileDialog> saveDialog_;
};

// The name a default path puts into the name box: what follows its last separator, unless
// that is empty or holds a character no file name may carry.
QString nameBoxText(const QString& defaultPath);
