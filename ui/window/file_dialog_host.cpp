#include "ui/window/file_dialog_host.h"

#include <QAbstractFileIconProvider>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <algorithm>

#include "ui/editor/editor.h"
#include "ui/window/main_window.h"

namespace {

bool isAllowedInName(QChar c)
{
    return c.category() != QChar::Other_Control && !QStringView(u"\"*/:<>?\\|").contains(c);
}

QString folderOf(const QString& defaultPath) { return defaultPath.left(defaultPath.lastIndexOf(QLatin1Char('/')) + 1); }

// Qt's own provider names each file's type, and picks its icon, from its MIME type, and to
// find that it opens and reads every file whose name does not tell: on the window's thread,
// as the list fills. A folder of 100,000 pictures froze the window for seconds. Here a type
// is told by the name alone and every file gets the same icon.
class NameOnlyIcons : public QAbstractFileIconProvider {
public:
    QIcon icon(IconType type) const override { return QAbstractFileIconProvider::icon(type); }
    QIcon icon(const QFileInfo& info) const override { return icon(info.isDir() ? Folder : File); }
    QString type(const QFileInfo& info) const override
    {
        if (info.isDir())
            return QStringLiteral("Folder");
        return info.suffix().isEmpty() ? QStringLiteral("File") : info.suffix() + QStringLiteral(" File");
    }
};

// Every show starts in the plain list. The detailed view's header gives Qt's pixmap cache a
// new icon at each show, and that cache only stops growing at its size limit.
constexpr QFileDialog::ViewMode kView = QFileDialog::List;

QLineEdit* nameBoxOf(const QFileDialog& dialog)
{
    return dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

// When the user picks another type, Qt's dialog swaps the extension in the name box for the
// type's. Here the type alone decides the format and only gets its extension appended, so the
// box keeps what it held: Qt's handler of the pick runs wrapped in keeping the text.
void keepNameOnTypeChange(QFileDialog& dialog)
{
    auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    QLineEdit* nameBox = nameBoxOf(dialog);
    if (!types || !nameBox)
        return;
    QObject::disconnect(types, &QComboBox::activated, &dialog, nullptr);
    QObject::connect(types, &QComboBox::activated, &dialog, [&dialog, types, nameBox](int index) {
        const QString kept = nameBox->text();
        dialog.selectNameFilter(types->itemText(index));
        nameBox->setText(kept);
    });
}

void setUpOnce(QFileDialog& dialog, QFileDialog::AcceptMode mode, QAbstractFileIconProvider& icons)
{
    // Qt's own dialog everywhere: a desktop's native one would add extensions or ask before
    // replacing, and the commands decide both themselves.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(mode);
    // Any name, also of a missing file: Open's size test answers those.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setViewMode(kView);
    dialog.setIconProvider(&icons);
    // Laid out a batch at a time between events, so a long list keeps the window responding.
    if (auto* files = dialog.findChild<QListView*>(QStringLiteral("listView")))
        files->setLayoutMode(QListView::Batched);
    keepNameOnTypeChange(dialog);
}

// What the last show left behind: the name, the files selected in the list (they would be
// answered before the name) and the view.
void clearLastShow(QFileDialog& dialog)
{
    // setText, unlike clear(), also drops the box's undo steps.
    if (QLineEdit* nameBox = nameBoxOf(dialog))
        nameBox->setText(QString());
    auto* files = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
    if (files && files->selectionModel())
        files->selectionModel()->clear();
    dialog.setViewMode(kView);
}

// The name box's completion list is a window of its own that closing the dialog leaves open:
// it would stay over the main window and take its keys.
void closeCompletions(const QFileDialog& dialog)
{
    QLineEdit* nameBox = nameBoxOf(dialog);
    if (nameBox && nameBox->completer())
        nameBox->completer()->popup()->hide();
}

}  // namespace

QString nameBoxText(const QString& defaultPath)
{
    const QString name = defaultPath.mid(defaultPath.lastIndexOf(QLatin1Char('/')) + 1);
    return std::all_of(name.begin(), name.end(), isAllowedInName) ? name : QString();
}

FileDialogHost::FileDialogHost(MainWindow& window, Editor& editor) : window_(window), editor_(editor) {}

FileDialogHost::~FileDialogHost() = default;

QFileDialog& FileDialogHost::dialog(QFileDialog::AcceptMode mode)
{
    std::unique_ptr<QFileDialog>& dialog = mode == QFileDialog::AcceptOpen ? openDialog_ : saveDialog_;
    if (!dialog) {
        if (!icons_)
            icons_ = std::make_unique<NameOnlyIcons>();
        dialog = std::make_unique<QFileDialog>(&window_);
        setUpOnce(*dialog, mode, *icons_);
    }
    return *dialog;
}

DialogAnswer FileDialogHost::showOpenDialog(const DialogRequest& request)
{
    return runDialog(dialog(QFileDialog::AcceptOpen), request);
}

DialogAnswer FileDialogHost::showSaveDialog(const DialogRequest& request)
{
    return runDialog(dialog(QFileDialog::AcceptSave), request);
}

DialogAnswer FileDialogHost::runDialog(QFileDialog& dialog, const DialogRequest& request)
{
    dialog.setWindowTitle(request.title);
    // Before the types: choosing a type would rewrite a name left in the box.
    clearLastShow(dialog);
    const QStringList filters = typeDescriptions(request.typeList);
    dialog.setNameFilters(filters);
    if (request.selectedType >= 0 && request.selectedType < filters.size())
        dialog.selectNameFilter(filters[request.selectedType]);
    dialog.setDirectory(folderOf(request.defaultPath));
    const QString name = nameBoxText(request.defaultPath);
    if (!name.isEmpty())
        dialog.selectFile(name);

    const bool accepted = dialog.exec() == QDialog::Accepted;
    closeCompletions(dialog);
    if (!accepted || dialog.selectedFiles().isEmpty())
        return {};
    return {dialog.selectedFiles().constFirst(), static_cast<int>(filters.indexOf(dialog.selectedNameFilter()))};
}

void FileDialogHost::showMessage(const QString& title, const QString& text) { window_.showMessageBox(title, text); }

void FileDialogHost::redrawAfterOpen() { editor_.redrawPicture(); }

// The command blocks the event loop until the file is done: the cursor and the repaint of
// what the dialog covered go out now, not when it is over. User input waits for the loop.
void FileDialogHost::setBusy(bool busy)
{
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    } else {
        QApplication::restoreOverrideCursor();
    }
}
