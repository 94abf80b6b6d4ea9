// The window on a real X desktop with a window manager (the test runs inside one): it opens
// centred, and once it has been moved, by a drag of its title bar, by a tool of the user's or
// as a pager moves windows, it stays where it was put and is never centred again.
#include <QCursor>
#include <QProcess>
#include <QScreen>
#include <QtTest>
#include <memory>
#include <vector>

#include "ui/window/main_window.h"

namespace {

bool run(const QString& program, const QStringList& arguments)
{
    return QProcess::execute(program, arguments) == 0;
}

QString number(int value) { return QString::number(value); }

constexpr int kDragSteps = 10;  // each longer than any window manager's drag threshold

// Where the X server has a window's top-left on the screen now. The window itself hears of a
// move by its title bar only when the drag ends, from some window managers.
QPoint whereTheServerHas(WId window)
{
    QProcess process;
    process.start("xwininfo", {"-id", number(int(window))});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    const QString info = QString::fromLocal8Bit(process.readAllStandardOutput());
    const QRegularExpressionMatch x = QRegularExpression("Absolute upper-left X:\\s*(-?\\d+)").match(info);
    const QRegularExpressionMatch y = QRegularExpression("Absolute upper-left Y:\\s*(-?\\d+)").match(info);
    return x.hasMatch() && y.hasMatch() ? QPoint(x.captured(1).toInt(), y.captured(1).toInt()) : QPoint();
}

// Where the frame has been, each time the window was told it moved.
class MoveRecorder : public QObject {
public:
    explicit MoveRecorder(QWidget& window) : window_(window) { window.installEventFilter(this); }
    std::vector<QPoint> positions;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &window_ && event->type() == QEvent::Move)
            positions.push_back(window_.frameGeometry().topLeft());
        return false;
    }

private:
    QWidget& window_;
};

}  // namespace

class WindowMoveTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup() { window_.reset(); }

    void staysWhereTheUserMovedIt_data();
    void staysWhereTheUserMovedIt();
    void staysWhereItsTitleBarWasDraggedTo();

private:
    QPoint centred() const;
    QString whereTheFrameIs() const
    {
        return QStringLiteral("the frame is at %1, %2").arg(window_->frameGeometry().x()).arg(window_->frameGeometry().y());
    }
    // The window managers place either the frame's corner or the client area's at a requested
    // position.
    bool placedAt(QPoint at) const
    {
        return window_->frameGeometry().topLeft() == at || window_->geometry().topLeft() == at;
    }
    bool moveTo(const QString& how, QPoint frame) const;
    bool dragTitleBar(QPoint distance) const;

    std::unique_ptr<MainWindow> window_;
};

QPoint WindowMoveTest::centred() const
{
    const QRect available = window_->screen()->availableGeometry();
    const QSize frame = window_->frameGeometry().size();
    return {available.x() + (available.width() - frame.width()) / 2,
            available.y() + (available.height() - frame.height()) / 2};
}

void WindowMoveTest::init()
{
    window_ = std::make_unique<MainWindow>();
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get(), 30000));
    // The window manager gives a new window the focus once it has taken it in.
    QVERIFY(QTest::qWaitForWindowActive(window_.get(), 30000));
    // Opened centred, frame and all.
    QTRY_VERIFY_WITH_TIMEOUT(window_->frameGeometry().size() != window_->size(), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(window_->frameGeometry().topLeft(), centred(), 30000);
}

// Moves the window as another client does (xdotool) or as a pager asks the window manager to
// (wmctrl), and waits until the window has been told it is there.
bool WindowMoveTest::moveTo(const QString& how, QPoint frame) const
{
    const QString window = number(int(window_->winId()));
    const bool asked = how == "pager"
                           ? run("wmctrl", {"-i", "-r", window, "-e", QStringLiteral("0,%1,%2,-1,-1").arg(frame.x()).arg(frame.y())})
                           : run("xdotool", {"windowmove", window, number(frame.x()), number(frame.y())});
    return asked && QTest::qWaitFor([&] { return placedAt(frame); }, 30000);
}

// Drags the title bar as a user does: the button pressed on it, the pointer moved in steps,
// each step taken by the window manager (the window follows on the screen) before the next,
// then released. The window manager alone sees the drag: the title bar is its window.
bool WindowMoveTest::dragTitleBar(QPoint distance) const
{
    const QRect frame = window_->frameGeometry();
    const QPoint client = window_->geometry().topLeft();
    const QPoint press(frame.center().x(), (frame.top() + window_->geometry().top()) / 2);
    const auto pointerAt = [](QPoint at) {
        return run("xdotool", {"mousemove", number(at.x()), number(at.y())}) &&
               QTest::qWaitFor([at] { return QCursor::pos() == at; }, 30000);
    };
    if (!pointerAt(press) || !run("xdotool", {"mousedown", "1"}))
        return false;
    bool followed = true;
    for (int step = 1; followed && step <= kDragSteps; ++step) {
        const QPoint at = press + distance * step / kDragSteps;
        followed = pointerAt(at);
        // Window managers start a move at the first motion past their threshold and show it
        // from the next one on.
        if (followed && step > 1)
            followed = QTest::qWaitFor([&] { return whereTheServerHas(window_->winId()) == client + at - press; }, 30000);
    }
    // Released whatever happened, so that a failed drag leaves no button held.
    const bool released = run("xdotool", {"mouseup", "1"});
    return followed && released;
}

void WindowMoveTest::staysWhereTheUserMovedIt_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("by another client") << "client";
    QTest::newRow("as a pager does") << "pager";
}

void WindowMoveTest::staysWhereTheUserMovedIt()
{
    QFETCH(QString, how);
    const QPoint centre = window_->frameGeometry().topLeft();
    MoveRecorder moves(*window_);
    const QPoint first = centre + QPoint(-150, -100);
    QVERIFY2(moveTo(how, first), qPrintable(whereTheFrameIs()));
    // A second move, after the first one has been seen: had the window gone back to the
    // centre in between, it would show among the moves.
    const QPoint second = centre + QPoint(120, 90);
    QVERIFY2(moveTo(how, second), qPrintable(whereTheFrameIs()));
    for (const QPoint& at : moves.positions)
        QVERIFY2(at != centre, "the window went back to the centre after a move");
}

// A drag moves the frame by exactly the distance the pointer went, and it stays there: had
// the window gone back to the centre afterwards, that would show among the moves before a
// pager's move is seen.
void WindowMoveTest::staysWhereItsTitleBarWasDraggedTo()
{
    const QPoint centre = window_->frameGeometry().topLeft();
    MoveRecorder moves(*window_);
    const QPoint distance(-150, -100);
    QVERIFY2(dragTitleBar(distance), qPrintable(whereTheFrameIs()));
    QTRY_COMPARE_WITH_TIMEOUT(window_->frameGeometry().topLeft(), centre + distance, 30000);
    QVERIFY2(moveTo("pager", centre + QPoint(120, 90)), qPrintable(whereTheFrameIs()));
    for (const QPoint& at : moves.positions)
        QVERIFY2(at != centre, "the window went back to the centre after a drag");
}

QTEST_MAIN(WindowMoveTest)
#include "window_move_test.moc"
