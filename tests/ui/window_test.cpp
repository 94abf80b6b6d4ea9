// Drives the real main window through Qt's window system layer (offscreen platform) and reads
// back what a user would see: canvas pixels, status texts, menu marks and colour indicators.
#include <QAccessible>
#include <QAction>
#include <QActionGroup>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <memory>

#include "ui/window/canvas_widget.h"
#include "ui/window/colour_indicator.h"
#include "ui/window/icons.h"
#include "ui/window/main_window.h"
#include "ui/window/status_text.h"
#include "ui/window/swatch_bar.h"

namespace {

constexpr PaletteIndex kOrange = 20;  // blend (255, 127, 0)
constexpr PaletteIndex kBlue = 53;

QColor colourOf(Rgb rgb) { return QColor(rgb.r, rgb.g, rgb.b); }
QColor blendOf(PaletteIndex index) { return colourOf(blendRgbOf(index)); }
const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);

}  // namespace

class WindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensWithItsLayoutMenusAndStartMarks();
    void penDragOffTheCanvasPaintsOnlyInsideTheGrid();
    void penDragPastTheRightAndBottomEdgesChangesNoOtherByte();
    void releaseJustOutsideIsNoClick_data();
    void releaseJustOutsideIsNoClick();
    void dragFromTheBackgroundPaintsFromItsSecondMoveOnTheCanvas();
    void dragBegunOnAnyControlPaintsFromItsSecondMoveOnTheCanvas_data();
    void dragBegunOnAnyControlPaintsFromItsSecondMoveOnTheCanvas();
    void leavingTheCanvasIsReportedWhereThePointerLeft();
    void firstEntryOntoTheMenuBarLeavesTheStatusTextAlone();
    void clicksAndDoubleClicks();
    void aQuickClickOnAnotherSwatchSelectsIt_data();
    void aQuickClickOnAnotherSwatchSelectsIt();
    void aSwatchClickIsAPressAndAReleaseOnThatSwatch_data();
    void aSwatchClickIsAPressAndAReleaseOnThatSwatch();
    void aFillRefusedWhileAButtonIsHeldLeavesNoButtonHeld();
    void commandsPutTheCursorOutlineOnTheTopLeftCell();
    void aMoveHeldForItsFrameComesBeforeACommand();
    void menusToolbarAndShortcutsDriveTheEditor();
    void toolbarButtonsCarryTheirOwnIconAndCommand_data();
    void toolbarButtonsCarryTheirOwnIconAndCommand();
    void statusTipTextFollowsThePointerX();
    void statusTipShowsQuicklyAndHidesAfterASecond();
    void statusTipIsLeftAsItWasOverTheMenuBar_data();
    void statusTipIsLeftAsItWasOverTheMenuBar();
    void statusTipFollowsADragBegunOnTheMenuBar();
    void otherTipsKeepTheUsualDelay_data();
    void otherTipsKeepTheUsualDelay();
    void aSwatchTipGoesWhenThePointerLeavesTheSwatch();
    void messageBoxHasOneOkButtonAndNoIcons();
    void messageBoxShowsMarkupLiterally_data();
    void messageBoxShowsMarkupLiterally();
    void quitClosesTheWindow();
    void menuKeysOpenTheirMenu_data();
    void menuKeysOpenTheirMenu();
    void altAloneHighlightsTheFirstTitle();
    void arrowsAndReturnWorkInTheMenus_data();
    void arrowsAndReturnWorkInTheMenus();
    void everyControlHasANameAndARole();
    void swatchesPressLikeALeftClick();
    void screenEqualsAWholeRepaintAfterEveryStep();
    void pointerMovesRepaintOnlyTheCanvasAndTheStatusText();

private:
    CanvasWidget* canvas() const { return window_->findChild<CanvasWidget*>(); }
    QWidget* client() const { return window_->centralWidget(); }
    QAction* action(const QString& text) const;
    SwatchBar* swatchBar() const { return window_->findChild<SwatchBar*>(); }
    // A point of a swatch, in the bar.
    QPoint onSwatch(int index, QPoint at) const { return swatchRect(index).topLeft() + at; }
    void clickSwatch(int index, Qt::MouseButton button) const
    {
        QTest::mouseClick(swatchBar(), button, {}, swatchRect(index).center());
    }
    QImage swatchImage(int index) const { return swatchBar()->grab(swatchRect(index)).toImage(); }
    QAccessibleInterface* accessibleSwatch(int index) const;
    QToolButton* toolButton(const QString& tooltip) const;
    QToolButton* toolButtonInRow(int row) const;
    QString statusText() const { return window_->findChild<StatusText*>(QStringLiteral("statusText"))->text(); }
    QImage canvasOnScreen() const;
    QColor canvasPixel(int x, int y) const { return canvas()->grab().toImage().pixelColor(x, y); }
    QColor cellColour(int x, int y) const { return canvasPixel(16 * x + 8, 16 * y + 8); }
    QColor indicatorColour(const char* name) const;
    // A movement without a button is reported at its display frame.
    void moveOnCanvas(int x, int y) const
    {
        QTest::mouseMove(canvas(), QPoint(x, y));
        shown();
    }
    void clickCanvas(int x, int y, Qt::MouseButton button = Qt::LeftButton) const
    {
        QTest::mouseClick(canvas(), button, {}, QPoint(x, y));
    }
    void shortcut(Qt::Key key) const { QTest::keyClick(window_.get(), key, Qt::ControlModifier); }
    // A key to whatever has the keyboard: the open menu, the menu bar or the window.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) const
    {
        QTest::keyClick(static_cast<QWidget*>(nullptr), key, modifiers);
    }
    QMenu* openMenu() const { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }
    QImage menuTitleOnScreen(int index) const;
    // Through the window, where the toolkit pairs presses into double clicks.
    QPoint inWindow(const QWidget* widget, QPoint at) const { return widget->mapTo(window_.get(), at); }
    void clickWindow(QPoint at, Qt::MouseButton button) const;
    // Waits for the window to show what it has drawn: repaints wait for the display frame.
    void shown() const
    {
        QCoreApplication::processEvents();
        QVERIFY(QTest::qWaitFor([this] { return !window_->framePending(); }));
    }

    std::unique_ptr<MainWindow> window_;
};

void WindowTest::init()
{
    window_ = std::make_unique<MainWindow>();
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
}

void WindowTest::cleanup()
{
    QToolTip::hideText();
    window_.reset();
}

QAction* WindowTest::action(const QString& text) const
{
    for (QAction* item : window_->findChildren<QAction*>()) {
        if (item->text() == text)
            return item;
    }
    return nullptr;
}

QAccessibleInterface* WindowTest::accessibleSwatch(int index) const
{
    return QAccessible::queryAccessibleInterface(swatchBar())->child(index);
}

namespace {

// How many of the clicks a spy on the bar heard were on one swatch.
int clicksOn(const QSignalSpy& clicks, int index)
{
    return int(std::count_if(clicks.begin(), clicks.end(), [index](const QList<QVariant>& click) {
        return click.at(0).toInt() == index;
    }));
}

}  // namespace

QToolButton* WindowTest::toolButton(const QString& tooltip) const
{
    for (QToolButton* button : window_->findChildren<QToolButton*>()) {
        if (button->toolTip() == tooltip)
            return button;
    }
    return nullptr;
}

QToolButton* WindowTest::toolButtonInRow(int row) const
{
    QWidget* toolbar = window_->findChild<QWidget*>(QStringLiteral("toolbar"));
    QList<QToolButton*> buttons = toolbar->findChildren<QToolButton*>();
    std::sort(buttons.begin(), buttons.end(), [](const QToolButton* a, const QToolButton* b) { return a->y() < b->y(); });
    return buttons.value(row);
}

QColor WindowTest::indicatorColour(const char* name) const
{
    QWidget* indicator = window_->findChild<ColourIndicator*>(QString::fromLatin1(name));
    return indicator->grab().toImage().pixelColor(indicator->width() / 2, indicator->height() / 2);
}

