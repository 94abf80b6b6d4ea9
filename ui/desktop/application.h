#pragma once

#include <QApplication>
#include <memory>

// The program's one QApplication. The program has no command line, so the toolkit is handed
// the program's name alone and none of its own options take effect; the toolkit's settings
// files are neither read nor written. When no display can be opened, or the platform plugin
// cannot be loaded, one line on standard error gives what the toolkit reported and the
// process ends with kNoDisplayExitStatus, without an abort.
std::unique_ptr<QApplication> createApplication(int argc, char* argv[]);

constexpr int kNoDisplayExitStatus = 1;

// Whether the application maps the window's pixels to the compositor's units by a fraction, as
// where a fractional output scale is drawn 1:1: at 1.25 a pixel is 0.8 of a unit. The
// toolkit's Wayland surface then tracks what each of its buffers lacks in rounded units, and
// a part repainted alone can keep edges of an older frame.
bool toolkitFactorIsFractional();
