#pragma once

#include <cstdint>
#include <istream>
#include <span>
#include <string>
#include <vector>

#include "firmware/HexRegion.h"

namespace ombrel {

// Data records that hex2bin read without error but did not store.
struct HexDropCounts {
    int outsideRegions = 0;  // no region holds the record's first address
    int pastRegionEnd = 0;   // its first address lies in a region, its last one beyond that end

    bool operator==(const HexDropCounts&) const = default;
};

// Reads an Intel HEX file (16-bit offsets, extended linear addresses), one record per line,
// into `regions`, which InitRegion has set up; a data record goes into the first region whose
// range holds its masked address. Records outside every region, and records that run past the
// end of the region holding their first address, are dropped without an error.
//
// `in` is read from where it stands up to the end-of-file record or the end of the stream; a
// CR LF line end counts as one LF, as a text-mode file would deliver it. Returns 0, or -1 at
// the first error; then, if `messages` is given, the error's text is appended to it. Nothing
// is rolled back: the regions keep what the records before the error stored.
//
// If `dropped` is given, it is set to the number of dropped data records of this call, up to
// the error if there is one. A data record without data bytes has nothing to drop and is
// counted nowhere, wherever its address lies.
int hex2bin(std::istream& in, std::span<HexRegion> regions, std::vector<std::string>* messages,
            HexDropCounts* dropped = nullptr);

// The byte a HEX pair stands for, converted as the C library's strtoul(pair, nullptr, 16) does
// it in the "C" locale, cut to 8 bits: leading white space and a sign are taken, conversion
// stops at the first non-digit. A malformed pair thus gives some value, and the record's
// checksum decides.
std::uint8_t HexPairValue(char high, char low);

}  // namespace ombrel