void WindowTest::opensWithItsLayoutMenusAndStartMarks()
{
    QCOMPARE(window_->windowTitle(), QStringLiteral("Vantrel 0.9b"));
    QVERIFY(!window_->windowIcon().isNull());
    QCOMPARE(window_->minimumSize(), QSize(640, 480));
    QCOMPARE(window_->maximumSize(), QSize(640, 480));
    // Client coordinates start below the menu bar.
    QCOMPARE(client()->geometry().topLeft(), QPoint(0, window_->menuBar()->height()));
    QCOMPARE(canvas()->geometry(), QRect(30, 0, 512, 384));
    QCOMPARE(canvas()->focusPolicy(), Qt::NoFocus);

    QVERIFY(swatchBar());
    for (int k : {1, 36, 37, 72}) {
        const QRect inClient(swatchBar()->mapTo(client(), swatchRect(k - 1).topLeft()), swatchRect(k - 1).size());
        QCOMPARE(inClient, QRect(((k - 1) % 36) * 17, 385 + ((k - 1) / 36) * 17, 16, 16));
    }
    QVERIFY(client()->geometry().bottom() >= 385 + 17 + 15);

    // Six buttons in one column left of the canvas, in table order.
    const QStringList tips = {"Draw Line", "Draw Circle", "Pick Color", "Pen Tool", "Flood Fill", "Undo"};
    QWidget* toolbar = window_->findChild<QWidget*>(QStringLiteral("toolbar"));
    QVERIFY(toolbar->geometry().right() < canvas()->geometry().left());
    int lastY = -1;
    for (const QString& tip : tips) {
        QToolButton* button = toolButton(tip);
        QVERIFY2(button, qPrintable(tip));
        QCOMPARE(button->iconSize(), QSize(16, 16));
        QVERIFY(!button->icon().isNull());
        QVERIFY(!button->isCheckable());
        QVERIFY(button->mapTo(window_.get(), QPoint(0, 0)).x() == 0);
        QVERIFY(button->y() > lastY);
        lastY = button->y();
    }

    // Menus, items and separators ("-") in order.
    const QList<QStringList> menus = {
        {"File", "New\tCtrl+N", "Open\tCtrl+O", "Save\tCtrl+S", "-", "Quit\tCtrl+Q"},
        {"View", "ZX", "vtl", "-", "Grid"},
        {"Draw", "Undo\tCtrl+Z", "-", "Pen", "Pick Color", "Line", "Fill", "Circle"},
    };
    const QList<QAction*> titles = window_->menuBar()->actions();
    QCOMPARE(titles.size(), menus.size());
    for (int m = 0; m < menus.size(); ++m) {
        QStringList items = {titles[m]->text()};
        for (QAction* item : titles[m]->menu()->actions())
            items << (item->isSeparator() ? QStringLiteral("-") : item->text());
        QCOMPARE(items, menus[m]);
    }
    const QList<std::pair<QString, QKeySequence>> shortcuts = {
        {"New\tCtrl+N", QKeySequence("Ctrl+N")}, {"Open\tCtrl+O", QKeySequence("Ctrl+O")},
        {"Save\tCtrl+S", QKeySequence("Ctrl+S")}, {"Quit\tCtrl+Q", QKeySequence("Ctrl+Q")},
        {"Undo\tCtrl+Z", QKeySequence("Ctrl+Z")}};
    for (const auto& [text, keys] : shortcuts)
        QCOMPARE(action(text)->shortcut(), keys);
    QVERIFY(action("ZX")->actionGroup() && action("ZX")->actionGroup() == action("vtl")->actionGroup());
    QVERIFY(action("ZX")->actionGroup()->isExclusive());
    for (const QString text : {"Grid", "Pen", "Pick Color", "Line", "Fill", "Circle"})
        QVERIFY2(action(text)->isCheckable() && !action(text)->actionGroup(), qPrintable(text));

    // Start marks: Pen, the blend view, no grid.
    QVERIFY(action("Pen")->isChecked());
    QVERIFY(action("vtl")->isChecked());
    QVERIFY(!action("ZX")->isChecked());
    QVERIFY(!action("Grid")->isChecked());

    QStatusBar* bar = window_->statusBar();
    QVERIFY(!bar->isSizeGripEnabled());
    QVERIFY(bar->height() >= 30);
    QCOMPARE(bar->geometry().left(), 0);
    const QList<std::pair<QString, QRect>> parts = {{"leftIndicator", {0, 0, 16, 0}},
                                                    {"rightIndicator", {16, 0, 16, 0}},
                                                    {"statusText", {32, 0, 170, 0}}};
    for (const auto& [name, rect] : parts) {
        auto* part = bar->findChild<QFrame*>(name);
        QCOMPARE(part->parentWidget(), bar);
        QCOMPARE(part->x(), rect.x());
        QCOMPARE(part->width(), rect.width());
    }
    QCOMPARE(bar->findChild<QFrame*>("leftIndicator")->frameShadow(), QFrame::Raised);
    QCOMPARE(bar->findChild<QFrame*>("statusText")->frameShadow(), QFrame::Sunken);

    // A black picture with the cursor outline on cell (0, 0); swatch 0 in both indicators.
    QCOMPARE(canvasPixel(0, 0), kWhite);
    QCOMPARE(canvasPixel(15, 15), kWhite);
    QCOMPARE(canvasPixel(8, 8), kBlack);
    QCOMPARE(canvasPixel(16, 0), kBlack);
    QCOMPARE(indicatorColour("leftIndicator"), blendOf(0));
    QCOMPARE(indicatorColour("rightIndicator"), blendOf(0));
    QCOMPARE(swatchImage(kOrange).pixelColor(8, 8), blendOf(kOrange));
}

void WindowTest::penDragOffTheCanvasPaintsOnlyInsideTheGrid()
{
    clickSwatch(kOrange, Qt::LeftButton);
    QCOMPARE(indicatorColour("leftIndicator"), blendOf(kOrange));

    moveOnCanvas(100, 100);
    moveOnCanvas(101, 100);
    QTest::mousePress(canvas(), Qt::LeftButton, {}, QPoint(100, 100));
    // The 15 pixels left of and above the canvas still belong to column 0 and row 0.
    moveOnCanvas(-10, 40);   // over the toolbar column: cell (0, 2)
    moveOnCanvas(-20, 72);   // cell (-1, 4): off the grid
    QCOMPARE(statusText(), QStringLiteral("-1:4"));
    moveOnCanvas(40, -15);   // over the menu bar: cell (2, 0)
    moveOnCanvas(72, -17);   // cell (4, -1)
    moveOnCanvas(600, 200);  // right of the canvas: cell (37, 12)
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, QPoint(600, 200));

    QCOMPARE(cellColour(0, 2), blendOf(kOrange));
    QCOMPARE(cellColour(2, 0), blendOf(kOrange));
    QCOMPARE(cellColour(0, 4), kBlack);
    QCOMPARE(cellColour(4, 0), kBlack);
    QCOMPARE(cellColour(31, 12), kBlack);
    // Pressed on (6, 6) but released outside the canvas: no click, so nothing there.
    QCOMPARE(cellColour(6, 6), kBlack);
}

