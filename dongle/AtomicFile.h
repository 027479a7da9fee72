#pragma once

#include <string>
#include <string_view>

namespace ombrel {

// Replaces the file at `path` (UTF-8) by `contents` in one step: the new contents are
// written beside it, made durable and then renamed over it, so a crash, a full disk or a
// failing write leaves the old file whole, never half of the new one. An existing file
// keeps its permissions, and a symbolic link keeps pointing where it did (its target is
// replaced). On failure returns false with the system's reason in `error`, and the
// temporary file is gone again.
bool ReplaceFileAtomically(const std::string& path, std::string_view contents,
                           std::string* error = nullptr);

}  // namespace ombrel
