#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ombrel::cli {

// SHA-256 of `bytes`, as 64 lower-case hex digits.
std::string Sha256Hex(std::string_view bytes);

// SHA-256 of a file's bytes; nothing when it cannot be read.
std::optional<std::string> FileSha256Hex(const std::string& path);

}  // namespace ombrel::cli
