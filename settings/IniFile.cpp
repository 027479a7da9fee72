#include "settings/IniFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "dongle/AtomicFile.h"
#include "dongle/Utf8Path.h"

namespace ombrel {

namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(kBlanks);
    return s.substr(first, last - first + 1);
}

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // Names are mostly spelt alike; a plain byte compare settles those at once.
    if (a == b) return true;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    }
    return true;
}

struct ParsedLine {
    enum class Kind { Other, Section, Entry } kind = Kind::Other;
    std::string_view name;
    std::string_view value;
};

// What one line is, for reading and writing alike. As the desktop's profile functions
// have it, a section header is a '[' with its closing ']'; a '[' without one starts no
// section (it would otherwise be read as one and never found again by the writer).
ParsedLine Parse(std::string_view line) {
    const std::string_view text = Trim(line);
    if (text.empty() || text.front() == ';' || text.front() == '#') return {};
    if (text.front() == '[') {
        const auto close = text.find(']');
        if (close == std::string_view::npos) return {};
        return {ParsedLine::Kind::Section, Trim(text.substr(1, close - 1)), {}};
    }
    const auto equals = text.find('=');
    if (equals == std::string_view::npos) return {};
    const std::string_view name = Trim(text.substr(0, equals));
    if (name.empty()) return {};
    return {ParsedLine::Kind::Entry, name, Trim(text.substr(equals + 1))};
}

// Length in bytes of the character starting at s[i]: a well-formed UTF-8 sequence counts as
// one character, any other byte as one character of its own.
std::size_t CharLength(std::string_view s, std::size_t i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    std::size_t length = 1;
    if ((lead >> 5) == 0x6) {
        length = 2;
    } else if ((lead >> 4) == 0xE) {
        length = 3;
    } else if ((lead >> 3) == 0x1E) {
        length = 4;
    }
    if (i + length > s.size()) return 1;
    for (std::size_t k = 1; k < length; ++k) {
        if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2) return 1;
    }
    return length;
}

std::string_view FirstChars(std::string_view s, std::size_t maxChars) {
    // No character is shorter than a byte.
    if (s.size() <= maxChars) return s;
    std::size_t i = 0;
    for (std::size_t n = 0; n < maxChars && i < s.size(); ++n) i += CharLength(s, i);
    return s.substr(0, i);
}

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    const char lower = AsciiLower(c);
    if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
    return 99;
}

}  // namespace

std::optional<std::int32_t> ParseIniInteger(std::string_view text) {
    std::string_view s = Trim(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    } else if (!s.empty() && s.front() == '$') {
        base = 16;
        s.remove_prefix(1);
    }
    if (s.empty()) return std::nullopt;
    const std::uint64_t limit =
        base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    std::uint64_t value = 0;
    for (const char c : s) {
        const int digit = DigitValue(c);
        if (digit >= base) return std::nullopt;
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        if (value > limit) return std::nullopt;
    }
    std::uint32_t bits = static_cast<std::uint32_t>(value);
    if (negative) bits = 0u - bits;
    return static_cast<std::int32_t>(bits);
}

IniFile IniFile::FromText(std::string_view text) {
    IniFile ini;
    if (text.substr(0, kUtf8Mark.size()) == kUtf8Mark) {
        ini.byteOrderMark_ = true;
        text.remove_prefix(kUtf8Mark.size());
    }
    // A line ends at CR LF, LF or a lone CR, as for the profile functions. So no line holds
    // a CR of its own, and a text written back reads as the same lines: a CR left at a
    // line's end would merge with the line end written after it.
    // Each kind of line end is looked for with memchr, not byte by byte, and again only once
    // the lines have passed the one found.
    std::size_t nextLf = text.find('\n');
    std::size_t nextCr = text.find('\r');
    std::size_t lineStart = 0;
    bool firstBreak = true;
    while (lineStart < text.size()) {
        if (nextLf < lineStart) nextLf = text.find('\n', lineStart);
        if (nextCr < lineStart) nextCr = text.find('\r', lineStart);
        const std::size_t lineBreak = std::min(nextLf, nextCr);
        ini.lines_.emplace_back(text.substr(lineStart, lineBreak - lineStart));
        ini.kinds_.push_back(Classify(ini.lines_.back()));
        if (lineBreak == std::string_view::npos) break;
        const bool crlf = text.substr(lineBreak, 2) == "\r\n";
        if (firstBreak) ini.lineEnd_ = crlf ? "\r\n" : std::string(1, text[lineBreak]);
        firstBreak = false;
        lineStart = lineBreak + (crlf ? 2 : 1);
    }
    return ini;
}

IniFile::LoadStatus IniFile::Load(const std::string& name) {
    *this = IniFile();
    namespace fs = std::filesystem;
    const fs::path path = Utf8Path(name);
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (status.type() == fs::file_type::not_found) return LoadStatus::Missing;
    // Only a regular file is opened: a FIFO or a device could block or never end.
    if (error || status.type() != fs::file_type::regular) return LoadStatus::Unreadable;
    if (fs::file_size(path, error) > kMaxFileBytes || error) return LoadStatus::Unreadable;

    std::ifstream in(path, std::ios::binary);
    if (!in) return LoadStatus::Unreadable;
    // In chunks and bounded, even if the file grows while it is read.
    std::string text;
    char chunk[64 * 1024];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
        if (text.size() > kMaxFileBytes) return LoadStatus::Unreadable;
    }
    if (in.bad()) return LoadStatus::Unreadable;
    *this = FromText(text);
    return LoadStatus::Loaded;
}

