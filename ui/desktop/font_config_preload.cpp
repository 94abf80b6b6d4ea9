#include "ui/desktop/font_config_preload.h"

#include <fontconfig/fontconfig.h>

// Should the toolkit ask before the thread is done, the library reads the configuration for
// it as well and keeps one of the two: the start costs what it did without the thread.
FontConfigPreload::FontConfigPreload() : reader_([] { FcInit(); }) {}

FontConfigPreload::~FontConfigPreload() { reader_.join(); }
