#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ombrel {

// A message catalog in the GNU MO format, read whole into memory: the look-up where no
// gettext library is at hand (Windows). It answers as glibc's gettext does for the same file:
// an original is found by its text up to its first NUL (so a singular message ID finds its
// entry with plural forms), and the answer is the translation up to its first NUL (the
// singular form). Entries with a message context never match a plain text. The hash table
// is not used: the originals are searched in order of their bytes.
class MoCatalog {
public:
    // The catalog in `bytes`, or nothing when they are not a well-formed MO file (wrong
    // magic number, unknown major revision, a table or a string outside the file, a string
    // without its terminating NUL). Either byte order is read.
    static std::optional<MoCatalog> Parse(std::string bytes);

    // The same for the contents of `file`; nothing when it cannot be read.
    static std::optional<MoCatalog> Load(const std::filesystem::path& file);

    MoCatalog(const MoCatalog&) = delete;
    MoCatalog& operator=(const MoCatalog&) = delete;
    MoCatalog(MoCatalog&&) = default;
    MoCatalog& operator=(MoCatalog&&) = default;

    // The translation of `original` as a NUL-terminated text that lives as long as the
    // catalog, or null when the catalog has no entry for it. The empty original finds the
    // catalog's header.
    const char* Find(std::string_view original) const;

    // The originals in the order of the file, each up to its first NUL.
    std::vector<std::string_view> Originals() const;

private:
    struct Entry {
        std::string_view original;  // up to the first NUL
        const char* translation;
        std::size_t position;  // in the file's table
    };

    explicit MoCatalog(std::string bytes)
        : bytes_(std::make_unique<const std::string>(std::move(bytes))) {}

    // On the heap, so that the entries' views stay valid when the catalog moves.
    std::unique_ptr<const std::string> bytes_;
    std::vector<Entry> entries_;  // sorted by original
};

}  // namespace ombrel
