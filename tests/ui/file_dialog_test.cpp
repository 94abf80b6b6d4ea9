// Open and Save through the real window and Qt's real file dialog: the dialog's settings,
// what it starts with, what its answer does and what it leaves behind.
#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <memory>
#include <optional>
#include <sys/inotify.h>
#include <unistd.h>

#include "ui/window/canvas_widget.h"
#include "ui/window/file_dialog_host.h"
#include "ui/window/main_window.h"

namespace {

// What a dialog showed when it came up.
struct DialogSeen {
    QString title;
    bool modal = false;
    QWidget* parent = nullptr;
    QFileDialog::Options options;
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
    QFileDialog::FileMode fileMode = QFileDialog::Directory;
    QStringList filters;
    QString selectedFilter;
    QString folder;
    QString name;
    QPointer<QFileDialog> dialog;
    qsizetype selectedFiles = 0;  // picked in the file list
    QFileDialog::ViewMode viewMode = QFileDialog::Detail;
};

struct MessageSeen {
    QString title;
    QString text;
    QWidget* parent = nullptr;
    QWindow* transientParent = nullptr;  // what a window manager keeps it above
};

// The dialog's own controls, by the names Qt gives them.
QLineEdit* nameBoxOf(const QFileDialog* dialog) { return dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }
QComboBox* typesOf(const QFileDialog* dialog) { return dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")); }
QAbstractItemView* filesOf(const QFileDialog* dialog)
{
    return dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
}

// Moves to the type with the arrow keys as a user would, at least one step.
void chooseType(QComboBox* types, int type)
{
    if (types->currentIndex() == type)
        QTest::keyClick(types, type > 0 ? Qt::Key_Up : Qt::Key_Down);
    while (types->currentIndex() < type)
        QTest::keyClick(types, Qt::Key_Down);
    while (types->currentIndex() > type)
        QTest::keyClick(types, Qt::Key_Up);
}

void confirm(QFileDialog* dialog)
{
    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    buttons->button(dialog->acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save
                                                                      : QDialogButtonBox::Open)->click();
    // Whatever the click did, the dialog must not stay open and hang the test.
    if (dialog->isVisible())
        dialog->reject();
}

QWidgetList visibleWindows()
{
    QWidgetList visible;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            visible << window;
    }
    return visible;
}

}  // namespace

class FileDialogTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void saveDialogStartsFromTheLastSave();
    void saveDialogOpensInTheFolderOfTheLastSave();
    void openDialogReturnsMissingNamesAndTheChosenTypeDecides();
    void nameBoxTakesOnlyAUsableName_data();
    void nameBoxTakesOnlyAUsableName();
    void typeChangeKeepsTheTypedName_data();
    void typeChangeKeepsTheTypedName();
    void saveDialogStartsInTheWorkingDirectoryWhenTheLastFolderIsGone();
    void openDialogAfterASaveStartsInTheWorkingDirectoryWithNoName();
    void messageBoxesAreOwnedByTheWindow();
    void eachDialogIsMadeOnceAndStartsAfresh();
    void closedDialogLeavesNoWindowOpen();
    void listingAFolderReadsNoFile();
    void busyCursorShowsWhileAFileIsWritten();

private:
    // Answers the next file dialog: records what it showed, then types the name and picks the
    // type (index into its filters), or cancels for an empty name.
    void answerDialog(DialogSeen& seen, const QString& name, int type);
    void answerMessage(MessageSeen& seen);
    void command(Qt::Key key) const;
    QString path(const QString& name) const { return dir_->filePath(name); }
    void writeFile(const QString& name, qsizetype size) const;

    std::unique_ptr<QTemporaryDir> dir_;
    QString previousDir_;
    std::unique_ptr<MainWindow> window_;
};

void FileDialogTest::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // The dialogs start in the working directory.
    previousDir_ = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir_->path()));
    window_ = std::make_unique<MainWindow>();
    window_->show();
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
}

void FileDialogTest::cleanup()
{
    window_.reset();
    QDir::setCurrent(previousDir_);
    dir_.reset();
}

