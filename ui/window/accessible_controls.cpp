#include "ui/window/accessible_controls.h"

#include <QAccessibleWidget>

#include "ui/window/canvas_widget.h"
#include "ui/window/colour_indicator.h"
#include "ui/window/status_text.h"
#include "ui/window/swatch_button.h"

namespace {

const QString kCanvasName = QStringLiteral("Canvas");

// A swatch is a button named by its tip; pressing it takes its colour as the left one, as a
// left click does.
class AccessibleSwatch : public QAccessibleWidget {
public:
    explicit AccessibleSwatch(SwatchButton* swatch) : QAccessibleWidget(swatch, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? widget()->toolTip() : QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return QStringList(pressAction()) + QAccessibleWidget::actionNames(); }
    void doAction(const QString& actionName) override
    {
        if (actionName == pressAction())
            emit static_cast<SwatchButton*>(widget())->clicked(Side::Left);
        else
            QAccessibleWidget::doAction(actionName);
    }
};

// A colour part of the status bar reads its side and colour index.
class AccessibleIndicator : public QAccessibleWidget {
public:
    explicit AccessibleIndicator(ColourIndicator* indicator) : QAccessibleWidget(indicator, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override
    {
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
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override { return t == QAccessible::Name ? shown() : QAccessibleWidget::text(t); }

    QString text(int startOffset, int endOffset) const override
    {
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

QAccessibleInterface* accessibleControl(const QString& className, QObject* object)
{
    if (className == QLatin1String("SwatchButton"))
        return new AccessibleSwatch(static_cast<SwatchButton*>(object));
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
    QAccessibleTextUpdateEvent replaced(control, 0, before, after);
    QAccessible::updateAccessibility(&replaced);
}
