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