// Column 32 and row 24 lie just past the canvas: a drag there paints nothing, neither the
// next row's first cell nor any byte after the cells.
void WindowTest::penDragPastTheRightAndBottomEdgesChangesNoOtherByte()
{
    clickSwatch(kOrange, Qt::LeftButton);
    moveOnCanvas(500, 87);
    moveOnCanvas(500, 88);
    QTest::mousePress(canvas(), Qt::LeftButton, {}, QPoint(500, 88));
    for (const QPoint pos : {QPoint(505, 88), QPoint(520, 88), QPoint(527, 390), QPoint(300, 390), QPoint(8, 399)})
        moveOnCanvas(pos.x(), pos.y());
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, QPoint(8, 399));

    // Only cell (31, 5), number 191, holds orange; the bitmap is the chequer it was.
    const Picture& picture = window_->picture();
    for (int n = 0; n < kCells; ++n) {
        QVERIFY2(picture.cells[n] == (n == 191 ? kOrange : 0), qPrintable(QString::number(n)));
        QVERIFY2(attributeByte(picture, n) == (n == 191 ? 0x56 : 0), qPrintable(QString::number(n)));
    }
    for (int offset = 0; offset < kBitmapBytes; ++offset)
        QVERIFY2(picture.screen[offset] == (offset / 256 % 2 ? 0xAA : 0x55), qPrintable(QString::number(offset)));
}

void WindowTest::releaseJustOutsideIsNoClick_data()
{
    // Where the button comes up, relative to the target's top-left corner. A cell there would
    // truncate to column or row 0.
    QTest::addColumn<QPoint>("release");
    QTest::newRow("x -1") << QPoint(-1, 8);
    QTest::newRow("x -15") << QPoint(-15, 8);
    QTest::newRow("y -1") << QPoint(8, -1);
    QTest::newRow("y -15") << QPoint(8, -15);
}

// Pressed on the target, released just off it: a swatch selects nothing, a fill paints
// nothing and a line's second end is not set.
void WindowTest::releaseJustOutsideIsNoClick()
{
    QFETCH(QPoint, release);
    QTest::mousePress(swatchBar(), Qt::LeftButton, {}, onSwatch(kOrange, QPoint(8, 8)));
    QTest::mouseRelease(swatchBar(), Qt::LeftButton, {}, onSwatch(kOrange, release));
    QCOMPARE(indicatorColour("leftIndicator"), blendOf(0));
    clickSwatch(kOrange, Qt::LeftButton);

    action("Fill")->trigger();
    QTest::mousePress(canvas(), Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, release);
    QCOMPARE(cellColour(0, 0), kBlack);
    QCOMPARE(cellColour(6, 6), kBlack);

    action("Line")->trigger();
    clickCanvas(100, 100);  // anchor on cell (6, 6)
    QTest::mousePress(canvas(), Qt::LeftButton, {}, QPoint(200, 100));
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, release);
    // Still anchored: the rubber band follows the pointer, and no line stayed at (0, 0). The
    // first move back onto the canvas is its entering.
    moveOnCanvas(100, 199);
    moveOnCanvas(100, 200);
    QCOMPARE(cellColour(6, 9), blendOf(kOrange));
    QCOMPARE(cellColour(0, 0), kBlack);
    QCOMPARE(cellColour(3, 3), kBlack);
}

void WindowTest::dragFromTheBackgroundPaintsFromItsSecondMoveOnTheCanvas()
{
    clickSwatch(kOrange, Qt::LeftButton);
    // Right of the canvas, the window's own background.
    QTest::mousePress(client(), Qt::LeftButton, {}, QPoint(600, 100));
    moveOnCanvas(100, 100);  // entering: cell (6, 6) stays
    moveOnCanvas(120, 100);  // cell (7, 6) is painted
    moveOnCanvas(136, 100);  // cell (8, 6)
    moveOnCanvas(560, 100);  // leaving
    QTest::mouseRelease(client(), Qt::LeftButton, {}, QPoint(600, 100));

    QCOMPARE(cellColour(6, 6), kBlack);
    QCOMPARE(cellColour(7, 6), blendOf(kOrange));
    QCOMPARE(cellColour(8, 6), blendOf(kOrange));

    // The next drag from outside enters afresh.
    QTest::mousePress(client(), Qt::LeftButton, {}, QPoint(600, 300));
    moveOnCanvas(100, 300);
    QTest::mouseRelease(client(), Qt::LeftButton, {}, QPoint(600, 300));
    QCOMPARE(cellColour(6, 18), kBlack);
}

void WindowTest::dragBegunOnAnyControlPaintsFromItsSecondMoveOnTheCanvas_data()
{
    // The control the button goes down on, by object name or kind, and where on it.
    QTest::addColumn<QString>("control");
    QTest::addColumn<QPoint>("at");
    QTest::newRow("status text") << "statusText" << QPoint(20, 10);
    QTest::newRow("left indicator") << "leftIndicator" << QPoint(8, 10);
    QTest::newRow("right indicator") << "rightIndicator" << QPoint(8, 10);
    QTest::newRow("empty status bar") << "statusBar" << QPoint(400, 10);
    QTest::newRow("empty menu bar") << "menuBar" << QPoint(400, 8);
    QTest::newRow("background") << "client" << QPoint(600, 100);
    QTest::newRow("swatch") << "swatch" << QPoint(8, 8);
    QTest::newRow("toolbar button") << "toolButton" << QPoint(8, 8);
}

// Whatever control holds the pointer, a held drag that crosses the canvas paints from its
// second movement there on.
void WindowTest::dragBegunOnAnyControlPaintsFromItsSecondMoveOnTheCanvas()
{
    QFETCH(QString, control);
    QFETCH(QPoint, at);
    clickSwatch(kOrange, Qt::LeftButton);
    QWidget* widget = control == "statusBar" ? window_->statusBar()
                      : control == "menuBar" ? window_->menuBar()
                      : control == "client"  ? client()
                      : control == "swatch"  ? static_cast<QWidget*>(swatchBar())
                      : control == "toolButton" ? static_cast<QWidget*>(toolButton("Flood Fill"))
                                                : window_->findChild<QWidget*>(control);
    QVERIFY(widget);
    QTest::mousePress(widget, Qt::LeftButton, {}, control == "swatch" ? onSwatch(5, at) : at);
    // Left of the canvas, then across it in 30-pixel steps: x 10 enters on cell (0, 6).
    for (int x = -20; x <= 490; x += 30)
        moveOnCanvas(x, 100);
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, QPoint(490, 100));

    // Moves at x 40, 70, 220, 460 and 490 paint cells 2, 4, 13, 28 and 30; none lands on 1, 3, 16.
    for (int x : {2, 4, 13, 28, 30})
        QVERIFY2(cellColour(x, 6) == blendOf(kOrange), qPrintable(QStringLiteral("cell %1").arg(x)));
    for (int x : {0, 1, 3, 16})
        QVERIFY2(cellColour(x, 6) == kBlack, qPrintable(QStringLiteral("cell %1").arg(x)));
    QCOMPARE(statusText(), QStringLiteral("30:6(20)"));
    // The tool and the colours are as they were: the press chose nothing.
    QVERIFY(action("Pen")->isChecked());
    QCOMPARE(indicatorColour("leftIndicator"), blendOf(kOrange));
}

// A leave carries no position; it is reported where the canvas last saw the pointer, so
// after a pen click's "x:y" the status names the cell's colour again.
void WindowTest::leavingTheCanvasIsReportedWhereThePointerLeft()
{
    clickSwatch(kOrange, Qt::LeftButton);
    clickCanvas(40, 40);
    QCOMPARE(statusText(), QStringLiteral("2:2"));
    QTest::mouseMove(client(), QPoint(600, 100));
    QCOMPARE(statusText(), QStringLiteral("2:2(20)"));

    // Up onto the menu bar from the canvas's top row.
    moveOnCanvas(100, 4);
    moveOnCanvas(120, 2);
    clickCanvas(120, 2);
    QCOMPARE(statusText(), QStringLiteral("7:0"));
    QTest::mouseMove(window_->menuBar(), QPoint(150, 8));
    QCOMPARE(statusText(), QStringLiteral("7:0(20)"));
}

