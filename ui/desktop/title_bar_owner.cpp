/*
 * Remembers whether the compositor answered that it does not decorate windows, and names the title
 * bar's owner from that and the running platform.
 */
#include "ui/desktop/title_bar_owner.h"

#include <QByteArray>
#include <QGuiApplication>

#include "ui/desktop/compositor_offer.h"

namespace {

constexpr const char* kToolkitDecorationOff = "QT_WAYLAND_DISABLE_WINDOWDECORATION";

bool undecoratedCompositor = false;

}  // namespace

void chooseTitleBarOwner(const CompositorOffer& offer)
{
    // With no answer, the toolkit's own decoration is left as it is.
    undecoratedCompositor = offer.answered && !offer.decoratesWindows;
    if (undecoratedCompositor)
        qputenv(kToolkitDecorationOff, "1");
}

TitleBarOwner titleBarOwner()
{
    const bool onWayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    return onWayland && undecoratedCompositor ? TitleBarOwner::Program : TitleBarOwner::Desktop;
}
