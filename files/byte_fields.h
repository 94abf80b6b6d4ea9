#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Appends binary fields to a byte buffer, little-endian, one field per call.
using Bytes = std::vector<std::uint8_t>;

inline void putU8(Bytes& out, std::uint8_t value) { out.push_back(value); }

inline void putU16(Bytes& out, std::uint16_t value)
{
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}

inline void putU32(Bytes& out, std::uint32_t value)
{
    putU16(out, std::uint16_t(value));
    putU16(out, std::uint16_t(value >> 16));
}

inline void putBytes(Bytes& out, std::span<const std::uint8_t> bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
}