// On an X server the toolkit may send the canvas an enter and at once a leave when the pointer
// first comes into the window over the menu bar; the pointer never touched the canvas, so the
// status text stays empty. The offscreen platform sends neither, so the pair is sent here as
// the toolkit sends it.
void WindowTest::firstEntryOntoTheMenuBarLeavesTheStatusTextAlone()
{
    QTest::mouseMove(window_->menuBar(), QPoint(300, 8));
    QTest::mouseMove(window_->menuBar(), QPoint(310, 9));
    QCOMPARE(statusText(), QString());

    QEnterEvent enter(QPointF(270, 10), QPointF(300, 30), canvas()->mapToGlobal(QPointF(270, 10)));
    QApplication::sendEvent(canvas(), &enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(canvas(), &leave);
    QCOMPARE(statusText(), QString());
}

void WindowTest::clicksAndDoubleClicks()
{
    clickSwatch(kOrange, Qt::LeftButton);
    clickSwatch(kBlue, Qt::RightButton);
    QCOMPARE(indicatorColour("leftIndicator"), blendOf(kOrange));
    QCOMPARE(indicatorColour("rightIndicator"), blendOf(kBlue));

    clickCanvas(40, 40);
    QCOMPARE(cellColour(2, 2), blendOf(kOrange));
    QCOMPARE(statusText(), QStringLiteral("2:2"));
    clickCanvas(56, 40, Qt::RightButton);
    QCOMPARE(cellColour(3, 2), blendOf(kBlue));

    // A double click on a swatch selects once; the release after the second press is no click.
    QSignalSpy swatchClicks(swatchBar(), &SwatchBar::clicked);
    QTest::mouseDClick(swatchBar(), Qt::LeftButton, {}, swatchRect(5).center());
    QCOMPARE(clicksOn(swatchClicks, 5), 1);
    QCOMPARE(indicatorColour("leftIndicator"), blendOf(5));

    // On the canvas both presses of a double click make clicks: with Line they draw a line
    // from the cell to itself.
    action("Line")->trigger();
    QTest::mouseDClick(canvas(), Qt::LeftButton, {}, QPoint(200, 200));
    QCOMPARE(cellColour(12, 12), blendOf(5));

    // Pick Color: left and right clicks take a cell's colour into one side only.
    action("Pick Color")->trigger();
    clickCanvas(56, 40, Qt::RightButton);
    clickCanvas(40, 40);
    QCOMPARE(indicatorColour("leftIndicator"), blendOf(kOrange));
    QCOMPARE(indicatorColour("rightIndicator"), blendOf(kBlue));
    clickCanvas(200, 200, Qt::RightButton);
    QCOMPARE(indicatorColour("leftIndicator"), blendOf(kOrange));
    QCOMPARE(indicatorColour("rightIndicator"), blendOf(5));
}

void WindowTest::clickWindow(QPoint at, Qt::MouseButton button) const
{
    QTest::mouseMove(window_->windowHandle(), at);
    QTest::mouseClick(window_->windowHandle(), button, {}, at);
}

// The toolkit makes a double click of any second press close to the first in time and place,
// whichever control had the first.
void WindowTest::aQuickClickOnAnotherSwatchSelectsIt_data()
{
    QTest::addColumn<QString>("first");  // "canvas", "client" or a swatch number
    QTest::addColumn<QPoint>("firstAt");
    QTest::addColumn<int>("second");
    QTest::addColumn<QPoint>("secondAt");
    QTest::addColumn<bool>("right");
    QTest::addColumn<int>("clicks");  // what the second swatch reports in all
    QTest::newRow("swatch 12, then 13 two pixels right") << "12" << QPoint(15, 8) << 13 << QPoint(1, 8) << false << 1;
    QTest::newRow("right, swatch 41, then 40 two pixels left") << "41" << QPoint(0, 5) << 40 << QPoint(14, 5) << true << 1;
    QTest::newRow("the canvas's bottom row, then swatch 2 below it")
        << "canvas" << QPoint(10, 383) << 2 << QPoint(6, 0) << false << 1;
    QTest::newRow("the gap left of swatch 13, then 13")
        << "client" << QPoint(220, 392) << 13 << QPoint(0, 8) << false << 1;
    QTest::newRow("swatch 12 twice: a double click, one click") << "12" << QPoint(8, 8) << 12 << QPoint(9, 8) << false << 1;
}

void WindowTest::aQuickClickOnAnotherSwatchSelectsIt()
{
    QFETCH(QString, first);
    QFETCH(QPoint, firstAt);
    QFETCH(int, second);
    QFETCH(QPoint, secondAt);
    QFETCH(bool, right);
    QFETCH(int, clicks);
    const Qt::MouseButton button = right ? Qt::RightButton : Qt::LeftButton;
    const QPoint firstPoint = first == "canvas"   ? inWindow(canvas(), firstAt)
                              : first == "client" ? inWindow(client(), firstAt)
                                                  : inWindow(swatchBar(), onSwatch(first.toInt(), firstAt));
    QSignalSpy swatchClicks(swatchBar(), &SwatchBar::clicked);

    // Well apart in time from any earlier press, then a second press soon after the first.
    QTest::mouseMove(window_->windowHandle(), firstPoint, QTest::mouseDoubleClickInterval);
    clickWindow(firstPoint, button);
    QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval - 50;
    clickWindow(inWindow(swatchBar(), onSwatch(second, secondAt)), button);

    QCOMPARE(clicksOn(swatchClicks, second), clicks);
    QCOMPARE(indicatorColour(right ? "rightIndicator" : "leftIndicator"), blendOf(PaletteIndex(second)));
}

void WindowTest::aSwatchClickIsAPressAndAReleaseOnThatSwatch_data()
{
    // Client coordinates. Swatch 12 spans x 204 to 219 and y 385 to 400, swatch 13 begins at
    // x 221 and swatch 48 at y 402; the bar ends with swatch 35 at x 610 and 71 at y 417.
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<bool>("right");
    QTest::addColumn<QString>("reading");  // of the button's colour part afterwards
    QTest::newRow("on swatch 13") << QPoint(228, 392) << QPoint(228, 392) << false << "Left:13";
    QTest::newRow("right, on swatch 13") << QPoint(228, 392) << QPoint(228, 392) << true << "Right:13";
    QTest::newRow("from swatch 12 onto 13") << QPoint(212, 392) << QPoint(228, 392) << false << "Left:0";
    QTest::newRow("right, from swatch 13 onto 12") << QPoint(228, 392) << QPoint(212, 392) << true << "Right:0";
    QTest::newRow("from swatch 12's right edge into the gap") << QPoint(219, 392) << QPoint(220, 392) << false << "Left:0";
    QTest::newRow("from the gap onto swatch 13's left edge") << QPoint(220, 392) << QPoint(221, 392) << false << "Left:0";
    QTest::newRow("in the gap between 12 and 13") << QPoint(220, 392) << QPoint(220, 392) << false << "Left:0";
    QTest::newRow("in the gap between the rows") << QPoint(212, 401) << QPoint(212, 401) << false << "Left:0";
    QTest::newRow("from the gap between the rows onto 48") << QPoint(212, 401) << QPoint(212, 402) << false << "Left:0";
    QTest::newRow("from swatch 48's top edge into the gap") << QPoint(212, 402) << QPoint(212, 401) << false << "Left:0";
    QTest::newRow("swatch 1's top-left corner") << QPoint(17, 385) << QPoint(17, 385) << false << "Left:1";
    QTest::newRow("swatch 35 on the bar's right edge") << QPoint(610, 392) << QPoint(610, 392) << false << "Left:35";
    QTest::newRow("just right of the bar") << QPoint(611, 392) << QPoint(611, 392) << false << "Left:0";
    QTest::newRow("swatch 71's bottom-right corner") << QPoint(610, 417) << QPoint(610, 417) << true << "Right:71";
    QTest::newRow("from swatch 71 to just below the bar") << QPoint(610, 417) << QPoint(610, 418) << true << "Right:0";
    QTest::newRow("swatch 36 on the bar's left edge") << QPoint(0, 410) << QPoint(0, 410) << false << "Left:36";
}

// Pressed and released through the window, where the toolkit gives the release to the control
// the press went down on.
void WindowTest::aSwatchClickIsAPressAndAReleaseOnThatSwatch()
{
    QFETCH(QPoint, press);
    QFETCH(QPoint, release);
    QFETCH(bool, right);
    QFETCH(QString, reading);
    const Qt::MouseButton button = right ? Qt::RightButton : Qt::LeftButton;
    QWindow* handle = window_->windowHandle();
    // Well apart in time from any earlier press, so that none pairs with it.
    QTest::mouseMove(handle, inWindow(client(), press), QTest::mouseDoubleClickInterval);
    QTest::mousePress(handle, button, {}, inWindow(client(), press));
    QTest::mouseMove(handle, inWindow(client(), release));
    QTest::mouseRelease(handle, button, {}, inWindow(client(), release));
    const auto* part = window_->findChild<ColourIndicator*>(QLatin1String(right ? "rightIndicator" : "leftIndicator"));
    QCOMPARE(part->reading(), reading);
}

// The message box takes the pointer while it is open: the button still held when it opened is
// released over the box, and the canvas never sees that release.
void WindowTest::aFillRefusedWhileAButtonIsHeldLeavesNoButtonHeld()
{
    QWindow* handle = window_->windowHandle();
    action("Fill")->trigger();
    const QPoint cell = inWindow(canvas(), QPoint(100, 100));  // black onto black: refused
    QTest::mouseMove(handle, cell);
    QTest::mousePress(handle, Qt::RightButton, {}, cell);
    QTest::mousePress(handle, Qt::LeftButton, Qt::KeyboardModifiers(), cell);
    int boxes = 0;
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        ++boxes;
        QTest::mouseRelease(box->windowHandle(), Qt::RightButton, {}, QPoint(box->width() / 2, 4));
        QTest::keyClick(box, Qt::Key_Return);
    });
    QTest::mouseRelease(handle, Qt::LeftButton, {}, cell);
    QTRY_COMPARE(boxes, 1);
    QTRY_VERIFY(!QApplication::activeModalWidget());

    // A drag with the Pen, begun right of the canvas, paints from its second move on the canvas.
    action("Pen")->trigger();
    clickWindow(inWindow(swatchBar(), onSwatch(14, QPoint(8, 8))), Qt::LeftButton);
    const QPoint background = inWindow(canvas(), QPoint(560, 200));
    QTest::mouseMove(handle, background);
    QTest::mousePress(handle, Qt::LeftButton, {}, background);
    for (int x : {500, 480, 460, 440})
        QTest::mouseMove(handle, inWindow(canvas(), QPoint(x, 200)));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, inWindow(canvas(), QPoint(440, 200)));
    QCOMPARE(cellColour(31, 12), kBlack);  // entering
    QCOMPARE(cellColour(30, 12), blendOf(14));
    QCOMPARE(cellColour(28, 12), blendOf(14));
}

