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
constexpr std::size_t kMaxDataBytes = (kMaxLineLength - kRecordFrame) / 2;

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

int DigitValue(char c) {
    return kDigitValue[static_cast<unsigned char>(c)];
}

// isspace() of the "C" locale; the conversion must not change with the user's locale.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::uint8_t PairAt(const char* line, std::size_t index) {
    return HexPairValue(line[index], line[index + 1]);
}

using Traits = std::char_traits<char>;

// Reads one line as fgets() would into a buffer of kLineBuffer bytes: at most kMaxLineLength
// characters, a line end that is read stays in the line, the rest of the buffer is zero.
// Reaching the end of the stream sets its end-of-file indicator; a line that fills the buffer
// right up to the end of the stream counts as reaching it. Returns the characters stored.
std::size_t ReadLine(std::istream& in, char* line) {
    std::memset(line, 0, kLineBuffer);
    std::streambuf* source = in.rdbuf();
    if (source == nullptr || in.fail()) return 0;
    std::size_t length = 0;
    Traits::int_type next = source->sgetc();
    while (!Traits::eq_int_type(next, Traits::eof())) {
        char c = Traits::to_char_type(next);
        next = source->snextc();
        if (c == '\r' && Traits::eq_int_type(next, Traits::to_int_type('\n'))) {
            c = '\n';
            next = source->snextc();
        }
        line[length++] = c;
        if (c == '\n') return length;  // the next line is not looked at
        if (length == kMaxLineLength) break;
    }
    if (Traits::eq_int_type(next, Traits::eof())) in.setstate(std::ios_base::eofbit);
    return length;
}

// The first region that takes `address`; regions without a buffer take nothing.
HexRegion* RegionFor(std::span<HexRegion> regions, std::uint32_t address) {
    for (HexRegion& region : regions) {
        const std::uint32_t masked = address & region.mask;
        if (region.start <= masked && masked <= region.end && region.HasBuffer()) return &region;
    }
    return nullptr;
}

void StoreData(std::span<HexRegion> regions, std::uint32_t address, const std::uint8_t* data,
               std::size_t count) {
    HexRegion* region = RegionFor(regions, address);
    // A record without data bytes writes nothing, so it moves no mark either.
    if (region == nullptr || count == 0) return;
    const std::uint32_t first = address & region->mask;
    const std::uint64_t last = std::uint64_t{first} + count - 1;
    // Not cut and not handed on: a record that does not fit its region is dropped whole.
    if (last > region->end) return;
    std::memcpy(region->buffer.data() + (first - region->start), data, count);
    region->lowest = std::min(region->lowest, first);
    region->highest = std::max(region->highest, static_cast<std::uint32_t>(last));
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

int hex2bin(std::istream& in, std::span<HexRegion> regions, std::vector<std::string>* messages) {
    char line[kLineBuffer];
    std::array<std::uint8_t, kMaxDataBytes> data{};
    std::uint32_t upperAddress = 0;
    bool endOfFileRecord = false;

    while (!in.eof() && !endOfFileRecord) {
        const std::size_t length = strnlen(line, ReadLine(in, line));
        if (line[0] != ':') return Stop(messages, kBadFormat);
        if (length < kRecordFrame) return Stop(messages, kTooShort);
        const unsigned count = PairAt(line, 1);
        if (length < 2 * count + kRecordFrame) return Stop(messages, kTooShort);

        const std::uint8_t offsetHigh = PairAt(line, 3);
        const std::uint8_t offsetLow = PairAt(line, 5);
        const std::uint8_t type = PairAt(line, 7);
        unsigned sum = count + offsetHigh + offsetLow + type;
        for (unsigned i = 0; i < count; ++i) {
            data[i] = PairAt(line, 9 + 2 * i);
            sum += data[i];
        }
        const std::uint8_t checksum = PairAt(line, 9 + 2 * count);
        if (static_cast<std::uint8_t>(0u - sum) != checksum) return Stop(messages, kChecksum);

        switch (type) {
            case kData: {
                const std::uint32_t address = (upperAddress << 16) + (offsetHigh << 8) + offsetLow;
                StoreData(regions, address, data.data(), count);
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
                upperAddress = (PairAt(line, 9) << 8) | PairAt(line, 11);
                break;
            default:
                return Stop(messages, Format(kUnknownType, type));
        }
    }
    return 0;
}

}  // namespace ombrel
