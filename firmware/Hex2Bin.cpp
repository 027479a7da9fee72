#include "Hex2Bin.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "dongle/Text.h"

namespace ombrel {
namespace {

// One fixed line buffer: a longer line is split after its 199th character and the rest is
// read as a line of its own (which then fails as a record).
constexpr std::size_t kLineBuffer = 200;
constexpr std::size_t kMaxLineLength = kLineBuffer - 1;
// ':', count, offset, type and checksum take 11 characters; the rest of a line is data pairs.
constexpr std::size_t kRecordFrame = 11;

constexpr const char* kBadFormat = "hex2bin error: bad record format";
constexpr const char* kTooShort = "hex2bin error: record length too short";
constexpr const char* kChecksum = "hex2bin error: crc checksum error";
constexpr const char* kSegment = "hex2bin error: extended segment address record not supported";
constexpr const char* kUnknownType = "hex2bin error: unknown record type %d";

constexpr std::uint8_t kData = 0x00;
constexpr std::uint8_t kEndOfFile = 0x01;
constexpr std::uint8_t kExtendedSegment = 0x02;
constexpr std::uint8_t kStartSegment = 0x03;
constexpr std::uint8_t kExtendedLinear = 0x04;
constexpr std::uint8_t kStartLinear = 0x05;

constexpr std::array<std::int8_t, 256> kDigitValue = [] {
    std::array<std::int8_t, 256> table{};
    table.fill(-1);
    for (int i = 0; i < 10; ++i) table['0' + i] = static_cast<std::int8_t>(i);
    for (int i = 0; i < 6; ++i) {
        table['a' + i] = static_cast<std::int8_t>(10 + i);
        table['A' + i] = static_cast<std::int8_t>(10 + i);
    }
    return table;
}();

inline int DigitValue(char c) {
    return kDigitValue[static_cast<unsigned char>(c)];
}

// isspace() of the "C" locale; the conversion must not change with the user's locale.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The value of every possible pair of characters, looked up instead of converted: one load a
// byte. kHoldsNul marks a pair with a NUL, which would end the line's length.
class PairTable {
public:
    static constexpr std::uint16_t kHoldsNul = 0x100;

    static const PairTable& Get() {
        static const PairTable table;
        return table;
    }

    std::uint8_t Value(const char* pair) const {
        return static_cast<std::uint8_t>(entries_[Index(pair[0], pair[1])]);
    }

    // The 8-bit sum of the `count` pairs at `text`; false when one of them holds a NUL.
    bool Sum(const char* text, std::size_t count, std::uint8_t& sum) const {
        unsigned total = 0;
        unsigned flags = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint16_t entry = entries_[Index(text[2 * i], text[2 * i + 1])];
            flags |= entry;
            total += entry;  // kHoldsNul lies above the low 8 bits
        }
        sum = static_cast<std::uint8_t>(total);
        return (flags & kHoldsNul) == 0;
    }

    // Converts `count` pairs from `text` into `bytes`.
    void Convert(const char* text, std::size_t count, std::uint8_t* bytes) const {
        for (std::size_t i = 0; i < count; ++i) bytes[i] = Value(text + 2 * i);
    }

private:
    PairTable() {
        for (unsigned high = 0; high < 256; ++high) {
            for (unsigned low = 0; low < 256; ++low) {
                const char h = static_cast<char>(high);
                const char l = static_cast<char>(low);
                entries_[Index(h, l)] = static_cast<std::uint16_t>(
                    HexPairValue(h, l) | (high == 0 || low == 0 ? kHoldsNul : 0));
            }
        }
    }
    static std::size_t Index(char high, char low) {
        return std::size_t{static_cast<unsigned char>(high)} << 8 | static_cast<unsigned char>(low);
    }

    std::array<std::uint16_t, 65536> entries_{};
};

// Reads lines as fgets() into a buffer of kLineBuffer bytes would: at most kMaxLineLength
// characters, a line end that is read stays in the line (a longer line is split and its rest
// comes as the next line), the rest of the buffer is zero, and reaching the end of the stream
// sets its end-of-file indicator. A line that fills the buffer right up to the end of the
// stream counts as reaching it. CR LF arrives as LF, as from a file opened in text mode.
// Built on istream::getline, which scans the stream's buffer in bulk.
class LineReader {
public:
    explicit LineReader(std::istream& in) : in_(in) {}

