// The window on a real X desktop with a window manager (the test runs inside one): it opens
// centred, and once it has been moved, by a tool of the user's or as a pager moves windows, it
// stays where it was put and is never centred again.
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
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    // The window manager gives a new window the focus once it has taken it in.
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    // Opened centred, frame and all.
    QTRY_VERIFY(window_->frameGeometry().size() != window_->size());
    QTRY_COMPARE(window_->frameGeometry().topLeft(), centred());
}

// Moves the window as another client does (xdotool) or as a pager asks the window manager to
// (wmctrl), and waits until the window has been told it is there.
bool WindowMoveTest::moveTo(const QString& how, QPoint frame) const
{
    const QString window = number(int(window_->winId()));
    const bool asked = how == "pager"
                           ? run("wmctrl", {"-i", "-r", window, "-e", QStringLiteral("0,%1,%2,-1,-1").arg(frame.x()).arg(frame.y())})
                           : run("xdotool", {"windowmove", window, number(frame.x()), number(frame.y())});
    return asked && QTest::qWaitFor([&] { return placedAt(frame); });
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

QTEST_MAIN(WindowMoveTest)
#include "window_move_test.moc"
