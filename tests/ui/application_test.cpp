// How the program builds its QApplication: the toolkit's options have no effect, no settings
// file is read or written across runs, and a start without a display ends with one line.
// Runs of the program are child processes: the built program itself, or this test binary
// with kRunFlag, which opens and cancels both file dialogs as one run of the program would,
// or with kQuitFlag, which runs the event loop as the program's main() does and quits.
#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cstdio>
#include <memory>

#include "ui/desktop/application.h"
#include "ui/window/main_window.h"

namespace {

constexpr const char* kRunFlag = "--open-and-cancel-dialogs";
constexpr const char* kQuitFlag = "--quit-by";  // then "shortcut" or "menu"
constexpr int kChildTimeoutMs = 30000;

// What the child reports for each dialog as it comes up: the folders it remembers, as a
// settings file would have set them.
QByteArray rememberedFolders(const QFileDialog& dialog)
{
    return dialog.history().join(QLatin1Char(';')).toUtf8() + '\n';
}

int openAndCancelDialogs(int argc, char* argv[])
{
    const std::unique_ptr<QApplication> application = createApplication(argc, argv);
    MainWindow window;
    window.show();
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            std::fputs(rememberedFolders(*dialog).constData(), stdout);
            dialog->reject();
        }
    });
    cancel.start(10);
    window.openRequested();
    window.saveRequested();
    // Last, where the toolkit would keep its settings in this environment.
    std::fputs(QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).constData(),
               stdout);
    return 0;
}

// The program's main() with Quit chosen once the loop runs: the process ends only if Quit
// leaves the loop.
int quitBy(int argc, char* argv[], const QByteArray& way)
{
    const std::unique_ptr<QApplication> application = createApplication(argc, argv);
    const auto window = std::make_unique<MainWindow>();
    window->show();
    QTimer::singleShot(0, window.get(), [&window, way] {
        if (way == "shortcut") {
            window->activateWindow();
            if (QTest::qWaitForWindowActive(window.get()))
                QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
        } else {
            for (QAction* item : window->findChildren<QAction*>()) {
                if (item->text() == QStringLiteral("Quit\tCtrl+Q"))
                    item->trigger();
            }
        }
    });
    return QApplication::exec();
}

// Everything in a folder, hidden entries too.
QStringList entriesOf(const QString& folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << it.next();
    return entries;
}

constexpr const char* kSeededSettings =
    "[FileDialog]\n"
    "history=file:///seeded-history\n"
    "lastVisited=file:///seeded-history\n"
    "sidebarWidth=90\n";  // without it Qt drops the history

}  // namespace

class ApplicationTest : public QObject {
    Q_OBJECT

private slots:
    void toolkitOptionsHaveNoEffect();
    void noSettingsFileIsReadOrWritten_data();
    void noSettingsFileIsReadOrWritten();
    void withoutADisplayOneLineAndStatusOne_data();
    void withoutADisplayOneLineAndStatusOne();
    void quitEndsTheProcess_data();
    void quitEndsTheProcess();
};

void ApplicationTest::toolkitOptionsHaveNoEffect()
{
    // main() below hands createApplication "-reverse" and "-platform minimal".
    QCOMPARE(QCoreApplication::arguments(), QStringList{QStringLiteral("vantrel")});
    QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    QVERIFY(QGuiApplication::platformName() != QStringLiteral("minimal"));
}

void ApplicationTest::noSettingsFileIsReadOrWritten_data()
{
    QTest::addColumn<QString>("seeded");  // where a settings file is there before the runs
    QTest::addColumn<QString>("configHome");  // XDG_CONFIG_HOME, or none
    QTest::addColumn<QString>("toolkitFolder");  // where the toolkit then keeps its settings
    QTest::newRow("none") << QString() << "config" << "config";
    QTest::newRow("user's") << QStringLiteral("config") << "config" << "config";
    QTest::newRow("system-wide") << QStringLiteral("system") << "config" << "config";
    QTest::newRow("no config home") << QString() << QString() << "home/.config";
}

void ApplicationTest::noSettingsFileIsReadOrWritten()
{
    QFETCH(QString, seeded);
    QFETCH(QString, configHome);
    QFETCH(QString, toolkitFolder);
    const QTemporaryDir root;
    QVERIFY(root.isValid());
    const QStringList folders = {"home", "config", "system", "cache"};
    for (const QString& folder : folders)
        QVERIFY(QDir(root.path()).mkdir(folder));
    if (!seeded.isEmpty()) {
        QFile file(root.filePath(seeded + "/QtProject.conf"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kSeededSettings);
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", root.filePath("home"));
    if (configHome.isEmpty())
        environment.remove("XDG_CONFIG_HOME");
    else
        environment.insert("XDG_CONFIG_HOME", root.filePath(configHome));
    environment.insert("XDG_CONFIG_DIRS", root.filePath("system"));
    // Caches (fonts) are no settings; they go where this test does not look.
    environment.insert("XDG_CACHE_HOME", root.filePath("cache"));
    for (int run = 0; run < 2; ++run) {
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kRunFlag)});
        QVERIFY(program.waitForFinished(kChildTimeoutMs));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        const QByteArray output = program.readAllStandardOutput();
        const QByteArray remembered = output.left(output.lastIndexOf('\n') + 1);
        QCOMPARE(remembered.count('\n'), 2);
        QVERIFY2(!remembered.contains("seeded"), remembered.constData());
        QCOMPARE(QFile::decodeName(output.mid(remembered.size())), root.filePath(toolkitFolder));
    }
    const bool seededThere = !seeded.isEmpty() && root.filePath(seeded) == root.filePath(toolkitFolder);
    QCOMPARE(QFileInfo::exists(root.filePath(toolkitFolder + "/QtProject.conf")), seededThere);

    for (const QString& folder : {QStringLiteral("home"), QStringLiteral("config"), QStringLiteral("system")}) {
        const QStringList expected = folder == seeded ? QStringList{root.filePath(folder + "/QtProject.conf")}
                                                      : QStringList();
        QCOMPARE(entriesOf(root.filePath(folder)), expected);
    }
    if (!seeded.isEmpty()) {
        QFile file(root.filePath(seeded + "/QtProject.conf"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray(kSeededSettings));
    }
}

