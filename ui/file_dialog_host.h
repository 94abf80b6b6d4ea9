#pragma once

#include <QFileDialog>

#include "files/file_commands.h"

class Editor;
class MainWindow;

// The window's side of Open and Save: Qt's own file dialogs, modal on the window, the
// window's message box, and the editor's redraw after a file was read. Both dialogs are made
// with the window and live as long as it; each show sets one up afresh.
class FileDialogHost : public FileCommandHost {
public:
    FileDialogHost(MainWindow& window, Editor& editor);

    DialogAnswer showOpenDialog(const DialogRequest& request) override;
    DialogAnswer showSaveDialog(const DialogRequest& request) override;
    void showMessage(const QString& title, const QString& text) override;
    void redrawAfterOpen() override;

private:
    DialogAnswer runDialog(QFileDialog& dialog, const DialogRequest& request);

    MainWindow& window_;
    Editor& editor_;
    QFileDialog openDialog_;
    QFileDialog saveDialog_;
};

// The name a default path puts into the name box: what follows its last separator, unless
// that is empty or holds a character no file name may carry.
QString nameBoxText(const QString& defaultPath);
