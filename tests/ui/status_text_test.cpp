// The status text on a real X server whose desktop font is DESKTOP_FONT_PT points of DejaVu
// Sans, set as GTK desktops set it and read through the toolkit's GTK platform theme: every
// text is whole inside its part, at the desktop's size where it fits there and smaller only
// where it does not, and a new text repaints no more than the boxes of the glyphs that changed
// and leaves the part as a repaint of all of it would.
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QStatusBar>
#include <QtTest>
#include <memory>

#include "ui/window/main_window.h"
#include "ui/window/status_text.h"

namespace {

// The pixel size the longest text on the grid is drawn at, per desktop font size at 96 DPI:
// the desktop's own up to 18 points; above it the 30 pixels of the part's height hold a
// line of DejaVu Sans (1.164 of its pixel size) no higher than 25 pixels.
struct FontCase {
    int points;
    int shownPixels;
};
constexpr FontCase kFontCases[] = {{8, 11}, {12, 16}, {18, 24}, {24, 25}, {32, 25}};

int desktopPoints() { return qEnvironmentVariableIntValue("DESKTOP_FONT_PT"); }

class PaintRects : public QObject {
public:
    QList<QRect> rects;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            rects.append(static_cast<QPaintEvent*>(event)->rect());
        return false;
    }
};

}  // namespace

class StatusTextTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup() { window_.reset(); }

    void desktopFontReachesTheWindow();
    void everyTextIsWholeInsideItsPart_data();
    void everyTextIsWholeInsideItsPart();
    void theLongestTextOnTheGridKeepsTheDesktopSizeWhereItFits();
    void aNewDigitRepaintsItsOwnBox();
    void aNewTextIsDrawnNotTheOneBefore();
    void aNewTextReachesTheScreenAsTheWholePartWouldShowIt();

private:
    StatusText* part() const { return window_->findChild<StatusText*>(QStringLiteral("statusText")); }
    QRect inkOf(const QString& text) const;
    QImage shownOnScreen() const;
    void waitForTheFrame() const;

    std::unique_ptr<MainWindow> window_;
};

void StatusTextTest::init()
{
    window_ = std::make_unique<MainWindow>();
    // Off the window, which opens in the middle of the screen: a window that maps under the
    // pointer would show the pointer's cell in the status text whenever the entering reaches it.
    QCursor::setPos(window_->screen()->geometry().topLeft());
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void StatusTextTest::desktopFontReachesTheWindow()
{
    QCOMPARE(QFontInfo(window_->statusBar()->font()).family(), QStringLiteral("DejaVu Sans"));
    QCOMPARE(QFontInfo(window_->statusBar()->font()).pointSize(), desktopPoints());
}

// The box around the pixels that are not the panel's colour inside the part's frame.
QRect StatusTextTest::inkOf(const QString& text) const
{
    part()->setText(text);
    const QImage shown = part()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal ratio = shown.devicePixelRatio();
    const QRect inside(part()->contentsRect().topLeft() * ratio, part()->contentsRect().size() * ratio);
    const QRgb panel = part()->palette().window().color().rgb();
    QRect ink;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (shown.pixel(x, y) != panel)
                ink |= QRect(x, y, 1, 1);
    return ink.translated(-inside.topLeft());
}

void StatusTextTest::everyTextIsWholeInsideItsPart_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("the longest on the grid") << QStringLiteral("31:23(71)");
    QTest::newRow("the shortest") << QStringLiteral("0:0(0)");
    QTest::newRow("left of the canvas") << QStringLiteral("-1:4");
    QTest::newRow("dragged far off the canvas") << QStringLiteral("-1234:-5678");
}

// Clear of every edge of the part's inside by a pixel: a cut text touches one.
void StatusTextTest::everyTextIsWholeInsideItsPart()
{
    QFETCH(QString, text);
    const QRect ink = inkOf(text);
    QVERIFY2(!ink.isEmpty(), "no text was drawn");
    const qreal ratio = part()->devicePixelRatio();
    const QSize inside = part()->contentsRect().size() * ratio;
    QVERIFY2(ink.top() >= 1 && ink.left() >= 1 && ink.bottom() <= inside.height() - 2 &&
                 ink.right() <= inside.width() - 2,
             qPrintable(QStringLiteral("ink at %1,%2 %3x%4 inside %5x%6")
                            .arg(ink.x())
                            .arg(ink.y())
                            .arg(ink.width())
                            .arg(ink.height())
                            .arg(inside.width())
                            .arg(inside.height())));
}

