// A Pen stroke faster than the program, through a real X server: the moves queue up while
// the program is busy, and every cell a move lands on is painted, none merged away.
#include <QProcess>
#include <QtTest>
#include <memory>

#include "ui/window/canvas_widget.h"
#include "ui/window/main_window.h"
#include "ui/window/status_text.h"
#include "ui/window/swatch_bar.h"

namespace {

constexpr int kMoves = 40;
// Each move lands in a cell of its own: down the diagonal, one cell right and one down. The
// stroke is pressed in cell 0 and moves through the others.
QPoint cellCentre(int i) { return {i % 32 * 16 + 8, i % 24 * 16 + 8}; }

}  // namespace

class FastStrokeTest : public QObject {
    Q_OBJECT

private slots:
    void everyQueuedMoveOfAStrokePaintsItsCell();
};

void FastStrokeTest::everyQueuedMoveOfAStrokePaintsItsCell()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* canvas = window.findChild<CanvasWidget*>();
    auto* swatches = window.findChild<SwatchBar*>();
    const QRect orange = swatchRect(20);
    QVERIFY(canvas && swatches);
    QTest::mouseClick(swatches, Qt::LeftButton, {}, orange.center());

    // xdotool runs while this thread waits for it, so its events all queue up unread.
    const auto at = [canvas](QPoint pos) {
        const QPoint global = canvas->mapToGlobal(pos);
        return QStringList{QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())};
    };
    // The pointer comes onto the canvas first: a drag paints from its first move after that.
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), at(cellCentre(0) - QPoint(2, 2)) + at(cellCentre(0))), 0);
    auto* status = window.findChild<StatusText*>(QStringLiteral("statusText"));
    QTRY_COMPARE(status->text(), QStringLiteral("0:0(0)"));
    // After the press, a move within cell 0: the toolkit may take the first move after a
    // press for an entering one, which paints nothing.
    QStringList arguments = QStringList{QStringLiteral("mousedown"), QStringLiteral("1")} + at(cellCentre(0) + QPoint(2, 2));
    for (int i = 1; i < kMoves; ++i)
        arguments += at(cellCentre(i));
    arguments += QStringList{QStringLiteral("mouseup"), QStringLiteral("1")};
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), arguments), 0);

    const QColor painted = swatches->grab(orange).toImage().pixelColor(8, 8);
    const auto unpainted = [&] {
        const QImage shown = canvas->grab().toImage();
        QStringList cells;
        for (int i = 1; i < kMoves; ++i)
            if (shown.pixelColor(cellCentre(i) + QPoint(3, 3)) != painted)
                cells += QString::number(i);
        return cells;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(unpainted().isEmpty(),
                              qPrintable(QStringLiteral("moves not painted: ") + unpainted().join(u' ')), 10000);
}

QTEST_MAIN(FastStrokeTest)
#include "fast_stroke_test.moc"
