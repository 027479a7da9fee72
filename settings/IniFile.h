#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ombrel {

// An INI text held in memory as its lines, read and changed the way the desktop's profile
// functions do it, and written back as a whole:
// - a line ends at CR LF, LF or a lone CR; a section header is "[name]" and needs its
//   closing bracket; reading and writing take every line for the same thing;
// - section and key names match regardless of letter case (ASCII); the first section and
//   the first key of a name win;
// - writing a key replaces that key's line, or adds it at the end of its section (a new
//   section at the end of the file); every other line stays as it was, comments included;
// - values are read without the blanks around them and cut to kMaxValueChars characters;
// - integers are decimal, or hexadecimal after "0x", "0X" or "$"; other text reads as the
//   caller's default.
// Lines starting with ';' or '#' are comments. Any bytes at all can be parsed.
// A value in one pair of matching quotes (" or ') reads without them; writing a value that
// is itself in quotes adds a pair, so it reads back as written.
class IniFile {
public:
    static constexpr std::size_t kMaxValueChars = 2047;
    // A settings file is a few hundred bytes; anything beyond this is no INI file of ours,
    // and reading it whole (or rewriting it) is refused rather than risked.
    static constexpr std::uintmax_t kMaxFileBytes = 4u * 1024u * 1024u;

    enum class LoadStatus {
        Loaded,
        Missing,     // no such file: the text is empty, as for a new file
        Unreadable,  // exists, but no regular file, too large, or reading failed
    };

    IniFile() = default;
    static IniFile FromText(std::string_view text);

    // Replaces the text by the file's. On Missing and Unreadable the text is empty.
    LoadStatus Load(const std::string& path);
    // Writes the whole text to a temporary file beside `path` and puts it in place in one
    // step, so `path` holds either its old bytes or all the new ones. False on any failure;
    // `detail` (optional) gets the reason.
    bool Save(const std::string& path, std::string* detail = nullptr) const;

    std::string ToText() const;

    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    std::int32_t ReadInteger(std::string_view section, std::string_view key,
                             std::int32_t defaultValue) const;
    // Line breaks in `value` are written as blanks, so a value can never add lines (keys or
    // sections) of its own.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
    bool HasSection(std::string_view section) const { return FindSection(section).has_value(); }
    bool HasKey(std::string_view section, std::string_view key) const {
        return FindKey(section, key).has_value();
    }

private:
    // What a line is, worked out once when the line is read or written: every lookup walks
    // the lines, and a file of many lines would otherwise be parsed again for each key.
    struct LineKind {
        enum class Kind : std::uint8_t { Other, Section, Entry } kind = Kind::Other;
        std::uint32_t nameStart = 0;
        std::uint32_t nameLength = 0;
    };
    static LineKind Classify(std::string_view line);
    std::string_view NameOf(std::size_t line) const;
    bool IsNamed(std::size_t line, LineKind::Kind kind, std::string_view name) const;
    void SetLine(std::size_t index, std::string text);
    void InsertLine(std::size_t index, std::string text);

    std::optional<std::size_t> FindSection(std::string_view section) const;
    std::optional<std::size_t> FindKey(std::string_view section, std::string_view key) const;

    std::vector<std::string> lines_;  // without their line ends
    std::vector<LineKind> kinds_;     // one per line
    std::string lineEnd_ = "\n";      // the file's first line end: "\r\n", "\n" or "\r"
    bool byteOrderMark_ = false;      // a UTF-8 mark at the start is kept
};

// The integer reading of a profile value: optional sign, then decimal digits, or
// hexadecimal digits after "0x"/"0X"/"$". Hexadecimal may fill all 32 bits (0xFFFFFFFF is
// -1); out of range or any other text gives nothing.
std::optional<std::int32_t> ParseIniInteger(std::string_view text);

}  // namespace ombrel
