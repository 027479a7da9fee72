#pragma once

#include <optional>
#include <string>

namespace ombrel {

// The next character of a UTF-8 text, strictly (no overlong forms, no surrogates), or
// nothing when the bytes at `i` are no UTF-8; `i` moves past the character.
std::optional<char32_t> NextUtf8(const std::string& s, std::size_t& i);

// Every character of a UTF-8 text, or nothing when it is not valid UTF-8.
std::optional<std::u32string> DecodeUtf8(const std::string& s);

}  // namespace ombrel
