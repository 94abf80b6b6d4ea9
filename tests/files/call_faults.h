#pragma once

#include <functional>
#include <string>

// Faults put into the C library's file calls of a test binary linked with call_faults.cpp,
// which stands in for fsync, fdatasync, renameat, linkat, open and read and otherwise passes
// each call on. Everything is off until a test sets it, and CallFaults's destructor turns it off again.
struct CallFaults {
    int syncError = 0;    // errno of every fsync and fdatasync; 0: they work
    int renameError = 0;  // errno of every renameat
    int linkError = 0;    // errno of every linkat
    std::string watchedPath;               // opens of exactly this path:
    std::function<void()> beforeWatchedOpen;  // run just before, once
    int watchedReadError = 0;              // errno of every read of what they opened

    CallFaults();
    ~CallFaults();
    CallFaults(const CallFaults&) = delete;
    CallFaults& operator=(const CallFaults&) = delete;
};
