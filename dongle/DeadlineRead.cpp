#include "DeadlineRead.h"

namespace ombrel {

int ReadWithDeadline(const ChunkReader& readChunk, Clock& clock, std::uint8_t* buffer, int n,
                     int timeoutMs, int pollMs) {
    const Clock::Duration deadline = clock.now() + std::chrono::milliseconds(timeoutMs);
    int got = 0;
    while (got < n) {
        const int r = readChunk(buffer + got, n - got);
        if (r < 0) return -1;
        got += r > n - got ? n - got : r;
        if (got >= n) break;
        if (clock.now() >= deadline) break;
        if (r == 0) clock.sleepMs(pollMs);
    }
    return got;
}

}  // namespace ombrel