void WindowTest::commandsPutTheCursorOutlineOnTheTopLeftCell()
{
    clickSwatch(kOrange, Qt::LeftButton);
    action("Line")->trigger();
    clickCanvas(40, 40);
    clickCanvas(120, 40);  // line over cells (2..7, 2)
    moveOnCanvas(168, 168);
    QCOMPARE(canvasPixel(160, 160), kWhite);  // outline on cell (10, 10)

    // Undo from the toolbar redraws with the outline on (0, 0).
    QTest::mouseClick(toolButton("Undo"), Qt::LeftButton);
    QCOMPARE(cellColour(4, 2), kBlack);
    QCOMPARE(canvasPixel(0, 0), kWhite);
    QCOMPARE(canvasPixel(160, 160), kBlack);
    // Back on the canvas the entering move redraws nothing; the next one moves the outline.
    moveOnCanvas(167, 168);
    QCOMPARE(canvasPixel(160, 160), kBlack);
    moveOnCanvas(168, 168);
    QCOMPARE(canvasPixel(160, 160), kWhite);
    // Nothing left to undo: Ctrl+Z redraws nothing, so the outline stays.
    shortcut(Qt::Key_Z);
    QCOMPARE(canvasPixel(160, 160), kWhite);
    QCOMPARE(canvasPixel(0, 0), kBlack);

    // A redrawing shortcut (New fills with the left colour) and a menu item (Grid).
    shortcut(Qt::Key_N);
    QCOMPARE(cellColour(10, 10), blendOf(kOrange));
    QCOMPARE(canvasPixel(15, 8), kWhite);
    QCOMPARE(canvasPixel(175, 168), blendOf(kOrange));
    moveOnCanvas(169, 168);
    action("Grid")->trigger();
    QCOMPARE(canvasPixel(15, 8), kWhite);
    QCOMPARE(canvasPixel(175, 168), blendOf(kOrange));
    QCOMPARE(canvasPixel(16, 200), QColor(127, 127, 127));
}

// Moves without a button are reported at most once per display frame; one still held when
// the user gives a command is reported before the command's redraw, not after it.
void WindowTest::aMoveHeldForItsFrameComesBeforeACommand()
{
    QTest::mouseMove(canvas(), QPoint(100, 100));
    QTest::mouseMove(canvas(), QPoint(200, 100));  // cell (12, 6), within the same frame
    action("ZX")->trigger();
    shown();
    QCOMPARE(canvasPixel(0, 0), kWhite);  // the command's outline on (0, 0)
    QCOMPARE(canvasPixel(192, 96), kBlack);
}

void WindowTest::menusToolbarAndShortcutsDriveTheEditor()
{
    // Tool marks follow the toolbar and the menu; choosing a tool never keeps a button down.
    QTest::mouseClick(toolButton("Draw Circle"), Qt::LeftButton);
    QVERIFY(action("Circle")->isChecked());
    QVERIFY(!action("Pen")->isChecked());
    QVERIFY(!toolButton("Draw Circle")->isDown());
    action("Circle")->trigger();  // the active tool again: still checked
    QVERIFY(action("Circle")->isChecked());
    action("Fill")->trigger();
    const QStringList tools = {"Pen", "Pick Color", "Line", "Fill", "Circle"};
    for (const QString& tool : tools)
        QCOMPARE(action(tool)->isChecked(), tool == QStringLiteral("Fill"));
    clickSwatch(kOrange, Qt::LeftButton);
    clickCanvas(300, 300);
    QCOMPARE(cellColour(20, 20), blendOf(kOrange));  // the whole black picture is filled

    // The Spectrum view: canvas and swatches show the chequer, paper at a cell's top-left.
    action("ZX")->trigger();
    QVERIFY(action("ZX")->isChecked());
    QVERIFY(!action("vtl")->isChecked());
    QCOMPARE(canvasPixel(16 * 20, 16 * 20 + 4), QColor(255, 0, 0));
    QCOMPARE(canvasPixel(16 * 20 + 2, 16 * 20 + 4), QColor(255, 255, 0));
    const QImage orange = swatchImage(kOrange);
    QCOMPARE(orange.pixelColor(0, 0), QColor(255, 0, 0));
    QCOMPARE(orange.pixelColor(2, 0), QColor(255, 255, 0));
    QCOMPARE(indicatorColour("leftIndicator"), QColor(255, 0, 0));  // the board's centre square is paper
    action("vtl")->trigger();
    QVERIFY(action("vtl")->isChecked() && !action("ZX")->isChecked());
    QCOMPARE(swatchImage(kOrange).pixelColor(0, 0), blendOf(kOrange));

    action("Grid")->trigger();
    QVERIFY(action("Grid")->isChecked());
    action("Grid")->trigger();
    QVERIFY(!action("Grid")->isChecked());
    QCOMPARE(canvasPixel(16, 200), blendOf(kOrange));
}

