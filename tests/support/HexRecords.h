#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace ombrel::testing {

// One Intel HEX record line with a correct checksum, upper-case, without line end.
inline std::string HexRecord(std::uint8_t type, std::uint16_t offset,
                             const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(data.size()),
                                       static_cast<std::uint8_t>(offset >> 8),
                                       static_cast<std::uint8_t>(offset & 0xFF), type};
    bytes.insert(bytes.end(), data.begin(), data.end());
    unsigned sum = 0;
    for (std::uint8_t b : bytes) sum += b;
    bytes.push_back(static_cast<std::uint8_t>(0u - sum));
    std::string line = ":";
    char pair[3];
    for (std::uint8_t b : bytes) {
        std::snprintf(pair, sizeof pair, "%02X", b);
        line += pair;
    }
    return line;
}

// An Intel HEX file of `bytes` from address 0, 16 bytes a record, each line ended by CR LF,
// with its end record.
inline std::string HexFile(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    for (std::size_t at = 0; at < bytes.size(); at += 16) {
        const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(at);
        const auto last =
            bytes.begin() + static_cast<std::ptrdiff_t>(std::min(at + 16, bytes.size()));
        text += HexRecord(0x00, static_cast<std::uint16_t>(at), {first, last}) + "\r\n";
    }
    return text + ":00000001FF\r\n";
}

}  // namespace ombrel::testing