void FileDialogTest::writeFile(const QString& name, qsizetype size) const
{
    QFile file(path(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(size, char(0x56)));
}

void FileDialogTest::command(Qt::Key key) const
{
    // Without a window manager nothing hands activation back after a dialog closed.
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    QTest::keyClick(window_.get(), key, Qt::ControlModifier);
}

// Calls handle once on the next modal widget of type T, polling since it comes up inside a
// command. It waits for the widget to be active: an activation still on its way when the
// widget closed would arrive later and take the keys of the next command away from the
// window. The window is the timer's parent and context: a timer left over dies with it.
template <typename T, typename Handle>
void whenModal(QWidget* window, Handle handle)
{
    auto* timer = new QTimer(window);
    QObject::connect(timer, &QTimer::timeout, window, [timer, handle] {
        auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!modal || !modal->isActiveWindow())
            return;
        timer->stop();
        timer->deleteLater();
        handle(modal);
    });
    timer->start(10);
}

void FileDialogTest::answerDialog(DialogSeen& seen, const QString& name, int type)
{
    whenModal<QFileDialog>(window_.get(), [&seen, name, type](QFileDialog* dialog) {
        QLineEdit* nameBox = nameBoxOf(dialog);
        seen = {dialog->windowTitle(), dialog->isModal(), dialog->parentWidget(), dialog->options(),
                dialog->acceptMode(), dialog->fileMode(), dialog->nameFilters(), dialog->selectedNameFilter(),
                QDir(dialog->directory()).canonicalPath(), nameBox->text(), dialog,
                filesOf(dialog)->selectionModel()->selectedRows().size(), dialog->viewMode()};
        if (name.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->selectNameFilter(dialog->nameFilters().value(type));
        nameBox->setText(name);
        confirm(dialog);
    });
}

void FileDialogTest::answerMessage(MessageSeen& seen)
{
    whenModal<QMessageBox>(window_.get(), [&seen](QMessageBox* box) {
        seen = {box->windowTitle(), box->text(), box->parentWidget(),
                box->windowHandle() ? box->windowHandle()->transientParent() : nullptr};
        box->accept();
    });
}

void FileDialogTest::saveDialogStartsFromTheLastSave()
{
    const QStringList saveTypes = {"vtl indexed (*.vtl)", "ZX attributes(*.atr)", "ZX 6912 screen(*.scr)",
                                   "Bitmap image(*.bmp)", "Portable Network Graphics(*.png)", "ZX tape(*.tap)"};
    const QString folder = QDir(dir_->path()).canonicalPath();

    DialogSeen first;
    answerDialog(first, "pic", 5);
    command(Qt::Key_S);
    QCOMPARE(first.title, QStringLiteral("Please choose file to save"));
    QVERIFY(first.modal);
    QCOMPARE(first.parent, window_.get());
    QVERIFY(first.options.testFlag(QFileDialog::DontUseNativeDialog));
    QVERIFY(first.options.testFlag(QFileDialog::DontConfirmOverwrite));
    QCOMPARE(first.acceptMode, QFileDialog::AcceptSave);
    QCOMPARE(first.fileMode, QFileDialog::AnyFile);
    QCOMPARE(first.filters, saveTypes);
    QCOMPARE(first.selectedFilter, saveTypes[0]);
    QCOMPARE(first.folder, folder);
    QCOMPARE(first.name, QString());
    QVERIFY(QFileInfo::exists(path("pic.tap")));

    // The next dialog offers the path and type just used. An existing file is replaced
    // without a question.
    QFile old(path("pic.tap"));
    QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
    old.close();
    DialogSeen second;
    answerDialog(second, "pic.tap", 5);
    command(Qt::Key_S);
    QCOMPARE(second.folder, folder);
    QCOMPARE(second.name, QStringLiteral("pic"));
    QCOMPARE(second.selectedFilter, saveTypes[5]);
    QVERIFY(QFileInfo(path("pic.tap")).size() > 0);
    QVERIFY(!QFileInfo::exists(path("pic.tap.tap")));

    // A name no file name should carry is saved as typed but not offered again.
    DialogSeen third;
    answerDialog(third, "a:b", 0);
    command(Qt::Key_S);
    QVERIFY(QFileInfo::exists(path("a:b.vtl")));
    DialogSeen fourth;
    answerDialog(fourth, "", 0);
    command(Qt::Key_S);
    QCOMPARE(fourth.folder, folder);
    QCOMPARE(fourth.name, QString());
    QCOMPARE(fourth.selectedFilter, saveTypes[0]);
}

// A save into another folder: the next Save dialog starts there, while the working directory
// stays where it was.
void FileDialogTest::saveDialogOpensInTheFolderOfTheLastSave()
{
    QVERIFY(QDir(dir_->path()).mkdir("art"));

    DialogSeen first;
    answerDialog(first, "art/pic", 5);
    command(Qt::Key_S);
    QVERIFY(QFileInfo::exists(path("art/pic.tap")));

    DialogSeen second;
    answerDialog(second, "", 0);
    command(Qt::Key_S);
    QCOMPARE(second.folder, QDir(path("art")).canonicalPath());
    QCOMPARE(second.name, QStringLiteral("pic"));
    QCOMPARE(second.selectedFilter, QStringLiteral("ZX tape(*.tap)"));
    QCOMPARE(QDir::currentPath(), dir_->path());
}

void FileDialogTest::openDialogReturnsMissingNamesAndTheChosenTypeDecides()
{
    const QStringList openTypes = {"vtl indexed(*.vtl)", "ZX attributes(*.atr)"};
    // 768 bytes of attribute 0x56 (palette entry 20, orange); as palette indices they are
    // out of range.
    writeFile("pic.vtl", kCells);

    DialogSeen missing;
    MessageSeen wrongSize;
    answerDialog(missing, "nothing.vtl", 0);
    answerMessage(wrongSize);
    command(Qt::Key_O);
    QCOMPARE(missing.title, QStringLiteral("Please choose file to load"));
    QCOMPARE(missing.acceptMode, QFileDialog::AcceptOpen);
    QCOMPARE(missing.fileMode, QFileDialog::AnyFile);
    QVERIFY(missing.options.testFlag(QFileDialog::DontUseNativeDialog));
    QCOMPARE(missing.filters, openTypes);
    QCOMPARE(missing.selectedFilter, openTypes[0]);
    QCOMPARE(missing.folder, QDir(dir_->path()).canonicalPath());
    QCOMPARE(missing.name, QString());
    QCOMPARE(wrongSize.title, QStringLiteral("File size"));
    QCOMPARE(wrongSize.text, QStringLiteral("Wrong size!"));

    DialogSeen asIndices;
    MessageSeen rejected;
    answerDialog(asIndices, "pic.vtl", 0);
    answerMessage(rejected);
    command(Qt::Key_O);
    QCOMPARE(rejected.title, QStringLiteral("File open"));
    QVERIFY(rejected.text.endsWith(QStringLiteral("\r\n") + path("pic.vtl")));

    // The attribute type reads the same file as attribute bytes, whatever its extension.
    DialogSeen asAttributes;
    answerDialog(asAttributes, "pic.vtl", 1);
    command(Qt::Key_O);
    const QImage canvas = window_->findChild<CanvasWidget*>()->grab().toImage();
    QCOMPARE(canvas.pixelColor(200, 200), QColor(255, 127, 0));

    DialogSeen remembered;
    answerDialog(remembered, "", 0);
    command(Qt::Key_O);
    QCOMPARE(remembered.selectedFilter, openTypes[1]);
    QCOMPARE(remembered.name, QString());
}

void FileDialogTest::nameBoxTakesOnlyAUsableName_data()
{
    QTest::addColumn<QString>("defaultPath");
    QTest::addColumn<QString>("name");
    QTest::newRow("folder only") << "/art/" << "";
    QTest::newRow("plain") << "/art/pic" << "pic";
    QTest::newRow("unicode") << "/art/Bild \u00e4" << "Bild \u00e4";
    QTest::newRow("no separator") << "pic.vtl" << "pic.vtl";
    for (const char* bad : {"a\"b", "a*b", "a:b", "a<b", "a>b", "a?b", "a\\b", "a|b", "a\tb", "a\x7f" "b"})
        QTest::newRow(bad) << QStringLiteral("/art/") + QString::fromLatin1(bad) << "";
}

void FileDialogTest::nameBoxTakesOnlyAUsableName()
{
    QFETCH(QString, defaultPath);
    QFETCH(QString, name);
    QCOMPARE(nameBoxText(defaultPath), name);
}

void FileDialogTest::typeChangeKeepsTheTypedName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("saved");
    // Qt's dialog rewrote these to pic.bmp and holiday.vtl when the type changed.
    QTest::newRow("another format's extension") << "pic.png" << 3 << "pic.png.bmp";
    QTest::newRow("a dot in the name") << "holiday.2024" << 0 << "holiday.2024.vtl";
}

