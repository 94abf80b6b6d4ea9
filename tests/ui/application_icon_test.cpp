// The window's icon: a drawn pixmap at every size a task bar or switcher asks for.
#include <QtTest>

#include "ui/window/main_window.h"

class ApplicationIconTest : public QObject {
    Q_OBJECT

private slots:
    void windowOffersEachSizeDrawn();
    void drawnSizesAreTheDesign();
};

// One size until the first frame is shown, so the window shows without waiting for the rest.
void ApplicationIconTest::windowOffersEachSizeDrawn()
{
    MainWindow window;
    QCOMPARE(window.windowIcon().availableSizes(), (QList<QSize>{{32, 32}}));
    // Decoded apart from the toolkit's image reader, it must still be the drawing exactly.
    const QImage drawing = QImage(QStringLiteral(":/icons/vantrel-32.png")).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(drawing.size(), QSize(32, 32));
    QCOMPARE(window.windowIcon().pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32), drawing);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QList<QSize> expected = {{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}};
    QTRY_COMPARE(window.windowIcon().availableSizes(), expected);
}

// Spot checks from the 32 x 32 drawing, in that drawing's pixels: the black outline's corner,
// a blue chequer cell, the red pencil tip, and the transparent corner. At 64 and 128 each
// drawing pixel is a whole square.
void ApplicationIconTest::drawnSizesAreTheDesign()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(window.windowIcon().availableSizes().size(), 6);
    struct Spot {
        int x, y;
        QRgb colour;
    };
    const Spot spots[] = {{1, 2, 0xff000000}, {2, 3, 0xff0000c0}, {29, 4, 0xffe00000}, {0, 0, 0x00000000}};
    for (const int size : {32, 64, 128}) {
        const QImage image = window.windowIcon().pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(image.size(), QSize(size, size));
        const int scale = size / 32;
        for (const Spot& spot : spots) {
            for (const QPoint corner : {QPoint(0, 0), QPoint(scale - 1, scale - 1)}) {
                const QPoint at = QPoint(spot.x, spot.y) * scale + corner;
                const QRgb pixel = image.pixel(at);
                QVERIFY2(pixel == spot.colour || (qAlpha(spot.colour) == 0 && qAlpha(pixel) == 0),
                         qPrintable(QStringLiteral("%1 px at (%2, %3): %4").arg(size).arg(at.x()).arg(at.y())
                                        .arg(pixel, 8, 16, QLatin1Char('0'))));
            }
        }
    }
}

QTEST_MAIN(ApplicationIconTest)
#include "application_icon_test.moc"
