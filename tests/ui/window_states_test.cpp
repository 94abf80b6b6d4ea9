// The main window on a real desktop: asked for maximised or full-screen states, by the
// program or by the window manager, it stays a normal 640 x 480 window and keeps running;
// under a window manager it opens with the manager's frame centred on the screen.
// desktop_window_test.sh starts the desktop first: a Wayland compositor or an X server with
// a window manager.
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QWindow>
#include <QtTest>

#include "ui/desktop/program_end.h"
#include "ui/window/main_window.h"

namespace {

constexpr int kRoundTripMs = 150;  // a compositor or window manager answers well within this
constexpr int kSettleMs = 5000;

bool onX11() { return QGuiApplication::platformName() == QStringLiteral("xcb"); }

// A change of the window manager's state list for the window, as a user's choice from its
// window menu or a key binding sends it.
bool askWindowManager(const MainWindow& window, const QString& change)
{
    QProcess wmctrl;
    wmctrl.start(QStringLiteral("wmctrl"),
                 {QStringLiteral("-i"), QStringLiteral("-r"), QString::number(window.winId()), QStringLiteral("-b"), change});
    return wmctrl.waitForFinished(kSettleMs) && wmctrl.exitStatus() == QProcess::NormalExit && wmctrl.exitCode() == 0;
}

// A property the window manager keeps on the window, as xprop prints it.
QByteArray windowManagerProperty(const MainWindow& window, const char* name)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window.winId()), QString::fromLatin1(name)});
    xprop.waitForFinished(kSettleMs);
    return xprop.readAllStandardOutput();
}

// The window manager's state list for the window.
QByteArray windowManagerStates(const MainWindow& window) { return windowManagerProperty(window, "_NET_WM_STATE"); }

// The frame round the window as the window manager last told of it: the toolkit reads the
// frame's extents once after each move or resize, which may come before the window manager
// has put its frame back.
QRect windowManagerFrame(const MainWindow& window)
{
    const QList<QByteArray> extents =
        windowManagerProperty(window, "_NET_FRAME_EXTENTS").split('=').value(1).split(',');
    if (extents.size() != 4)
        return {};
    const QRect client = window.geometry();
    return client.adjusted(-extents[0].trimmed().toInt(), -extents[2].trimmed().toInt(), extents[1].trimmed().toInt(),
                           extents[3].trimmed().toInt());
}

// Paints one whole frame onto the window's surface and gives the desktop time to check it:
// a compositor ends the connection, and with it the process, when the frame breaks the
// state it configured.
void paintAFrameAndWait(MainWindow& window)
{
    window.repaint();
    QTest::qWait(kRoundTripMs);
    window.repaint();
    QTest::qWait(kRoundTripMs);
}

// Whether the desktop holds the window in its normal state. An X11 window manager keeps the
// states in a property of the window and may refuse a request outright (Openbox refuses to
// maximise a window that offers no maximise box), which Qt never hears of. A Wayland
// compositor answers every request with the state it configured.
bool desktopShowsNormal(const MainWindow& window)
{
    if (onX11()) {
        const QByteArray states = windowManagerStates(window);
        return !states.contains("FULLSCREEN") && !states.contains("MAXIMIZED");
    }
    return window.windowHandle()->windowStates() == Qt::WindowNoState;
}

QString describe(const MainWindow& window)
{
    return QStringLiteral("states %1, window %2 x %3, frame (%4, %5) %6 x %7")
        .arg(int(window.windowHandle()->windowStates()))
        .arg(window.width()).arg(window.height())
        .arg(window.frameGeometry().x()).arg(window.frameGeometry().y())
        .arg(window.frameGeometry().width()).arg(window.frameGeometry().height());
}

}  // namespace

class WindowStatesTest : public QObject {
    Q_OBJECT

private slots:
    void statesAskedByTheProgram_data();
    void statesAskedByTheProgram();
    void statesAskedByTheWindowManager_data();
    void statesAskedByTheWindowManager();
    void opensWithTheFrameCentred();
};

void WindowStatesTest::statesAskedByTheProgram_data()
{
    QTest::addColumn<Qt::WindowStates>("asked");
    QTest::newRow("maximised") << Qt::WindowStates(Qt::WindowMaximized);
    QTest::newRow("full screen") << Qt::WindowStates(Qt::WindowFullScreen);
    QTest::newRow("both") << (Qt::WindowMaximized | Qt::WindowFullScreen);
}

