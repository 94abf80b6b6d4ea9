// The main window's frame: what the window asks of the window manager.
#include <QtTest>

#include "ui/main_window.h"

class WindowFrameTest : public QObject {
    Q_OBJECT

private slots:
    void titleMenuMinimiseAndCloseOnly();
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

QTEST_MAIN(WindowFrameTest)
#include "window_frame_test.moc"