void WindowTest::toolbarButtonsCarryTheirOwnIconAndCommand_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("tooltip");
    QTest::addColumn<QImage>("icon");
    QTest::addColumn<QString>("before");  // the tool chosen before the click
    QTest::addColumn<QString>("checked");  // the tool item checked after it; none for Undo
    const auto image = [](XpmData xpm) { return QPixmap(xpm).toImage().convertToFormat(QImage::Format_ARGB32); };
    QTest::newRow("Line") << 0 << "Draw Line" << image(kLineIcon) << "Pen" << "Line";
    QTest::newRow("Circle") << 1 << "Draw Circle" << image(kCircleIcon) << "Pen" << "Circle";
    QTest::newRow("Pick Color") << 2 << "Pick Color" << image(kPickIcon) << "Pen" << "Pick Color";
    QTest::newRow("Pen") << 3 << "Pen Tool" << image(kPenIcon) << "Line" << "Pen";
    QTest::newRow("Fill") << 4 << "Flood Fill" << image(kFillIcon) << "Pen" << "Fill";
    QTest::newRow("Undo") << 5 << "Undo" << image(kUndoIcon) << "Line" << "";
}

void WindowTest::toolbarButtonsCarryTheirOwnIconAndCommand()
{
    QFETCH(int, row);
    QFETCH(QString, tooltip);
    QFETCH(QImage, icon);
    QFETCH(QString, before);
    QFETCH(QString, checked);
    QToolButton* button = toolButtonInRow(row);
    QVERIFY(button);
    QCOMPARE(button->toolTip(), tooltip);
    QCOMPARE(button->icon().pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32), icon);

    action(before)->trigger();
    const bool undo = checked.isEmpty();
    if (undo) {
        // A one-cell line for Undo to take back.
        clickSwatch(kOrange, Qt::LeftButton);
        clickCanvas(40, 40);
        clickCanvas(40, 40);
        QCOMPARE(cellColour(2, 2), blendOf(kOrange));
    }
    QTest::mouseClick(button, Qt::LeftButton);
    const QString tool = undo ? before : checked;
    for (const QString item : {"Pen", "Pick Color", "Line", "Fill", "Circle"})
        QVERIFY2(action(item)->isChecked() == (item == tool), qPrintable(item));
    if (undo)
        QCOMPARE(cellColour(2, 2), kBlack);
}

void WindowTest::statusTipTextFollowsThePointerX()
{
    clickSwatch(3, Qt::LeftButton);
    clickSwatch(5, Qt::RightButton);
    QStatusBar* bar = window_->statusBar();
    const int y = bar->height() / 2;
    // Pointer x in client coordinates (the status bar starts at x 0) and the tip text after it.
    const QList<std::pair<int, QString>> moves = {
        {8, "Left:3"}, {16, "Left:3"}, {1, "Left:3"}, {17, "Right:5"}, {0, "Right:5"}, {31, "Right:5"},
        {32, "Right:5"}, {33, ""}, {16, ""}, {15, "Left:3"}, {150, ""},
    };
    for (const auto& [x, text] : moves) {
        QTest::mouseMove(bar, QPoint(x, y));
        QVERIFY2(bar->toolTip() == text, qPrintable(QStringLiteral("x %1: %2").arg(x).arg(bar->toolTip())));
    }
    // Over the controls of the client area too, e.g. the toolbar column.
    QTest::mouseMove(toolButton("Undo"), QPoint(20, 5));
    QCOMPARE(bar->toolTip(), QStringLiteral("Right:5"));
}

void WindowTest::statusTipShowsQuicklyAndHidesAfterASecond()
{
    clickSwatch(3, Qt::LeftButton);
    clickSwatch(5, Qt::RightButton);
    QStatusBar* bar = window_->statusBar();
    const int y = bar->height() / 2;

    // Over part 2: no tip.
    QTest::mouseMove(bar, QPoint(100, y));
    QTest::qWait(100);
    QVERIFY(!QToolTip::isVisible());

    QTest::mouseMove(bar, QPoint(20, y));
    // The platform's usual delay is 700 ms; this tip comes up after 10.
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 300);
    QCOMPARE(QToolTip::text(), QStringLiteral("Right:5"));
    QElapsedTimer shown;
    shown.start();
    QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), 4000);
    // Qt's coarse timers may fire up to 5% early; the upper bound leaves a busy machine a
    // good half second and still tells a second from three.
    const qint64 hiddenAfter = shown.elapsed();
    QVERIFY2(hiddenAfter >= 900 && hiddenAfter < 2500, qPrintable(QString::number(hiddenAfter)));

    QTest::mouseMove(bar, QPoint(8, y));
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 300);
    QCOMPARE(QToolTip::text(), QStringLiteral("Left:3"));
}

void WindowTest::statusTipIsLeftAsItWasOverTheMenuBar_data()
{
    QTest::addColumn<bool>("dragging");  // with a button held since a press on the canvas
    QTest::newRow("hovering") << false;
    QTest::newRow("dragging from the canvas") << true;
}

void WindowTest::statusTipIsLeftAsItWasOverTheMenuBar()
{
    QFETCH(bool, dragging);
    clickSwatch(3, Qt::LeftButton);
    clickSwatch(5, Qt::RightButton);
    QStatusBar* bar = window_->statusBar();
    QTest::mouseMove(bar, QPoint(20, bar->height() / 2));
    QCOMPARE(bar->toolTip(), QStringLiteral("Right:5"));

    // Over the menu bar at x 8, where the client area would give "Left:3".
    const int menuY = window_->menuBar()->height() / 2;
    const QPoint onCanvas(8 - canvas()->x(), menuY - window_->menuBar()->height());
    if (dragging) {
        QTest::mousePress(canvas(), Qt::LeftButton, {}, QPoint(0, 100));  // client x 30: still "Right:5"
        QTest::mouseMove(canvas(), onCanvas);
    } else {
        QTest::mouseMove(window_->menuBar(), QPoint(8, menuY));
    }
    QCOMPARE(bar->toolTip(), QStringLiteral("Right:5"));
    if (dragging)
        QTest::mouseRelease(canvas(), Qt::LeftButton, {}, onCanvas);
}

// The menu bar holds the pointer during a drag begun on its empty part; over the client
// area the tip still follows the pointer.
void WindowTest::statusTipFollowsADragBegunOnTheMenuBar()
{
    clickSwatch(3, Qt::LeftButton);
    clickSwatch(5, Qt::RightButton);
    QStatusBar* bar = window_->statusBar();
    QTest::mousePress(window_->menuBar(), Qt::LeftButton, {}, QPoint(400, window_->menuBar()->height() / 2));
    QTest::mouseMove(bar, QPoint(20, bar->height() / 2));
    QCOMPARE(bar->toolTip(), QStringLiteral("Right:5"));
    QTest::mouseMove(bar, QPoint(8, bar->height() / 2));
    QCOMPARE(bar->toolTip(), QStringLiteral("Left:3"));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(8, bar->height() / 2));
}

void WindowTest::otherTipsKeepTheUsualDelay_data()
{
    QTest::addColumn<QString>("tip");  // of the control rested on
    QTest::newRow("swatch") << "color 20";
    QTest::newRow("toolbar button") << "Flood Fill";
}

// The status bar's quick tip is its own: resting on a swatch or a toolbar button shows the
// tip only after the platform's usual delay (700 ms).
void WindowTest::otherTipsKeepTheUsualDelay()
{
    QFETCH(QString, tip);
    QWidget* widget = nullptr;
    QPoint at(8, 8);
    if (tip.startsWith(QStringLiteral("color "))) {
        widget = swatchBar();
        at = onSwatch(tip.mid(6).toInt(), at);
    } else {
        for (QWidget* control : window_->findChildren<QWidget*>()) {
            if (control->toolTip() == tip)
                widget = control;
        }
    }
    QVERIFY(widget);
    QTest::mouseMove(widget, at);
    QTest::qWait(300);
    QVERIFY(!QToolTip::isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 3000);
    QCOMPARE(QToolTip::text(), tip);
}

