// libFuzzer target for the HEX reader. Each input is read as a HEX file by hex2bin and, for
// comparison, by a plain reading of the same rules (fgets-style lines, strtoul per pair) that
// favours being obviously right over being fast. Both must agree on the result, the message
// and every byte and mark of the regions; the sanitizers watch for memory and UB faults.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "firmware/Hex2Bin.h"
#include "firmware/HexRegion.h"

namespace {

using ombrel::HexRegion;

// Regions as the update command sets them up, plus a masked one high up, and a released one
// in front of all that must take nothing.
std::vector<HexRegion> MakeRegions() {
    std::vector<HexRegion> regions(4);
    ombrel::InitRegion(0x0000, 0x0000, 0xFFFFFFFF, 0x00, regions[0]);
    ombrel::FreeRegion(regions[0]);
    ombrel::InitRegion(0x0000, 0x39FF, 0xFFFFFFFF, 0xFF, regions[1]);
    ombrel::InitRegion(0x3A00, 0x3FFF, 0xFFFFFFFF, 0xFF, regions[2]);
    ombrel::InitRegion(0x10000000, 0x100000FF, 0xF00000FF, 0x5A, regions[3]);
    return regions;
}

struct Source {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;
    bool eof = false;
};

// fgets() into 200 bytes on a text-mode file: CR LF arrives as LF; a line that fills the
// buffer right up to the end of the input counts as reaching the end.
void ReadLine(Source& in, char (&line)[200]) {
    std::memset(line, 0, sizeof line);
    std::size_t n = 0;
    while (n < 199) {
        if (in.pos >= in.size) {
            in.eof = true;
            return;
        }
        char c = static_cast<char>(in.data[in.pos++]);
        if (c == '\r' && in.pos < in.size && in.data[in.pos] == '\n') {
            c = '\n';
            ++in.pos;
        }
        line[n++] = c;
        if (c == '\n') return;
    }
    if (in.pos >= in.size) in.eof = true;
}

unsigned Pair(const char* line, std::size_t at) {
    const char text[3] = {line[at], line[at + 1], '\0'};
    return std::strtoul(text, nullptr, 16) & 0xFF;
}

int Reference(Source& in, std::vector<HexRegion>& regions, std::vector<std::string>& messages) {
    const auto stop = [&](std::string text) {
        messages.push_back(std::move(text));
        return -1;
    };
    std::uint32_t upper = 0;
    bool end = false;
    char line[200];
    while (!in.eof && !end) {
        ReadLine(in, line);
        if (line[0] != ':') return stop("hex2bin error: bad record format");
        const std::size_t length = std::strlen(line);
        if (length < 11) return stop("hex2bin error: record length too short");
        const unsigned n = Pair(line, 1);
        if (length < 2 * n + 11) return stop("hex2bin error: record length too short");
        const unsigned offset = Pair(line, 3) << 8 | Pair(line, 5);
        const unsigned type = Pair(line, 7);
        std::vector<std::uint8_t> data(n);
        unsigned sum = n + (offset >> 8) + (offset & 0xFF) + type;
        for (unsigned i = 0; i < n; ++i)
            sum += data[i] = static_cast<std::uint8_t>(Pair(line, 9 + 2 * i));
        if (((0x100 - (sum & 0xFF)) & 0xFF) != Pair(line, 9 + 2 * n)) {
            return stop("hex2bin error: crc checksum error");
        }
        if (type == 0x00) {
            const std::uint32_t address = upper * 65536u + offset;
            for (HexRegion& r : regions) {
                const std::uint32_t masked = address & r.mask;
                if (r.buffer.empty() || masked < r.start || masked > r.end) continue;
                const std::uint64_t last = std::uint64_t{masked} + n - 1;
                if (n > 0 && last <= r.end) {
                    std::memcpy(&r.buffer[masked - r.start], data.data(), n);
                    if (masked < r.lowest) r.lowest = masked;
                    if (last > r.highest) r.highest = static_cast<std::uint32_t>(last);
                }
                break;
            }
        } else if (type == 0x01) {
            end = true;
        } else if (type == 0x02) {
            return stop("hex2bin error: extended segment address record not supported");
        } else if (type == 0x04) {
            upper = Pair(line, 9) * 256 + Pair(line, 11);
        } else if (type > 0x05) {
            return stop("hex2bin error: unknown record type " + std::to_string(type));
        }
    }
    return 0;
}

bool SameRegions(const std::vector<HexRegion>& a, const std::vector<HexRegion>& b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].lowest != b[i].lowest || a[i].highest != b[i].highest ||
            a[i].buffer != b[i].buffer) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<HexRegion> regions = MakeRegions();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::vector<std::string> messages;
    const int result = ombrel::hex2bin(in, regions, &messages);

    std::vector<HexRegion> expected = MakeRegions();
    Source source{data, size};
    std::vector<std::string> expectedMessages;
    const int expectedResult = Reference(source, expected, expectedMessages);

    if (result != expectedResult || messages != expectedMessages ||
        !SameRegions(regions, expected) || in.eof() != source.eof) {
        std::abort();
    }
    return 0;
}