void FileDialogTest::typeChangeKeepsTheTypedName()
{
    QFETCH(QString, typed);
    QFETCH(int, type);
    QFETCH(QString, saved);
    QString shown;
    whenModal<QFileDialog>(window_.get(), [&shown, typed, type](QFileDialog* dialog) {
        QTest::keyClicks(nameBoxOf(dialog), typed);
        chooseType(typesOf(dialog), type);
        shown = nameBoxOf(dialog)->text();
        confirm(dialog);
    });
    command(Qt::Key_S);
    QCOMPARE(shown, typed);
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList{saved});
}

// The last save's folder is gone (a stick pulled out): the dialog would start in a folder it
// showed before, where the remembered name could replace another file unseen. It starts in
// the working directory with the name.
void FileDialogTest::saveDialogStartsInTheWorkingDirectoryWhenTheLastFolderIsGone()
{
    QVERIFY(QDir(dir_->path()).mkdir("A"));
    QVERIFY(QDir(dir_->path()).mkdir("B"));
    DialogSeen first;
    answerDialog(first, "A/pic", 0);
    command(Qt::Key_S);
    writeFile("A/pic.vtl", 5);  // marks the file, so a save over it shows
    DialogSeen second;
    answerDialog(second, path("B/pic"), 0);  // typed in A
    command(Qt::Key_S);
    QVERIFY(QFileInfo::exists(path("B/pic.vtl")));
    QVERIFY(QDir(path("B")).removeRecursively());

    DialogSeen third;
    MessageSeen none;  // answered should one come, so a fault cannot hang the test
    answerDialog(third, "pic", 0);
    answerMessage(none);
    command(Qt::Key_S);
    QCOMPARE(none.title, QString());
    QCOMPARE(third.folder, QDir(dir_->path()).canonicalPath());
    QCOMPARE(third.name, QStringLiteral("pic"));
    QCOMPARE(QFileInfo(path("A/pic.vtl")).size(), 5);
    QCOMPARE(QFileInfo(path("pic.vtl")).size(), kCells);
}