// Each swatch has a tip of its own: it goes in the gap beside it and the next swatch's comes.
void WindowTest::aSwatchTipGoesWhenThePointerLeavesTheSwatch()
{
    QWindow* handle = window_->windowHandle();
    // Client coordinates: swatch 20 spans x 340 to 355, the gap is x 356, swatch 21 follows.
    QTest::mouseMove(handle, inWindow(client(), QPoint(348, 392)));
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 10000);
    QCOMPARE(QToolTip::text(), QStringLiteral("color 20"));
    QTest::mouseMove(handle, inWindow(client(), QPoint(356, 392)));
    QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), 10000);
    QTest::mouseMove(handle, inWindow(client(), QPoint(357, 392)));
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 10000);
    QCOMPARE(QToolTip::text(), QStringLiteral("color 21"));
}

void WindowTest::messageBoxHasOneOkButtonAndNoIcons()
{
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::Information;
    int buttons = 0;
    bool buttonIcon = true;
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = box->buttons().size();
        buttonIcon = !box->button(QMessageBox::Ok)->icon().isNull();
        box->button(QMessageBox::Ok)->click();
    });
    action("Fill")->trigger();
    clickCanvas(100, 100);  // black onto black
    QCOMPARE(title, QStringLiteral("Fill"));
    QCOMPARE(text, QStringLiteral("try another color"));
    QCOMPARE(icon, QMessageBox::NoIcon);
    QCOMPARE(buttons, 1);
    QVERIFY(!buttonIcon);
}

void WindowTest::messageBoxShowsMarkupLiterally_data()
{
    QTest::addColumn<bool>("fromEditor");  // through the editor's listener, or the box Open and Save use
    QTest::newRow("editor's message") << true;
    QTest::newRow("window's message box") << false;
}

// A file name may look like markup; the box shows it as typed, tags and all.
void WindowTest::messageBoxShowsMarkupLiterally()
{
    QFETCH(bool, fromEditor);
    const QString path = QStringLiteral("/art/<b>bold</b>.vtl");
    QString shown;
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        // What the label shows, as a screen reader gets it: markup would be rendered away.
        QLabel* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        shown = QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name);
        box->button(QMessageBox::Ok)->click();
    });
    if (fromEditor)
        window_->showMessage("File error", path.toStdString());
    else
        window_->showMessageBox(QStringLiteral("File error"), path);
    QCOMPARE(shown, path);
}

void WindowTest::quitClosesTheWindow()
{
    shortcut(Qt::Key_Q);
    QVERIFY(!window_->isVisible());
    window_->show();
    action("Quit\tCtrl+Q")->trigger();
    QVERIFY(!window_->isVisible());
}

void WindowTest::menuKeysOpenTheirMenu_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("firstItem");  // active at once, as after a mnemonic
    QTest::newRow("F10") << int(Qt::Key_F10) << int(Qt::NoModifier) << "File" << "New\tCtrl+N";
    QTest::newRow("Alt+F") << int(Qt::Key_F) << int(Qt::AltModifier) << "File" << "New\tCtrl+N";
    QTest::newRow("Alt+V") << int(Qt::Key_V) << int(Qt::AltModifier) << "View" << "ZX";
    QTest::newRow("Alt+D") << int(Qt::Key_D) << int(Qt::AltModifier) << "Draw" << "Undo\tCtrl+Z";
}

void WindowTest::menuKeysOpenTheirMenu()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, menu);
    QFETCH(QString, firstItem);
    QVERIFY(!openMenu());
    QTest::keyClick(window_.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY(openMenu());
    QCOMPARE(openMenu()->title(), menu);
    QVERIFY(openMenu()->isVisible());
    QCOMPARE(window_->menuBar()->activeAction()->text(), menu);
    QVERIFY(openMenu()->activeAction());
    QCOMPARE(openMenu()->activeAction()->text(), firstItem);
}

// The menu bar's title as the window's surface shows it.
QImage WindowTest::menuTitleOnScreen(int index) const
{
    shown();
    QMenuBar* bar = window_->menuBar();
    const QImage window = window_->screen()->grabWindow(window_->winId()).toImage();
    const qreal ratio = window_->devicePixelRatio();
    const QRect title = bar->actionGeometry(bar->actions().at(index));
    return window.copy(QRect(bar->mapTo(window_.get(), title.topLeft()) * ratio, title.size() * ratio))
        .convertToFormat(QImage::Format_RGB32);
}

// Alt alone puts the menu bar into keyboard mode on the first title, and the title shows it;
// the arrows move the highlight along.
void WindowTest::altAloneHighlightsTheFirstTitle()
{
    QMenuBar* bar = window_->menuBar();
    const QList<QImage> plain = {menuTitleOnScreen(0), menuTitleOnScreen(1), menuTitleOnScreen(2)};
    key(Qt::Key_Alt);
    QCOMPARE(bar->activeAction(), bar->actions().at(0));
    QVERIFY(!openMenu());
    QVERIFY(menuTitleOnScreen(0) != plain[0]);
    QCOMPARE(menuTitleOnScreen(1), plain[1]);

    key(Qt::Key_Right);
    QCOMPARE(bar->activeAction(), bar->actions().at(1));
    QCOMPARE(menuTitleOnScreen(0), plain[0]);
    QVERIFY(menuTitleOnScreen(1) != plain[1]);

    key(Qt::Key_Escape);
    QCOMPARE(bar->activeAction(), nullptr);
    QCOMPARE(menuTitleOnScreen(1), plain[1]);
}

void WindowTest::arrowsAndReturnWorkInTheMenus_data()
{
    QTest::addColumn<QList<QKeySequence>>("keys");  // the first goes to the window
    QTest::addColumn<QString>("checked");  // the item whose mark the last key set
    const auto keys = [](const char* text) {
        QList<QKeySequence> list;
        for (const QString& name : QString::fromLatin1(text).split(QLatin1Char(' ')))
            list << QKeySequence(name);
        return list;
    };
    QTest::newRow("F10, over to Draw, down to Pick Color") << keys("F10 Right Right Down Down Return") << "Pick Color";
    QTest::newRow("Alt+V, the Spectrum view") << keys("Alt+V Return") << "ZX";
    QTest::newRow("Alt+D, up round to the last item") << keys("Alt+D Up Return") << "Circle";
    QTest::newRow("Alt, down into File, left round to Draw, down to Fill, back up")
        << QList<QKeySequence>{QKeySequence(Qt::Key_Alt)} + keys("Down Left Down Down Down Down Up Return") << "Line";
}

void WindowTest::arrowsAndReturnWorkInTheMenus()
{
    QFETCH(QList<QKeySequence>, keys);
    QFETCH(QString, checked);
    QVERIFY(!action(checked)->isChecked());
    for (int n = 0; n < keys.size(); ++n) {
        const QKeyCombination pressed = keys[n][0];
        QTest::keyClick(n == 0 ? window_.get() : nullptr, pressed.key(), pressed.keyboardModifiers());
    }
    QVERIFY(action(checked)->isChecked());
    QVERIFY(!openMenu());
}

namespace {

QAccessibleInterface* accessible(QWidget* widget) { return QAccessible::queryAccessibleInterface(widget); }
QString nameOf(QWidget* widget) { return accessible(widget)->text(QAccessible::Name); }

}  // namespace

