#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "picture/picture.h"
#include "render/images.h"

// What a file dialog is asked to show.
struct DialogRequest {
    QString title;
    QString typeList;    // "description|pattern|description|pattern..."
    int selectedType = 0;
    QString defaultPath;  // starting folder, and a file name after the last separator
};

// The dialog's answer: an empty path when cancelled.
struct DialogAnswer {
    QString path;
    int selectedType = 0;
};

// What the Open and Save commands need from the window: dialogs, messages, a redraw, and a
// sign that the program is busy while a file is read or written (on a slow disk that takes
// seconds, and the commands wait for it).
class FileCommandHost {
public:
    virtual ~FileCommandHost() = default;
    virtual DialogAnswer showOpenDialog(const DialogRequest& request) = 0;
    virtual DialogAnswer showSaveDialog(const DialogRequest& request) = 0;
    virtual void showMessage(const QString& title, const QString& text) = 0;
    virtual void redrawAfterOpen() = 0;
    virtual void setBusy(bool busy) = 0;
};

// The descriptions of a type list, split at every "|", in order.
QStringList typeDescriptions(const QString& typeList);

// name, or name + "." + ext when its end does not already read ".ext" after lower-casing.
QString ensureExtension(const QString& name, const QString& ext);

// Renders the view that the BMP and PNG exports write, when they write it: no image of it is
// kept between saves.
using ViewSource = std::function<void(ViewRaster&)>;

// The File menu's Open and Save, with the dialog choices they remember until exit.
class FileCommands {
public:
    FileCommands(Picture& picture, ViewSource view, FileCommandHost& host, QString workingDirectory);

    void openCommand();
    void saveCommand();

    int openTypeIndex() const { return openTypeIndex_; }
    int saveTypeIndex() const { return saveTypeIndex_; }
    const QString& lastSavePath() const { return lastSavePath_; }

private:
    QString saveDialogStart() const;

    Picture& picture_;
    ViewSource view_;
    FileCommandHost& host_;
    QString workingDirectory_;  // ends in a separator: the Open dialog starts there, name empty
    int openTypeIndex_ = 0;
    int saveTypeIndex_ = 0;
    QString lastSavePath_;
};