void FileDialogTest::openDialogAfterASaveStartsInTheWorkingDirectoryWithNoName()
{
    QVERIFY(QDir(dir_->path()).mkdir("art"));
    DialogSeen save;
    answerDialog(save, "art/pic", 0);
    command(Qt::Key_S);
    QVERIFY(QFileInfo::exists(path("art/pic.vtl")));

    DialogSeen open;
    answerDialog(open, "", 0);
    command(Qt::Key_O);
    QCOMPARE(open.folder, QDir(dir_->path()).canonicalPath());
    QCOMPARE(open.name, QString());
}

void FileDialogTest::messageBoxesAreOwnedByTheWindow()
{
    DialogSeen open;
    MessageSeen wrongSize;
    answerDialog(open, "nothing.vtl", 0);
    answerMessage(wrongSize);
    command(Qt::Key_O);
    DialogSeen save;
    MessageSeen fileError;
    answerDialog(save, "missing/pic", 0);
    answerMessage(fileError);
    command(Qt::Key_S);

    for (const MessageSeen& seen : {wrongSize, fileError}) {
        QCOMPARE(seen.parent, window_.get());
        QCOMPARE(seen.transientParent, window_->windowHandle());
    }
    QCOMPARE(wrongSize.text, QStringLiteral("Wrong size!"));
    QCOMPARE(fileError.title, QStringLiteral("File error"));
}

