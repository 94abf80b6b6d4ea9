// The main window's frame: what the window asks of the window manager.
#include <QScreen>
#include <QtTest>

#include "ui/window/main_window.h"

class WindowFrameTest : public QObject {
    Q_OBJECT

private slots:
    void titleMenuMinimiseAndCloseOnly();
    void opensCentredOnTheScreen();
};

void WindowFrameTest::titleMenuMinimiseAndCloseOnly()
{
    MainWindow window;
    const Qt::WindowFlags flags = window.windowFlags();
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Window);
    // Without the customize hint the window system adds every button, maximise too.
    for (Qt::WindowType wanted : {Qt::CustomizeWindowHint, Qt::WindowTitleHint, Qt::WindowSystemMenuHint,
                                  Qt::WindowMinimizeButtonHint, Qt::WindowCloseButtonHint})
        QVERIFY2(flags.testFlag(wanted), qPrintable(QString::number(wanted, 16)));
    for (Qt::WindowType unwanted : {Qt::WindowMaximizeButtonHint, Qt::WindowFullscreenButtonHint})
        QVERIFY2(!flags.testFlag(unwanted), qPrintable(QString::number(unwanted, 16)));
    QCOMPARE(window.minimumSize(), window.maximumSize());
}

void WindowFrameTest::opensCentredOnTheScreen()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect screen = window.screen()->availableGeometry();
    const QRect frame = window.frameGeometry();
    const QString where = QStringLiteral("frame (%1, %2) %3 x %4 on screen %5 x %6")
                              .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
                              .arg(screen.width()).arg(screen.height());
    // As much room on either side, give or take the border the window system adds around it.
    const QSize border = frame.size() - window.size();
    QVERIFY2(qAbs((frame.left() - screen.left()) - (screen.right() - frame.right())) <= border.width(),
             qPrintable(where));
    QVERIFY2(qAbs((frame.top() - screen.top()) - (screen.bottom() - frame.bottom())) <= border.height(),
             qPrintable(where));
}

QTEST_MAIN(WindowFrameTest)
#include "window_frame_test.moc"
