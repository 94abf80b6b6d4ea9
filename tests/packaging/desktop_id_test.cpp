#include <QGuiApplication>
#include <QtGlobal>
#include <gtest/gtest.h>

#include "ui/desktop/application.h"

// The window system ties a running window to its desktop entry, and so to the name and icon
// the menus and task switcher show, by this name: the entry's file name without ".desktop".
TEST(DesktopId, ApplicationNamesTheInstalledDesktopEntry)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    char programName[] = "vantrel";
    char* argv[] = {programName, nullptr};
    const auto application = createApplication(1, argv);
    EXPECT_EQ(QGuiApplication::desktopFileName().toStdString(), "io.github.vantrel.vantrel");
}
