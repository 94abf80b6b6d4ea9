/*
 * Describes the window's own controls to Qt's accessibility layer. Once installed, the factory
 * accessibleControl is asked for an interface when a control is first queried, and picks one by
 * class name. The interfaces keep no copy of what a control shows but read it from the widget at
 * each question, so a change needs only an announcement. The two announce functions send that, and
 * do nothing while accessibility is inactive.
 */
#include "ui/window/accessible_controls.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <array>

#include "ui/window/canvas_widget.h"
#include "ui/window/colour_indicator.h"
#include "ui/window/status_text.h"
#include "ui/window/swatch_bar.h"

namespace {

const QString kCanvasName = QStringLiteral("Canvas");

// A swatch of the bar is a button named by its tip; pressing it takes its colour as the left
// one, as a left click does. It has no object of its own: the bar makes it when a screen
// reader first asks for it.
class AccessibleSwatch : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    AccessibleSwatch(SwatchBar* bar, int index) : bar_(bar), index_(index) {}

    SwatchBar* bar() const { return bar_; }
    int index() const { return index_; }

    // The QPointer turns null when the bar is destroyed, so an interface still held elsewhere then
    // reports itself invalid.
    bool isValid() const override { return bar_ != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override
    {
        const QAccessibleInterface* bar = parent();
        return bar ? bar->window() : nullptr;
    }
    // Null once the bar is gone, which is why window() tests the result.
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(bar_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }

    // Its tip is its description too, as for any control with a tip.
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name || t == QAccessible::Description ? swatchName(index_) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!bar_)
            return {};
        // swatchRect is relative to the bar while screen readers expect screen coordinates, so the
        // corner is mapped and the size kept.
        const QRect inBar = swatchRect(index_);
        return {bar_->mapToGlobal(inBar.topLeft()), inBar.size()};
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = !bar_ || !bar_->isVisible();
        state.disabled = bar_ && !bar_->isEnabled();
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast must come before the conversion to void*: the action interface is the second
        // base, so its address differs from that of this, and the caller casts the pointer
        // straight back to that base.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return QStringList(pressAction()); }
    void doAction(const QString& actionName) override
    {
        // Emitting the bar's own signal sends the press down the path its listeners already
        // handle. An unknown action, or a bar that is gone, does nothing.
        if (actionName == pressAction() && bar_)
            emit bar_->clicked(index_, Side::Left);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<SwatchBar> bar_;
    const int index_;
};

// The swatch bar holds its 72 swatches as children, each made on a screen reader's first
// question and kept until the bar goes.
class AccessibleSwatchBar : public QAccessibleWidget {
public:
    explicit AccessibleSwatchBar(SwatchBar* bar) : QAccessibleWidget(bar, QAccessible::Grouping) {}
    ~AccessibleSwatchBar() override
    {
        // Registering handed the swatches to Qt's cache, which frees them only when told to; Id 0
        // marks one that was never made.
        for (const QAccessible::Id id : swatches_) {
            if (id != 0)
                QAccessible::deleteAccessibleInterface(id);
        }
    }

    // The full count is given without making a swatch. The base class would count child widgets,
    // and swatches are not widgets.
    int childCount() const override { return kPaletteSize; }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= kPaletteSize)
            return nullptr;
        // Returning the registered swatch keeps its identity stable: asking for child 5 twice
        // gives the same interface and Id.
        if (swatches_[index] != 0)
            return QAccessible::accessibleInterface(swatches_[index]);
        auto* swatch = new AccessibleSwatch(static_cast<SwatchBar*>(widget()), index);
        swatches_[index] = QAccessible::registerAccessibleInterface(swatch);
        return swatch;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // The cast gives null for a null or foreign interface, and a swatch of another bar is
        // refused too, so child(5) maps back to 5 only on its own bar.
        const auto* swatch = dynamic_cast<const AccessibleSwatch*>(child);
        return swatch && swatch->bar() == widget() ? swatch->index() : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const int index = swatchAt(widget()->mapFromGlobal(QPoint(x, y)));
        return index == kNoSwatch ? nullptr : child(index);
    }

private:
    // Mutable because child() is const yet fills it in on demand; the braces start each entry at
    // 0, meaning not made yet.
    mutable std::array<QAccessible::Id, kPaletteSize> swatches_{};
};

// A colour part of the status bar reads its side and colour index.
class AccessibleIndicator : public QAccessibleWidget {
public:
    explicit AccessibleIndicator(ColourIndicator* indicator) : QAccessibleWidget(indicator, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override
    {
        // ColourIndicator::setIndex announces the change that makes a reader ask for this again.
        return t == QAccessible::Name ? static_cast<const ColourIndicator*>(widget())->reading()
                                      : QAccessibleWidget::text(t);
    }
};

// The status text, readable as a name and as plain text that can't be edited or selected.
class AccessibleStatusText : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit AccessibleStatusText(StatusText* status) : QAccessibleWidget(status, QAccessible::StaticText) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        // The base class still answers for the other interfaces it offers, such as actions.
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override { return t == QAccessible::Name ? shown() : QAccessibleWidget::text(t); }

    QString text(int startOffset, int endOffset) const override
    {
        // The end offset is exclusive: text(2, 5) returns the three characters at 2, 3 and 4.
        return shown().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(shown().size()); }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    // No character positions are offered: an empty rectangle here and -1 below say so.
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return QString();
    }

private:
    const QString& shown() const { return static_cast<const StatusText*>(widget())->text(); }
};

// Qt tries the object's class name and then those of its base classes, so null leaves the control
// to Qt's own interfaces. The strings must match the class names exactly: a renamed class would
// lose its interface without a compile error. The matched name is also what makes each static_cast
// valid.
QAccessibleInterface* accessibleControl(const QString& className, QObject* object)
{
    if (className == QLatin1String("SwatchBar"))
        return new AccessibleSwatchBar(static_cast<SwatchBar*>(object));
    if (className == QLatin1String("ColourIndicator"))
        return new AccessibleIndicator(static_cast<ColourIndicator*>(object));
    if (className == QLatin1String("StatusText"))
        return new AccessibleStatusText(static_cast<StatusText*>(object));
    if (className == QLatin1String("CanvasWidget"))
        return new QAccessibleWidget(static_cast<CanvasWidget*>(object), QAccessible::Graphic, kCanvasName);
    return nullptr;
}

}  // namespace

void installAccessibleControls()
{
    // A local static's initialiser runs on the first call only, so the factory is registered once.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleControl);
        return true;
    }();
    (void)installed;
}

void announceNameChange(QObject* control)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent renamed(control, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
}

void announceTextChange(QObject* control, const QString& before, const QString& after)
{
    if (!QAccessible::isActive())
        return;
    // The whole text counts as replaced from offset 0: "10,5" becoming "11,5" is sent as four
    // characters removed and four inserted.
    QAccessibleTextUpdateEvent replaced(control, 0, before, after);
    QAccessible::updateAccessibility(&replaced);
}
