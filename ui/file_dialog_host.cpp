/*
 * Turns a request into a Qt file dialog and the user's choice back into an answer. Open and Save
 * share runDialog and differ only in the accept mode. The request's default path is split at its
 * last slash into a starting folder and a proposed name, and the call returns only once the dialog
 * has closed.
 */
#include "ui/file_dialog_host.h"

#include <algorithm>

#include "ui/editor.h"
#include "ui/main_window.h"

namespace {

bool isAllowedInName(QChar c)
{
    return c.category() != QChar::Other_Control && !QStringView(u"\"*/:<>?\\|").contains(c);
}

// Keeps the slash: "/pics/a.bmp" gives "/pics/". Without a slash, lastIndexOf's -1 becomes 0 and
// the folder is empty.
QString folderOf(const QString& defaultPath) { return defaultPath.left(defaultPath.lastIndexOf(QLatin1Char('/')) + 1); }

}  // namespace

QString nameBoxText(const QString& defaultPath)
{
    const QString name = defaultPath.mid(defaultPath.lastIndexOf(QLatin1Char('/')) + 1);
    // One forbidden character drops the whole name: "pics/a?.bmp" gives an empty string, not
    // "a.bmp".
    return std::all_of(name.begin(), name.end(), isAllowedInName) ? name : QString();
}

FileDialogHost::FileDialogHost(MainWindow& window, Editor& editor) : window_(window), editor_(editor) {}

DialogAnswer FileDialogHost::showOpenDialog(const DialogRequest& request)
{
    return runDialog(request, QFileDialog::AcceptOpen);
}

DialogAnswer FileDialogHost::showSaveDialog(const DialogRequest& request)
{
    return runDialog(request, QFileDialog::AcceptSave);
}

DialogAnswer FileDialogHost::runDialog(const DialogRequest& request, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(&window_, request.title);
    // Qt's own dialog everywhere: a desktop's native one would add extensions or ask before
    // replacing, and the commands decide both themselves.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(mode);
    // Any name, also of a missing file: Open's size test answers those.
    dialog.setFileMode(QFileDialog::AnyFile);
    const QStringList filters = typeDescriptions(request.typeList);
    dialog.setNameFilters(filters);
    // An index outside the list leaves the filter to the dialog.
    if (request.selectedType >= 0 && request.selectedType < filters.size())
        dialog.selectNameFilter(filters[request.selectedType]);
    dialog.setDirectory(folderOf(request.defaultPath));
    const QString name = nameBoxText(request.defaultPath);
    if (!name.isEmpty())
        dialog.selectFile(name);

    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    // The type goes back as a position in the list that selectedType indexes, or -1 if the
    // dialog's filter isn't found there.
    return {dialog.selectedFiles().constFirst(), static_cast<int>(filters.indexOf(dialog.selectedNameFilter()))};
}

void FileDialogHost::showMessage(const QString& title, const QString& text) { window_.showMessageBox(title, text); }

void FileDialogHost::redrawAfterOpen() { editor_.redrawPicture(); }