void WindowStatesTest::statesAskedByTheProgram()
{
    QFETCH(Qt::WindowStates, asked);
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    paintAFrameAndWait(window);
    const QRect frame = window.frameGeometry();

    // What the maximise button of Qt's own title bar on Wayland does.
    window.windowHandle()->setWindowStates(asked);
    paintAFrameAndWait(window);

    QTRY_VERIFY2_WITH_TIMEOUT(desktopShowsNormal(window), qPrintable(describe(window)), kSettleMs);
    paintAFrameAndWait(window);
    QCOMPARE(window.size(), QSize(640, 480));
    // Only a window manager keeps the frame's place, and puts it back round the window after
    // the state has gone: Qt's offscreen platform puts a window back with its client area where
    // the frame was.
    if (onX11())
        QTRY_COMPARE_WITH_TIMEOUT(windowManagerFrame(window), frame, kSettleMs);
    else
        QCOMPARE(window.frameGeometry().size(), frame.size());
    QVERIFY2(window.isVisible() && window.windowHandle()->isExposed(), qPrintable(describe(window)));
}

void WindowStatesTest::statesAskedByTheWindowManager_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("maximised") << QStringLiteral("add,maximized_vert,maximized_horz");
    QTest::newRow("full screen") << QStringLiteral("add,fullscreen");
}

void WindowStatesTest::statesAskedByTheWindowManager()
{
    if (!onX11())
        QSKIP("the window manager is asked over X11");
    QFETCH(QString, change);
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    paintAFrameAndWait(window);
    const QRect frame = window.frameGeometry();

    // Three times in a row: a window manager that deletes the state list when it empties, as
    // Fluxbox does, leaves the toolkit believing the first state still holds.
    for (int round = 1; round <= 3; ++round) {
        QVERIFY(askWindowManager(window, change));
        paintAFrameAndWait(window);

        QTRY_VERIFY2_WITH_TIMEOUT(window.windowHandle()->windowStates() == Qt::WindowNoState,
                                  qPrintable(QStringLiteral("round %1: %2").arg(round).arg(describe(window))), kSettleMs);
        QTRY_VERIFY2_WITH_TIMEOUT(desktopShowsNormal(window), windowManagerStates(window).constData(), kSettleMs);
        // Back where it was, with the window manager's frame round it.
        QTRY_COMPARE_WITH_TIMEOUT(windowManagerFrame(window), frame, kSettleMs);
        QCOMPARE(window.size(), QSize(640, 480));
    }
}

void WindowStatesTest::opensWithTheFrameCentred()
{
    if (!onX11())
        QSKIP("a Wayland compositor places the window itself");
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The window manager's frame: a title bar above the client area and a border round it.
    QTRY_VERIFY_WITH_TIMEOUT(window.frameGeometry().height() > window.height() + 10, kSettleMs);
    // The work area as the window manager publishes it, less its panels: the first desktop's
    // x, y, width and height.
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")});
    QVERIFY(xprop.waitForFinished(kSettleMs));
    const QStringList area = QString::fromLatin1(xprop.readAllStandardOutput()).section(QLatin1Char('='), 1).split(QLatin1Char(','));
    QVERIFY2(area.size() >= 4, "the window manager publishes no work area");
    const QRect workArea(area[0].toInt(), area[1].toInt(), area[2].toInt(), area[3].toInt());
    QVERIFY2(workArea.width() > 900 && workArea.height() > 600, qPrintable(area.join(QLatin1Char(','))));
    QCOMPARE(window.screen()->availableGeometry(), workArea);
    const auto offCentre = [&] {
        const QRect frame = window.frameGeometry();
        return qMax(qAbs(2 * frame.x() + frame.width() - (2 * workArea.x() + workArea.width())),
                    qAbs(2 * frame.y() + frame.height() - (2 * workArea.y() + workArea.height())));
    };
    // Twice the distance between the centres, at most two pixels either way.
    QTRY_VERIFY2_WITH_TIMEOUT(offCentre() <= 4, qPrintable(describe(window)), kSettleMs);
    paintAFrameAndWait(window);
    QVERIFY2(offCentre() <= 4, qPrintable(describe(window)));
}

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    application.setAttribute(Qt::AA_Use96Dpi, true);
    WindowStatesTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    const int status = QTest::qExec(&test, argc, argv);
    // As the program does: the toolkit's Wayland teardown can wait forever on a busy machine.
    endWithoutWaylandTeardown(status);
    return status;
}
#include "window_states_test.moc"