void StatusTextTest::theLongestTextOnTheGridKeepsTheDesktopSizeWhereItFits()
{
    int expected = 0;
    for (const FontCase& c : kFontCases)
        if (c.points == desktopPoints())
            expected = c.shownPixels;
    QVERIFY2(expected > 0, "no expected size for this desktop font");
    part()->setText(QStringLiteral("31:23(71)"));
    QCOMPARE(part()->shownPixelSize(), expected);
}

// A digit that changes in place repaints its own box, within the frame: no wider than a
// digit's advance, rounded out to whole pixels and with a pixel more on each side.
void StatusTextTest::aNewDigitRepaintsItsOwnBox()
{
    part()->setText(QStringLiteral("12:1(0)"));
    waitForTheFrame();
    PaintRects recorder;
    part()->installEventFilter(&recorder);
    part()->setText(QStringLiteral("13:1(0)"));
    // Repaints wait for the display frame.
    waitForTheFrame();
    part()->removeEventFilter(&recorder);
    QCOMPARE(recorder.rects.size(), 1);
    const QRect painted = recorder.rects.front();
    QVERIFY2(part()->contentsRect().contains(painted), "the repaint reached the frame");
    QFont shown = part()->font();
    shown.setPixelSize(part()->shownPixelSize());
    const qreal digit = QFontMetricsF(shown).horizontalAdvance(QLatin1Char('3'));
    QVERIFY2(painted.width() <= digit + 4,
             qPrintable(QStringLiteral("%1 pixels wide repainted for a digit of %2").arg(painted.width()).arg(digit)));
}

// The glyphs are placed when the part is painted: a longer text shown after a shorter one
// covers more of the part.
void StatusTextTest::aNewTextIsDrawnNotTheOneBefore()
{
    const QRect shorter = inkOf(QStringLiteral("0:0(0)"));
    const QRect longer = inkOf(QStringLiteral("31:23(71)"));
    QVERIFY2(longer.width() > shorter.width(),
             qPrintable(QStringLiteral("%1 and then %2 pixels wide").arg(shorter.width()).arg(longer.width())));
}

void StatusTextTest::waitForTheFrame() const
{
    QCoreApplication::processEvents();
    QVERIFY(QTest::qWaitFor([this] { return !window_->framePending(); }));
}

// What the X server shows of the part, in device pixels.
QImage StatusTextTest::shownOnScreen() const
{
    const QPoint at = part()->mapTo(window_.get(), QPoint());
    return window_->screen()
        ->grabWindow(window_->winId(), at.x(), at.y(), part()->width(), part()->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// A new text repaints only its own and the old text's boxes; the part then shows what a
// repaint of the whole part shows, to the pixel, as the X server has it.
void StatusTextTest::aNewTextReachesTheScreenAsTheWholePartWouldShowIt()
{
    QStringList texts;
    for (int x = 0; x < 32; ++x)
        texts << QStringLiteral("%1:%2(%3)").arg(x).arg((x * 7) % 24).arg((x * 13) % 72);
    for (int y = 0; y < 24; ++y)
        texts << QStringLiteral("%1:%2(%3)").arg((y * 5) % 32).arg(y).arg(71 - 3 * y);
    // Digits changing in place, one at a time.
    texts << QStringLiteral("11:5(56)") << QStringLiteral("17:5(56)") << QStringLiteral("17:5(58)")
          << QStringLiteral("17:8(58)") << QStringLiteral("10:8(58)");
    // Text past the ends of the grid, drawn smaller, glyphs that reach past their advances and
    // over their neighbours, changing in the middle, and none.
    texts << QStringLiteral("-1:4") << QStringLiteral("-1234:-5678") << QStringLiteral("ffjVAWfly")
          << QStringLiteral("ffiVAWfly") << QStringLiteral("ffiVAVfly") << QStringLiteral("ffiVAVfjy") << QString();
    for (const QString& text : texts) {
        part()->setText(text);
        waitForTheFrame();
        const QImage repainted = shownOnScreen();
        part()->update();
        waitForTheFrame();
        QVERIFY2(repainted == shownOnScreen(), qPrintable(QStringLiteral("\"%1\" differs").arg(text)));
    }
}

// The desktop's font is set before the toolkit starts, as a desktop session has it.
int main(int argc, char** argv)
{
    const QString settings = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/gtk-3.0");
    QDir().mkpath(settings);
    QFile file(settings + QStringLiteral("/settings.ini"));
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(QStringLiteral("[Settings]\ngtk-font-name=DejaVu Sans %1\n").arg(desktopPoints()).toUtf8());
    file.close();
    QApplication application(argc, argv);
    StatusTextTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "status_text_test.moc"
