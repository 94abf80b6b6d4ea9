/*
 * Joins a fixed lead, each argument after the program's name in quotes, and a fixed advice into
 * one line.
 */
#include "ui/desktop/ignored_arguments.h"

namespace {

constexpr const char* kLead = "vantrel: ignored";
constexpr const char* kAdvice = ": the program takes no arguments; open a picture with File \u2192 Open\n";

// Bytes from 0x80 up pass, so UTF-8 text comes through whole.
bool isControl(unsigned char byte) { return byte < 0x20 || byte == 0x7f; }

}  // namespace

std::string ignoredArgumentsLine(int argc, const char* const argv[])
{
    if (argc < 2)
        return {};
    std::string line = kLead;
    for (int i = 1; i < argc; ++i) {
        line += " \"";
        for (const char* c = argv[i]; *c; ++c)
            line += isControl(static_cast<unsigned char>(*c)) ? '?' : *c;
        line += '"';
    }
    return line + kAdvice;
}
