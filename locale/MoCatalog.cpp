#include "locale/MoCatalog.h"

#include <algorithm>
#include <fstream>

namespace ombrel {
namespace {

constexpr std::uint32_t kMagic = 0x950412de;
constexpr std::uint32_t kSwappedMagic = 0xde120495;
constexpr std::size_t kHeaderSize = 28;

class Reader {
public:
    Reader(const std::string& bytes, bool bigEndian) : bytes_(bytes), bigEndian_(bigEndian) {}

    // The 32-bit word at `offset`; the caller has checked that it lies inside the file.
    std::uint32_t Word(std::uint64_t offset) const {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const auto byte = static_cast<unsigned char>(bytes_[offset + (bigEndian_ ? i : 3 - i)]);
            value = (value << 8) | byte;
        }
        return value;
    }

    // The string described at `descriptor` (length, then offset), without its NUL, or
    // nothing when it does not lie inside the file with its NUL.
    std::optional<std::string_view> String(std::uint64_t descriptor) const {
        const std::uint64_t length = Word(descriptor);
        const std::uint64_t offset = Word(descriptor + 4);
        if (offset + length >= bytes_.size() || bytes_[offset + length] != '\0')
            return std::nullopt;
        return std::string_view(bytes_.data() + offset, length);
    }

private:
    const std::string& bytes_;
    bool bigEndian_;
};

std::string_view UpToFirstNul(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

}  // namespace

std::optional<MoCatalog> MoCatalog::Parse(std::string bytes) {
    if (bytes.size() < kHeaderSize) return std::nullopt;
    const std::uint32_t magic = Reader(bytes, false).Word(0);
    if (magic != kMagic && magic != kSwappedMagic) return std::nullopt;
    const Reader reader(bytes, magic == kSwappedMagic);
    // Major revision 1 adds strings that depend on the system; its plain strings read as
    // those of revision 0.
    const std::uint32_t majorRevision = reader.Word(4) >> 16;
    if (majorRevision > 1) return std::nullopt;
    const std::uint64_t count = reader.Word(8);
    const std::uint64_t originals = reader.Word(12);
    const std::uint64_t translations = reader.Word(16);
    if (originals + 8 * count > bytes.size() || translations + 8 * count > bytes.size())
        return std::nullopt;

    MoCatalog catalog(std::move(bytes));
    const Reader stored(*catalog.bytes_, magic == kSwappedMagic);
    catalog.entries_.reserve(count);
    for (std::uint64_t i = 0; i < count; ++i) {
        const auto original = stored.String(originals + 8 * i);
        const auto translation = stored.String(translations + 8 * i);
        if (!original || !translation) return std::nullopt;
        catalog.entries_.push_back({UpToFirstNul(*original), translation->data(), i});
    }
    // A stable sort keeps the first of equal originals in front, and the search finds it.
    std::stable_sort(catalog.entries_.begin(), catalog.entries_.end(),
                     [](const Entry& a, const Entry& b) { return a.original < b.original; });
    return catalog;
}

std::optional<MoCatalog> MoCatalog::Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    // Read through the stream, not its buffer: a read error (a folder by that name) then
    // marks the stream instead of throwing.
    std::string bytes;
    char chunk[4096];
    while (in.read(chunk, sizeof chunk), in.gcount() > 0)
        bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
    if (in.bad()) return std::nullopt;
    return Parse(std::move(bytes));
}

const char* MoCatalog::Find(std::string_view original) const {
    const auto found = std::lower_bound(
        entries_.begin(), entries_.end(), original,
        [](const Entry& entry, std::string_view text) { return entry.original < text; });
    if (found == entries_.end() || found->original != original) return nullptr;
    return found->translation;
}

std::vector<std::string_view> MoCatalog::Originals() const {
    std::vector<std::string_view> originals(entries_.size());
    for (const auto& entry : entries_) originals[entry.position] = entry.original;
    return originals;
}

}  // namespace ombrel