void ApplicationTest::withoutADisplayOneLineAndStatusOne_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("display");  // DISPLAY, for an X server that is not there
    // How each cause the line gives begins, in order: the cause once, not what the toolkit
    // says follows from it ("Could not load the Qt platform plugin ... even though it was
    // found", and Qt 6.5's hint that the X plugin needs libxcb-cursor0).
    QTest::addColumn<QStringList>("reported");
    QTest::newRow("X11 without a display")
        << QStringLiteral("xcb") << QString() << QStringList{QStringLiteral("could not connect to display")};
    // A fresh login without a desktop session: no platform named and no runtime folder, where
    // the Wayland client library would print a complaint of its own if asked.
    QTest::newRow("no platform named, no runtime folder")
        << QString() << QString() << QStringList{QStringLiteral("could not connect to display")};
    QTest::newRow("X11 display not running")
        << QStringLiteral("xcb") << QStringLiteral(":4093")
        << QStringList{QStringLiteral("could not connect to display :4093")};
    // A working X display, but the platform asked for cannot start.
    QTest::newRow("Wayland without a compositor")
        << QStringLiteral("wayland") << QStringLiteral(":4093")
        << QStringList{QStringLiteral("Failed to create wl_display")};
    QTest::newRow("no such platform plugin")
        << QStringLiteral("no-such-platform") << QStringLiteral(":4093")
        << QStringList{QStringLiteral("Could not find the Qt platform plugin \"no-such-platform\"")};
}

void ApplicationTest::withoutADisplayOneLineAndStatusOne()
{
    QFETCH(QString, platform);
    QFETCH(QString, display);
    QFETCH(QStringList, reported);
    const QTemporaryDir runtime;  // holds no compositor's socket
    QVERIFY(runtime.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    if (!display.isEmpty())
        environment.insert("DISPLAY", display);
    environment.remove("WAYLAND_DISPLAY");
    environment.remove("XDG_SESSION_TYPE");
    environment.remove("XDG_RUNTIME_DIR");
    environment.remove("QT_QPA_PLATFORM");
    if (!platform.isEmpty()) {
        environment.insert("XDG_RUNTIME_DIR", runtime.path());
        environment.insert("QT_QPA_PLATFORM", platform);
    }
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VANTREL_PROGRAM), {});
    QVERIFY(program.waitForFinished(kChildTimeoutMs));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), kNoDisplayExitStatus);
    const QString error = QString::fromLocal8Bit(program.readAllStandardError());
    QCOMPARE(error.count(QLatin1Char('\n')), 1);
    QVERIFY(error.endsWith(QLatin1Char('\n')));
    const QString lead = QStringLiteral("vantrel: the window could not be opened: ");
    QVERIFY2(error.startsWith(lead), qPrintable(error));
    const QStringList causes = error.mid(lead.size()).trimmed().split(QStringLiteral("; "));
    QVERIFY2(causes.size() == reported.size(), qPrintable(error));
    for (qsizetype i = 0; i < causes.size(); ++i)
        QVERIFY2(causes[i].startsWith(reported[i]), qPrintable(QStringLiteral("not \"%1\" in: %2").arg(reported[i], error)));
    QCOMPARE(program.readAllStandardOutput(), QByteArray());
}

void ApplicationTest::quitEndsTheProcess_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("Ctrl+Q") << QStringLiteral("shortcut");
    QTest::newRow("File menu") << QStringLiteral("menu");
}

void ApplicationTest::quitEndsTheProcess()
{
    QFETCH(QString, way);
    QProcess program;
    program.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kQuitFlag), way});
    // A Quit that only hid the window would leave the loop running until this gives up.
    QVERIFY(program.waitForFinished(kChildTimeoutMs));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

int main(int argc, char* argv[])
{
    if (argc > 1 && qstrcmp(argv[1], kRunFlag) == 0)
        return openAndCancelDialogs(argc, argv);
    if (argc > 2 && qstrcmp(argv[1], kQuitFlag) == 0)
        return quitBy(argc, argv, argv[2]);
    // The toolkit's own options, as a user might type them after the program's name.
    static char name[] = "vantrel";
    static char reverse[] = "-reverse";
    static char platform[] = "-platform";
    static char minimal[] = "minimal";
    static char* toolkitOptions[] = {name, reverse, platform, minimal, nullptr};
    const std::unique_ptr<QApplication> application = createApplication(4, toolkitOptions);
    ApplicationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "application_test.moc"
