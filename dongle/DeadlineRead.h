#pragma once

#include <cstdint>
#include <functional>

#include "Clock.h"

namespace ombrel {

// One non-blocking read from a device: the bytes available now (0 or more, at most `max`)
// or a negative value on error.
using ChunkReader = std::function<int(std::uint8_t* buffer, int max)>;

// Reads n bytes with a time-out, for backends whose read returns at once with whatever has
// arrived. Loops against a monotonic deadline; returns the count read (fewer than n when
// the time-out ran out) or -1 when a chunk read fails. `pollMs` is the pause between
// empty reads so the loop does not spin.
int ReadWithDeadline(const ChunkReader& readChunk, Clock& clock, std::uint8_t* buffer, int n,
                     int timeoutMs, int pollMs = 1);

}  // namespace ombrel