void FileDialogTest::eachDialogIsMadeOnceAndStartsAfresh()
{
    const QStringList openTypes = {"vtl indexed(*.vtl)", "ZX attributes(*.atr)"};
    writeFile("pic.vtl", kCells);
    // None is made before it is first asked for.
    QCOMPARE(window_->findChildren<QFileDialog*>().size(), 0);

    // The user types a name, picks a file from the list, another type and the detailed view,
    // then cancels.
    QPointer<QFileDialog> first;
    whenModal<QFileDialog>(window_.get(), [this, &first](QFileDialog* dialog) {
        first = dialog;
        QTest::keyClicks(nameBoxOf(dialog), QStringLiteral("old.vtl"));
        auto* model = qobject_cast<QFileSystemModel*>(filesOf(dialog)->model());
        QVERIFY(model);
        filesOf(dialog)->selectionModel()->select(model->index(path("pic.vtl")),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        chooseType(typesOf(dialog), 1);
        dialog->setViewMode(QFileDialog::Detail);
        dialog->reject();
    });
    command(Qt::Key_O);
    QVERIFY(first);

    // The same dialog comes back as the command asks for it, and answers the name typed, not
    // the file picked before.
    DialogSeen second;
    MessageSeen wrongSize;
    answerDialog(second, "nothing.vtl", 0);
    answerMessage(wrongSize);
    command(Qt::Key_O);
    QCOMPARE(second.dialog, first);
    QCOMPARE(second.folder, QDir(dir_->path()).canonicalPath());
    QCOMPARE(second.name, QString());
    QCOMPARE(second.selectedFilter, openTypes[0]);
    QCOMPARE(second.selectedFiles, 0);
    QCOMPARE(second.viewMode, QFileDialog::List);
    QCOMPARE(wrongSize.text, QStringLiteral("Wrong size!"));

    DialogSeen firstSave;
    DialogSeen secondSave;
    answerDialog(firstSave, "", 0);
    command(Qt::Key_S);
    answerDialog(secondSave, "", 0);
    command(Qt::Key_S);
    QVERIFY(firstSave.dialog);
    QCOMPARE(secondSave.dialog, firstSave.dialog);
    QVERIFY(firstSave.dialog != first);
    QCOMPARE(window_->findChildren<QFileDialog*>().size(), 2);
}

void FileDialogTest::closedDialogLeavesNoWindowOpen()
{
    writeFile("pic.vtl", kCells);
    whenModal<QFileDialog>(window_.get(), [](QFileDialog* dialog) {
        // Typing the start of a file's name opens the name box's completion list.
        QAbstractItemView* files = filesOf(dialog);
        QTRY_VERIFY(files->model()->rowCount(files->rootIndex()) > 0);
        QTest::keyClicks(nameBoxOf(dialog), QStringLiteral("pi"));
        QTRY_VERIFY(nameBoxOf(dialog)->completer()->popup()->isVisible());
        confirm(dialog);
    });
    command(Qt::Key_S);
    QVERIFY(QFileInfo::exists(path("pi.vtl")));
    QCOMPARE(visibleWindows(), QWidgetList{window_.get()});
}

// Naming a file's type or picking its icon must not open the file: on the window's thread,
// reading every file of a large folder froze the window for seconds. The kernel reports each
// open of a file in the folder.
void FileDialogTest::listingAFolderReadsNoFile()
{
    constexpr int kFiles = 30;
    for (int n = 0; n < kFiles; ++n)
        writeFile(QStringLiteral("picture-%1.vtl").arg(n), 768);
    const int events = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(events >= 0);
    QVERIFY(::inotify_add_watch(events, QFile::encodeName(dir_->path()).constData(), IN_OPEN) >= 0);
    whenModal<QFileDialog>(window_.get(), [](QFileDialog* dialog) {
        QAbstractItemView* files = filesOf(dialog);
        QTRY_COMPARE(files->model()->rowCount(files->rootIndex()), kFiles);
        // What the list and the detailed view show of each file.
        for (int row = 0; row < kFiles; ++row) {
            const QModelIndex index = files->model()->index(row, 0, files->rootIndex());
            (void)files->model()->data(index, Qt::DecorationRole);
            (void)files->model()->data(index.siblingAtColumn(2), Qt::DisplayRole);
        }
        dialog->reject();
    });
    command(Qt::Key_O);
    QStringList opened;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t got; (got = ::read(events, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if (event->len > 0)
                opened << QFile::decodeName(event->name);
            at += sizeof(inotify_event) + event->len;
        }
    }
    ::close(events);
    QCOMPARE(opened, QStringList{});
}

// The save waits for the disk with the event loop held; the wait cursor is up, and what the
// loop still runs meanwhile (a timer here, the repaint of what the dialog covered) sees it.
void FileDialogTest::busyCursorShowsWhileAFileIsWritten()
{
    std::optional<Qt::CursorShape> whileSaving;
    QTimer watch;
    connect(&watch, &QTimer::timeout, [&] {
        if (!QApplication::activeModalWidget() && !QFileInfo::exists(path("busy.vtl")) && QApplication::overrideCursor())
            whileSaving = QApplication::overrideCursor()->shape();
    });
    watch.start(0);
    DialogSeen seen;
    answerDialog(seen, QStringLiteral("busy"), 0);
    command(Qt::Key_S);
    watch.stop();
    QVERIFY(QFileInfo::exists(path("busy.vtl")));
    QCOMPARE(whileSaving, std::optional<Qt::CursorShape>(Qt::WaitCursor));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

QTEST_MAIN(FileDialogTest)
#include "file_dialog_test.moc"