bool IniFile::Save(const std::string& path, std::string* detail) const {
    return ReplaceFileAtomically(path, ToText(), detail);
}

std::string IniFile::ToText() const {
    std::string text = byteOrderMark_ ? std::string(kUtf8Mark) : std::string();
    for (const std::string& line : lines_) {
        text += line;
        text += lineEnd_;
    }
    return text;
}

IniFile::LineKind IniFile::Classify(std::string_view line) {
    const ParsedLine parsed = Parse(line);
    LineKind kind;
    if (parsed.kind == ParsedLine::Kind::Section) kind.kind = LineKind::Kind::Section;
    if (parsed.kind == ParsedLine::Kind::Entry) kind.kind = LineKind::Kind::Entry;
    // An empty name ("[]") may come as a view of nothing at all.
    if (kind.kind != LineKind::Kind::Other && !parsed.name.empty()) {
        kind.nameStart = static_cast<std::uint32_t>(parsed.name.data() - line.data());
        kind.nameLength = static_cast<std::uint32_t>(parsed.name.size());
    }
    return kind;
}

std::string_view IniFile::NameOf(std::size_t line) const {
    return std::string_view(lines_[line]).substr(kinds_[line].nameStart, kinds_[line].nameLength);
}

// Kind and length first: most lines a lookup passes differ in one of them, and these are
// compared without looking at the line's text.
bool IniFile::IsNamed(std::size_t line, LineKind::Kind kind, std::string_view name) const {
    const LineKind& k = kinds_[line];
    return k.kind == kind && k.nameLength == name.size() && SameName(NameOf(line), name);
}

void IniFile::SetLine(std::size_t index, std::string text) {
    lines_[index] = std::move(text);
    kinds_[index] = Classify(lines_[index]);
}

void IniFile::InsertLine(std::size_t index, std::string text) {
    const auto at = static_cast<std::ptrdiff_t>(index);
    lines_.insert(lines_.begin() + at, std::move(text));
    kinds_.insert(kinds_.begin() + at, Classify(lines_[index]));
}

std::optional<std::size_t> IniFile::FindSection(std::string_view section) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (IsNamed(i, LineKind::Kind::Section, section)) return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> IniFile::FindKey(std::string_view section, std::string_view key) const {
    const auto header = FindSection(section);
    if (!header) return std::nullopt;
    for (std::size_t i = *header + 1; i < lines_.size(); ++i) {
        if (kinds_[i].kind == LineKind::Kind::Section) break;
        if (IsNamed(i, LineKind::Kind::Entry, key)) return i;
    }
    return std::nullopt;
}

namespace {

// A value in one pair of matching quotes, single or double, is read without them, as the
// desktop's profile functions read it.
std::string_view Unquoted(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

}  // namespace

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
    const auto line = FindKey(section, key);
    if (!line) return std::string(FirstChars(defaultValue, kMaxValueChars));
    return std::string(FirstChars(Unquoted(Parse(lines_[*line]).value), kMaxValueChars));
}

std::int32_t IniFile::ReadInteger(std::string_view section, std::string_view key,
                                  std::int32_t defaultValue) const {
    const auto line = FindKey(section, key);
    if (!line) return defaultValue;
    return ParseIniInteger(FirstChars(Unquoted(Parse(lines_[*line]).value), kMaxValueChars))
        .value_or(defaultValue);
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    // A line break in a value would end its line: blanks instead.
    std::string text(value);
    for (char& c : text) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    // Reading takes the blanks around a value away and then one pair of quotes. A value
    // that is in quotes of its own gets one more pair, so it reads back with its own.
    const std::string_view core = Trim(text);
    if (Unquoted(core).size() != core.size())
        text = core.front() + std::string(core) + core.front();
    std::string entry = std::string(key) + "=" + text;
    if (const auto line = FindKey(section, key)) {
        SetLine(*line, std::move(entry));
        return;
    }
    if (const auto header = FindSection(section)) {
        // After the section's last key, so blank lines and comments that lead into the next
        // section stay where they are.
        std::size_t insertAt = *header + 1;
        for (std::size_t i = *header + 1; i < lines_.size(); ++i) {
            if (kinds_[i].kind == LineKind::Kind::Section) break;
            if (kinds_[i].kind == LineKind::Kind::Entry) insertAt = i + 1;
        }
        InsertLine(insertAt, std::move(entry));
        return;
    }
    if (!lines_.empty() && !Trim(lines_.back()).empty()) InsertLine(lines_.size(), {});
    InsertLine(lines_.size(), "[" + std::string(section) + "]");
    InsertLine(lines_.size(), std::move(entry));
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
    WriteString(section, key, std::to_string(value));
}

}  // namespace ombrel
