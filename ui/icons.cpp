/*
 * Gathers six XPM pictures behind constants; the namespace keeps short names such as line and fill
 * out of the global scope.
 */
#include "ui/icons.h"

namespace xpm {
#include "ui/icons/circle.xpm"
#include "ui/icons/fill.xpm"
#include "ui/icons/line.xpm"
#include "ui/icons/pen.xpm"
#include "ui/icons/pick.xpm"
#include "ui/icons/undo.xpm"
}  // namespace xpm

const XpmData kLineIcon = xpm::line;
const XpmData kCircleIcon = xpm::circle;
const XpmData kPickIcon = xpm::pick;
const XpmData kPenIcon = xpm::pen;
const XpmData kFillIcon = xpm::fill;
const XpmData kUndoIcon = xpm::undo;