void WindowTest::everyControlHasANameAndARole()
{
    const QStringList tips = {"Draw Line", "Draw Circle", "Pick Color", "Pen Tool", "Flood Fill", "Undo"};
    for (const QString& tip : tips) {
        QAccessibleInterface* button = accessible(toolButton(tip));
        QCOMPARE(button->role(), QAccessible::PushButton);
        QCOMPARE(button->text(QAccessible::Name), tip);
    }
    QAccessibleInterface* bar = accessible(swatchBar());
    QCOMPARE(bar->childCount(), kPaletteSize);
    for (int index = 0; index < kPaletteSize; ++index) {
        QAccessibleInterface* button = bar->child(index);
        QVERIFY(button);
        QCOMPARE(button->parent(), bar);
        QCOMPARE(bar->indexOfChild(button), index);
        const QRect placed(client()->mapToGlobal(QPoint((index % 36) * 17, 385 + (index / 36) * 17)), QSize(16, 16));
        QCOMPARE(button->rect(), placed);
        QCOMPARE(bar->childAt(placed.center().x(), placed.center().y()), button);
        QCOMPARE(button->role(), QAccessible::Button);
        QCOMPARE(button->text(QAccessible::Name), QStringLiteral("color %1").arg(index));
        QVERIFY(button->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    }

    QAccessibleInterface* picture = accessible(canvas());
    QCOMPARE(picture->role(), QAccessible::Graphic);
    QCOMPARE(picture->text(QAccessible::Name), QStringLiteral("Canvas"));

    auto* left = window_->findChild<ColourIndicator*>(QStringLiteral("leftIndicator"));
    auto* right = window_->findChild<ColourIndicator*>(QStringLiteral("rightIndicator"));
    auto* status = window_->findChild<StatusText*>(QStringLiteral("statusText"));
    for (QWidget* part : {static_cast<QWidget*>(left), static_cast<QWidget*>(right), static_cast<QWidget*>(status)})
        QCOMPARE(accessible(part)->role(), QAccessible::StaticText);
    QCOMPARE(nameOf(left), QStringLiteral("Left:0"));
    QCOMPARE(nameOf(right), QStringLiteral("Right:0"));
    clickSwatch(12, Qt::LeftButton);
    clickSwatch(3, Qt::RightButton);
    QCOMPARE(nameOf(left), QStringLiteral("Left:12"));
    QCOMPARE(nameOf(right), QStringLiteral("Right:3"));

    moveOnCanvas(200, 100);
    moveOnCanvas(201, 100);
    QCOMPARE(statusText(), QStringLiteral("12:6(0)"));
    QCOMPARE(nameOf(status), QStringLiteral("12:6(0)"));
    QAccessibleTextInterface* text = accessible(status)->textInterface();
    QVERIFY(text);
    QCOMPARE(text->characterCount(), 7);
    QCOMPARE(text->text(0, 7), QStringLiteral("12:6(0)"));
    QCOMPARE(text->text(5, 6), QStringLiteral("0"));
}

// A screen reader's press selects the swatch as the left colour; the right stays.
void WindowTest::swatchesPressLikeALeftClick()
{
    clickSwatch(kBlue, Qt::RightButton);
    accessibleSwatch(kOrange)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(indicatorColour("leftIndicator"), blendOf(kOrange));
    QCOMPARE(indicatorColour("rightIndicator"), blendOf(kBlue));
    clickCanvas(40, 40);
    QCOMPARE(cellColour(2, 2), blendOf(kOrange));
}

// What the window system was given for the canvas: the window's surface, which holds only
// what was repainted.
QImage WindowTest::canvasOnScreen() const
{
    shown();
    // The whole window in device pixels, then the canvas cut from it.
    const QImage window = window_->screen()->grabWindow(window_->winId()).toImage();
    const qreal ratio = window_->devicePixelRatio();
    const QRect canvasRect(canvas()->mapTo(window_.get(), QPoint(0, 0)) * ratio, canvas()->size() * ratio);
    QImage shown = window.copy(canvasRect).convertToFormat(QImage::Format_RGB32);
    shown.setDevicePixelRatio(ratio);
    return shown;
}

// Each step repaints only what changed; the screen must then show exactly what a repaint of
// the whole canvas shows.
void WindowTest::screenEqualsAWholeRepaintAfterEveryStep()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("stripes.vtl"));
    QByteArray stripes(768, 0);
    for (int n = 0; n < 768; ++n)
        stripes[n] = char(n % 7 == 0 ? kBlue : 0);
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write(stripes) == 768);
    out.close();

    const auto lineTo = [this](int x, int y) { moveOnCanvas(x, y); };
    const QList<std::pair<const char*, std::function<void()>>> steps = {
        {"start", [] {}},
        {"pen stroke", [this] {
             clickSwatch(kOrange, Qt::LeftButton);
             moveOnCanvas(40, 40);
             QTest::mousePress(canvas(), Qt::LeftButton, {}, QPoint(40, 40));
             for (int x = 40; x < 200; x += 7)
                 moveOnCanvas(x, 40 + x / 3);
             QTest::mouseRelease(canvas(), Qt::LeftButton, {}, QPoint(193, 104));
         }},
        {"line anchored", [this] {
             action("Line")->trigger();
             clickCanvas(100, 300);
         }},
        {"line preview long", [&] { lineTo(480, 20); }},
        {"line preview moved", [&] { lineTo(470, 200); }},
        {"line preview shrunk", [&] { lineTo(120, 290); }},
        {"line cancelled by a tool change", [this] { toolButton("Draw Circle")->click(); }},
        {"circle anchored", [this] { clickCanvas(256, 192); }},
        {"circle preview large", [&] { lineTo(256 + 150, 192); }},
        {"circle preview shrunk", [&] { lineTo(256 + 40, 192 + 20); }},
        {"circle drawn", [this] { clickCanvas(256 + 60, 192); }},
        {"undo", [this] { shortcut(Qt::Key_Z); }},
        {"circle cancelled by a tool change", [this] {
             clickCanvas(100, 100);
             moveOnCanvas(300, 300);
             action("Pen")->trigger();
         }},
        {"Spectrum view", [this] { action("ZX")->trigger(); }},
        {"pen in the Spectrum view", [this] { clickCanvas(300, 40); }},
        {"grid on", [this] { action("Grid")->trigger(); }},
        {"pen on the grid", [this] { clickCanvas(330, 60); }},
        {"grid off", [this] { action("Grid")->trigger(); }},
        {"blend view", [this] { action("vtl")->trigger(); }},
        {"file read", [this, file] {
             auto* timer = new QTimer(window_.get());
             connect(timer, &QTimer::timeout, window_.get(), [timer, file] {
                 auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                 if (!dialog)
                     return;
                 timer->deleteLater();
                 timer->stop();
                 auto* nameBox = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                 nameBox->setText(file);
                 QTest::keyClick(nameBox, Qt::Key_Return);
                 if (dialog->isVisible())
                     dialog->reject();
             });
             timer->start(10);
             shortcut(Qt::Key_O);
         }},
    };
    for (const auto& [name, step] : steps) {
        step();
        const QImage screen = canvasOnScreen();
        const QImage whole = canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QVERIFY2(screen == whole, name);
    }
    // The file was read: its stripes are on the screen.
    QCOMPARE(canvasOnScreen().pixelColor(16 * 7 + 8, 8), blendOf(kBlue));
}

// Records the names of the widgets that get painted.
class PaintRecorder : public QObject {
public:
    QSet<QString> painted;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted.insert(QString::fromLatin1(watched->metaObject()->className()));
        return false;
    }
};

// A pointer move changes the canvas and the status text; the rest of the window stays as
// it is, so nothing else may be painted again.
void WindowTest::pointerMovesRepaintOnlyTheCanvasAndTheStatusText()
{
    action("Line")->trigger();
    clickCanvas(40, 40);
    moveOnCanvas(300, 200);
    QCoreApplication::processEvents();
    PaintRecorder recorder;
    qApp->installEventFilter(&recorder);
    for (const QPoint pos : {QPoint(310, 200), QPoint(330, 220), QPoint(100, 300)})
        moveOnCanvas(pos.x(), pos.y());
    shown();
    qApp->removeEventFilter(&recorder);
    QCOMPARE(recorder.painted, (QSet<QString>{QStringLiteral("CanvasWidget"), QStringLiteral("StatusText")}));
}

QTEST_MAIN(WindowTest)
#include "window_test.moc"
