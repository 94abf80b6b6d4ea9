#pragma once

#include <cstdint>
#include <span>

#include <QString>

#include "picture/picture.h"
#include "files/save_file.h"

// Headerless picture files: ".vtl" holds the 768 cells, ".atr" the 768 attribute bytes,
// ".scr" the whole 6912-byte screen image. The file type chosen, not the content, says
// which is which.

inline constexpr int kNativeFileBytes = kCells;

using NativeFileBytes = std::span<const std::uint8_t, kNativeFileBytes>;

inline NativeFileBytes indexFileBytes(const Picture& picture) { return picture.cells; }
inline NativeFileBytes attributeFileBytes(const Picture& picture) { return attributeArea(picture); }
inline std::span<const std::uint8_t, kScreenBytes> screenFileBytes(const Picture& picture) { return picture.screen; }

// Fills the picture from a ".vtl" file's bytes. A byte of 72 or more names no palette
// entry: the whole file is refused and the picture left as it was.
bool applyIndexFile(NativeFileBytes bytes, Picture& picture);

// Stores every byte as the cell's attribute, flash bit included; a cell takes the palette
// entry of its byte, or keeps its index when no entry has that attribute.
void applyAttributeFile(NativeFileBytes bytes, Picture& picture);

SaveResult writeIndexFile(const QString& path, const Picture& picture);
SaveResult writeAttributeFile(const QString& path, const Picture& picture);
SaveResult writeScreenFile(const QString& path, const Picture& picture);

enum class ReadResult { Ok, CannotOpen, WrongSize, BadIndex };

// The readers take the whole file in first and change the picture only when it holds
// exactly 768 acceptable bytes. Undo state is never touched.
ReadResult readIndexFile(const QString& path, Picture& picture);
ReadResult readAttributeFile(const QString& path, Picture& picture);