    // The number of characters read into `line` (a line may hold NUL characters); 0 when
    // nothing could be read.
    std::size_t Next(char* line) {
        std::size_t length = 0;
        if (lineEndPending_) {
            lineEndPending_ = false;
            line[length++] = '\n';
        } else if (!in_.fail()) {
            in_.getline(line, kLineBuffer);
            const auto extracted = static_cast<std::size_t>(in_.gcount());
            const std::ios_base::iostate state = in_.rdstate();
            if (state == std::ios_base::goodbit) {
                // Stopped at a line end and took it along; it belongs to the line.
                length = extracted - 1;
                if (length > 0 && line[length - 1] == '\r') {
                    line[length - 1] = '\n';
                } else if (length < kMaxLineLength) {
                    line[length++] = '\n';
                } else {
                    lineEndPending_ = true;  // no room left: the line end is the next line
                }
            } else {
                // A full buffer without line end set failbit; the end of the stream set eofbit
                // (and failbit if nothing was left). Only the end-of-file indicator stays.
                length = extracted;
                in_.clear(state & ~std::ios_base::failbit);
            }
        }
        // Past its end the line reads as zero; nothing looks further than kRecordFrame + 2.
        std::memset(line + length, 0, std::min(kLineBuffer - length, kRecordFrame + 3));
        return length;
    }

private:
    std::istream& in_;
    bool lineEndPending_ = false;
};

// The first region that takes `address`; regions without a buffer take nothing.
HexRegion* RegionFor(std::span<HexRegion> regions, std::uint32_t address) {
    for (HexRegion& region : regions) {
        const std::uint32_t masked = address & region.mask;
        if (region.start <= masked && masked <= region.end && region.HasBuffer()) return &region;
    }
    return nullptr;
}

enum class Stored { Yes, OutsideRegions, PastRegionEnd };

// Stores the `count` bytes that the pairs at `pairs` stand for; the record's checksum has
// been checked already.
Stored StoreData(const PairTable& table, std::span<HexRegion> regions, std::uint32_t address,
                 const char* pairs, std::size_t count) {
    HexRegion* region = RegionFor(regions, address);
    // A record without data bytes writes nothing, so it moves no mark and drops nothing.
    if (region == nullptr || count == 0) [[unlikely]]
        return count == 0 ? Stored::Yes : Stored::OutsideRegions;
    const std::uint32_t first = address & region->mask;
    const std::uint64_t last = std::uint64_t{first} + count - 1;
    // Not cut and not handed on: a record that does not fit its region is dropped whole.
    if (last > region->end) [[unlikely]]
        return Stored::PastRegionEnd;
    // Converted once more, straight into the region: cheaper than copying a record's few
    // bytes over from the checksum pass.
    table.Convert(pairs, count, region->buffer.data() + (first - region->start));
    region->lowest = std::min(region->lowest, first);
    region->highest = std::max(region->highest, static_cast<std::uint32_t>(last));
    return Stored::Yes;
}

// Kept out of the record loop: a file whose records all fit never comes here.
[[gnu::noinline]] void CountDropped(Stored outcome, HexDropCounts* dropped) {
    if (dropped == nullptr) return;
    if (outcome == Stored::OutsideRegions) ++dropped->outsideRegions;
    if (outcome == Stored::PastRegionEnd) ++dropped->pastRegionEnd;
}

int Stop(std::vector<std::string>* messages, std::string text) {
    if (messages != nullptr) messages->push_back(std::move(text));
    return -1;
}

}  // namespace

std::uint8_t HexPairValue(char high, char low) {
    const int h = DigitValue(high);
    const int l = DigitValue(low);
    if (h >= 0 && l >= 0) return static_cast<std::uint8_t>(h * 16 + l);

    const char pair[2] = {high, low};
    std::size_t i = 0;
    while (i < 2 && IsSpace(pair[i])) ++i;
    bool negative = false;
    if (i < 2 && (pair[i] == '+' || pair[i] == '-')) negative = pair[i++] == '-';
    unsigned value = 0;
    for (; i < 2 && DigitValue(pair[i]) >= 0; ++i) value = value * 16 + DigitValue(pair[i]);
    if (negative) value = 0u - value;
    return static_cast<std::uint8_t>(value);
}

int hex2bin(std::istream& in, std::span<HexRegion> regions, std::vector<std::string>* messages,
            HexDropCounts* dropped) {
    if (dropped != nullptr) *dropped = {};
    char line[kLineBuffer];
    std::uint32_t upperAddress = 0;
    bool endOfFileRecord = false;

    const PairTable& pairs = PairTable::Get();
    LineReader lines(in);
    while (!in.eof() && !endOfFileRecord) {
        const std::size_t read = lines.Next(line);
        if (line[0] != ':') return Stop(messages, kBadFormat);
        if (read < kRecordFrame) return Stop(messages, kTooShort);
        const unsigned count = pairs.Value(line + 1);
        if (read < 2 * count + kRecordFrame) return Stop(messages, kTooShort);
        // The line's length counts up to its first NUL: the sum pass finds one in the record.
        // All bytes of the record, its checksum included, add up to zero.
        std::uint8_t sum = 0;
        if (!pairs.Sum(line + 1, count + 5, sum)) return Stop(messages, kTooShort);
        if (sum != 0) return Stop(messages, kChecksum);
        const std::uint8_t offsetHigh = pairs.Value(line + 3);
        const std::uint8_t offsetLow = pairs.Value(line + 5);
        const std::uint8_t type = pairs.Value(line + 7);

        switch (type) {
            case kData: {
                const std::uint32_t address = (upperAddress << 16) + (offsetHigh << 8) + offsetLow;
                const Stored stored = StoreData(pairs, regions, address, line + 9, count);
                if (stored != Stored::Yes) [[unlikely]]
                    CountDropped(stored, dropped);
                break;
            }
            case kEndOfFile:
                endOfFileRecord = true;
                break;
            case kExtendedSegment:
                return Stop(messages, kSegment);
            case kStartSegment:
            case kStartLinear:
                break;
            case kExtendedLinear:
                // Always the first two data pairs, whatever the count says; on a shorter record
                // they are the checksum and what follows it on the line (zero past its end).
                upperAddress = (pairs.Value(line + 9) << 8) | pairs.Value(line + 11);
                break;
            default:
                return Stop(messages, Format(kUnknownType, type));
        }
    }
    return 0;
}

}  // namespace ombrel
