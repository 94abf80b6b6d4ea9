#pragma once

#include <string>

// The program has no command line: a file name or an option given to it is ignored, and
// the window opens as always. A user who passed one is told so in one line, which names
// what was ignored and where a picture is opened instead. Empty when nothing was passed.
// Control characters in an argument are shown as '?', so the line cannot drive a terminal.
std::string ignoredArgumentsLine(int argc, const char* const argv[]);
