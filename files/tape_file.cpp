#include "files/tape_file.h"

#include <array>
#include <string>
#include <string_view>

#include "files/save_file.h"

namespace {

constexpr std::uint8_t kHeaderFlag = 0x00;
constexpr std::uint8_t kDataFlag = 0xFF;
constexpr std::uint8_t kProgramType = 0;
constexpr std::uint8_t kCodeType = 3;
constexpr int kNameLength = 10;

constexpr std::uint16_t kAutostartLine = 10;
constexpr std::uint16_t kAttributeAddress = 22528;  // 0x5800
constexpr std::uint16_t kCodeSecondParameter = 32768;

// BASIC tokens and marks of the stored program.
constexpr std::uint8_t kEnter = 0x0D;
constexpr std::uint8_t kNumberMark = 0x0E;
constexpr std::uint8_t kQuote = 0x22;
constexpr std::uint8_t kColon = 0x3A;
constexpr std::uint8_t kOpenBracket = 0x28;
constexpr std::uint8_t kCloseBracket = 0x29;
constexpr std::uint8_t kTimes = 0x2A;
constexpr std::uint8_t kPlus = 0x2B;
constexpr std::uint8_t kPeek = 0xBE;
constexpr std::uint8_t kUsr = 0xC0;
constexpr std::uint8_t kCode = 0xAF;
constexpr std::uint8_t kBorder = 0xE7;
constexpr std::uint8_t kRem = 0xEA;
constexpr std::uint8_t kLoad = 0xEF;
constexpr std::uint8_t kPause = 0xF2;
constexpr std::uint8_t kRandomize = 0xF9;

// 23635/23636 hold the program's address; the routine starts 5 bytes in, after line 0's
// number, length and REM.
constexpr std::uint16_t kProgAddressLow = 23635;
constexpr std::uint16_t kProgAddressHigh = 23636;
constexpr std::uint16_t kRoutineOffset = 5;

constexpr std::array<std::uint8_t, 26> kChequerRoutine = {
    0x21, 0x00, 0x40,  // LD HL,16384   start of the bitmap
    0x11, 0x01, 0x40,  // LD DE,16385
    0x36, 0x55,        // LD (HL),0x55
    0x01, 0x00, 0x01,  // LD BC,256
    0xED, 0xB0,        // LDIR          16384-16639 become 0x55
    0x36, 0xAA,        // LD (HL),0xAA
    0x0D,              // DEC C         BC = 255
    0xED, 0xB0,        // LDIR          16640-16895 become 0xAA
    0x21, 0x00, 0x40,  // LD HL,16384
    0x06, 0x16,        // LD B,22       BC = 5632
    0xED, 0xB0,        // LDIR          the 512-byte pair copied on up to 22527
    0xC9,              // RET
};

// A number in program text: its digits, then the hidden 5-byte small-integer form.
void putNumber(Bytes& text, std::uint16_t value)
{
    for (const char digit : std::to_string(value))
        putU8(text, std::uint8_t(digit));
    putU8(text, kNumberMark);
    putU8(text, 0x00);  // exponent byte: small integer
    putU8(text, 0x00);  // sign: positive
    putU16(text, value);
    putU8(text, 0x00);
}

// A stored line: number big-endian (unlike everything else), length of the rest, text, ENTER.
void putLine(Bytes& program, std::uint16_t number, const Bytes& text)
{
    putU8(program, std::uint8_t(number >> 8));
    putU8(program, std::uint8_t(number));
    putU16(program, std::uint16_t(text.size() + 1));  // line length
    putBytes(program, text);
    putU8(program, kEnter);
}

Bytes loaderProgram()
{
    Bytes program;

    Bytes rem = {kRem};
    putBytes(rem, kChequerRoutine);
    putLine(program, 0, rem);

    Bytes load = {kLoad, kQuote, kQuote, kCode};  // LOAD ""CODE 22528
    putNumber(load, kAttributeAddress);
    putLine(program, 10, load);

    Bytes run = {kBorder};  // BORDER 0: RANDOMIZE USR (PEEK 23635+256*PEEK 23636+5)
    putNumber(run, 0);
    putBytes(run, std::array{kColon, kRandomize, kUsr, kOpenBracket, kPeek});
    putNumber(run, kProgAddressLow);
    putU8(run, kPlus);
    putNumber(run, 256);
    putBytes(run, std::array{kTimes, kPeek});
    putNumber(run, kProgAddressHigh);
    putU8(run, kPlus);
    putNumber(run, kRoutineOffset);
    putU8(run, kCloseBracket);
    putLine(program, 20, run);

    Bytes pause = {kPause};  // PAUSE 0
    putNumber(pause, 0);
    putLine(program, 30, pause);
    return program;
}

// A tape block: length, flag, content, then the XOR of flag and content.
void putBlock(Bytes& tape, std::uint8_t flag, std::span<const std::uint8_t> content)
{
    putU16(tape, std::uint16_t(content.size() + 2));  // block length
    putU8(tape, flag);
    putBytes(tape, content);
    std::uint8_t checksum = flag;
    for (const std::uint8_t b : content)
        checksum ^= b;
    putU8(tape, checksum);
}

Bytes header(std::uint8_t type, std::string_view name, std::uint16_t dataLength, std::uint16_t parameter1,
             std::uint16_t parameter2)
{
    Bytes content;
    putU8(content, type);
    std::string padded(name);
    padded.resize(kNameLength, ' ');
    for (const char c : padded)
        putU8(content, std::uint8_t(c));
    putU16(content, dataLength);
    putU16(content, parameter1);
    putU16(content, parameter2);
    return content;
}

Bytes fixedBlocks()
{
    const Bytes program = loaderProgram();
    const auto programLength = std::uint16_t(program.size());
    Bytes tape;
    // Program header: autostart line, then the program length (no variables follow it).
    putBlock(tape, kHeaderFlag, header(kProgramType, "chunky", programLength, kAutostartLine, programLength));
    putBlock(tape, kDataFlag, program);
    putBlock(tape, kHeaderFlag, header(kCodeType, "screen", kCells, kAttributeAddress, kCodeSecondParameter));
    return tape;
}

}  // namespace

Bytes tapeFileBytes(const Picture& picture)
{
    Bytes tape = fixedBlocks();
    putBlock(tape, kDataFlag, attributeArea(picture));
    return tape;
}

SaveResult writeTapeFile(const QString& path, const Picture& picture)
{
    return saveFileAtomically(path, {tapeFileBytes(picture)});
}
