#pragma once

#include <functional>
#include <string>

// Faults put into the C library's file calls of a test binary linked with call_faults.cpp,
// which stands in for fsync, fdatasync, renameat, linkat, ftruncate, open and read and
// otherwise passes each call on. Everything is off until a test sets it, and CallFaults's
// destructor turns it off again.
struct CallFaults {
    int syncError = 0;                 // errno of every fsync and fdatasync; 0: they work
    std::function<void()> duringSync;  // run in every fsync, before it is passed on
    int renameError = 0;               // errno of every renameat
    int linkError = 0;                 // errno of every linkat
    bool linkByDescriptorRefused = false;  // linkat with AT_EMPTY_PATH says ENOENT, as before 6.10
    bool takeFirstLinkName = false;    // another makes the first linkat's new name, holding "another's"
    int truncateError = 0;             // errno of every ftruncate
    std::string watchedPath;                  // opens of exactly this path:
    std::function<void()> beforeWatchedOpen;  // run just before, once
    int watchedReadError = 0;                 // errno of every read of what they opened
    std::function<void()> afterWatchedRead;   // run once, after the first read of it

    CallFaults();
    ~CallFaults();
    CallFaults(const CallFaults&) = delete;
    CallFaults& operator=(const CallFaults&) = delete;
};
