#pragma once

#include <thread>

// Reads the desktop's font configuration on a thread of its own while the toolkit connects
// to the display. Parsing it is the largest single piece of the toolkit's start and needs
// nothing of the display, so on a second core the window maps sooner. The library keeps the
// configuration it reads; when the toolkit asks for it, it is there. Joined when destroyed.
class FontConfigPreload {
public:
    FontConfigPreload();
    ~FontConfigPreload();
    FontConfigPreload(const FontConfigPreload&) = delete;
    FontConfigPreload& operator=(const FontConfigPreload&) = delete;

private:
    std::thread reader_;
};
