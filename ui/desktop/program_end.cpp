#include "ui/desktop/program_end.h"

#include <QGuiApplication>
#include <cstdio>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define VANTREL_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define VANTREL_LEAK_CHECK 1
#endif
#endif

void endWithoutWaylandTeardown(int status)
{
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return;
    std::fflush(nullptr);
#ifdef VANTREL_LEAK_CHECK
    // The application object is still alive and reachable: what it holds is no leak, and
    // everything the window held is freed by now, so a block still unreachable is one.
    __lsan_do_leak_check();
#endif
    _exit(status);
}
