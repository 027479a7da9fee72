#pragma once

#include <string>

namespace ombrel {

// The legend (the settings file's description) as the Windows installations of the program
// read and write it: in the Windows code page 1252. Kept in memory as UTF-8.

// The bytes to write: Windows-1252 when every character has a place there, so the Windows
// program shows the umlauts right; otherwise the UTF-8 text unchanged.
std::string LegendToFile(const std::string& utf8);

// The text of the bytes read: UTF-8 when they are valid UTF-8, otherwise Windows-1252.
std::string LegendFromFile(const std::string& bytes);

}  // namespace ombrel
