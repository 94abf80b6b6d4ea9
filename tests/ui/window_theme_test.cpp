// The window under a dark desktop theme, started with one (a platform theme with a dark
// palette): the window keeps its own light palette, so the black icons and the black colour
// indicators stand out as on a light desktop.
#include <QBackingStore>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>
#include <cmath>
#include <memory>

#include "ui/window/colour_indicator.h"
#include "ui/window/main_window.h"
#include "ui/window/status_text.h"
#include "ui/window/swatch_bar.h"

namespace {

const QColor kFace(0xef, 0xef, 0xef);
const QColor kBlack(0, 0, 0);
constexpr double kNonTextContrast = 3.0;  // what controls and their parts need against their background
constexpr double kTextContrast = 4.5;     // what text needs

double relativeLuminance(QColor colour)
{
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

double contrast(QColor a, QColor b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

class WindowThemeTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup() { window_.reset(); }

    void controlsKeepTheLightPalette();
    void blackIconsAndIndicatorsStandOutOnTheSurface();
    void tooltipsKeepTheLightPalette();

private:
    QImage surface() const;
    QRect onSurface(const QWidget* widget) const;

    std::unique_ptr<MainWindow> window_;
};

// The test proves something only where the desktop's palette is dark.
void WindowThemeTest::initTestCase()
{
    const QColor window = QApplication::palette().color(QPalette::Window);
    QVERIFY2(window.lightness() < 100, qPrintable(QStringLiteral("the desktop theme is not dark: ") + window.name()));
}

void WindowThemeTest::init()
{
    window_ = std::make_unique<MainWindow>();
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get(), 30000));
    // The window manager gives a new window the focus once it has taken it in, and a tip
    // hides as soon as its window becomes active: a busy machine may take seconds for that.
    QVERIFY(QTest::qWaitForWindowActive(window_.get(), 30000));
}

QImage WindowThemeTest::surface() const
{
    QCoreApplication::processEvents();
    QPaintDevice* device = window_->backingStore()->paintDevice();
    if (device->devType() != QInternal::Image)
        return QImage();
    return static_cast<const QImage*>(device)->convertToFormat(QImage::Format_RGB32);
}

QRect WindowThemeTest::onSurface(const QWidget* widget) const
{
    const qreal ratio = window_->devicePixelRatio();
    return QRect(widget->mapTo(window_.get(), QPoint(0, 0)) * ratio, widget->size() * ratio);
}

void WindowThemeTest::controlsKeepTheLightPalette()
{
    QList<QWidget*> controls = {window_.get(), window_->menuBar(), window_->statusBar(),
                                window_->findChild<StatusText*>(), window_->findChild<ColourIndicator*>()};
    for (QToolButton* button : window_->findChildren<QToolButton*>())
        controls.append(button);
    for (QMenu* menu : window_->menuBar()->findChildren<QMenu*>())
        controls.append(menu);
    for (QWidget* control : controls) {
        const QPalette palette = control->palette();
        const char* name = control->metaObject()->className();
        QVERIFY2(palette.color(QPalette::Window) == kFace, name);
        QVERIFY2(palette.color(QPalette::Button) == kFace, name);
        QVERIFY2(palette.color(QPalette::WindowText) == kBlack, name);
        QVERIFY2(palette.color(QPalette::ButtonText) == kBlack, name);
    }
}

// The Line icon is black on the toolbar; the indicators show black (colour 0) at start-up.
void WindowThemeTest::blackIconsAndIndicatorsStandOutOnTheSurface()
{
    const QImage shown = surface();
    QToolButton* line = nullptr;
    for (QToolButton* button : window_->findChildren<QToolButton*>()) {
        if (button->toolTip() == QStringLiteral("Draw Line"))
            line = button;
    }
    QVERIFY(line);
    const QRect button = onSurface(line);
    QVERIFY(shown.pixelColor(button.center() + QPoint(1, 0)) == kBlack || shown.pixelColor(button.center()) == kBlack);
    const QColor toolbarBackground = shown.pixelColor(button.topLeft() + QPoint(1, 1));
    QVERIFY2(contrast(kBlack, toolbarBackground) >= kNonTextContrast, qPrintable(toolbarBackground.name()));

    const QRect indicator = onSurface(window_->findChild<ColourIndicator*>(QStringLiteral("leftIndicator")));
    QCOMPARE(shown.pixelColor(indicator.center()), kBlack);
    const QRect bar = onSurface(window_->statusBar());
    const QColor barBackground = shown.pixelColor(bar.right() - 2, bar.center().y());
    QVERIFY2(contrast(kBlack, barBackground) >= kNonTextContrast, qPrintable(barBackground.name()));
}

// A swatch's tip, asked for as the toolkit asks when the pointer rests: dark text on a light
// background, as in the window.
void WindowThemeTest::tooltipsKeepTheLightPalette()
{
    auto* swatch = window_->findChild<SwatchBar*>();
    QVERIFY(swatch);
    const QPoint at = swatchRect(12).topLeft() + QPoint(8, 8);
    QHelpEvent ask(QEvent::ToolTip, at, swatch->mapToGlobal(at));
    QApplication::sendEvent(swatch, &ask);
    QWidget* tip = nullptr;
    QTRY_VERIFY([&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->inherits("QTipLabel") && widget->isVisible())
                tip = widget;
        }
        return tip != nullptr;
    }());
    QVERIFY(QTest::qWaitForWindowExposed(tip, 30000));

    const QImage shown = tip->grab().toImage();
    const QColor background = shown.pixelColor(shown.width() - 3, shown.height() / 2);
    QColor darkest = background;
    constexpr int kBorder = 3;  // the text lies inside the tip's frame
    for (int y = kBorder; y < shown.height() - kBorder; ++y) {
        for (int x = kBorder; x < shown.width() - kBorder; ++x) {
            if (relativeLuminance(shown.pixelColor(x, y)) < relativeLuminance(darkest))
                darkest = shown.pixelColor(x, y);
        }
    }
    QVERIFY2(relativeLuminance(background) > 0.6, qPrintable(QStringLiteral("background ") + background.name()));
    QVERIFY2(contrast(darkest, background) >= kTextContrast,
             qPrintable(QStringLiteral("text ") + darkest.name() + " on " + background.name()));
    QToolTip::hideText();
}

QTEST_MAIN(WindowThemeTest)
#include "window_theme_test.moc"
