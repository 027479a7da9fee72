#pragma once

// What the soak runs print of the process's memory.
#include <malloc.h>

#include <fstream>

namespace ombrel::bench {

// Allocated bytes, whether malloc took them from its arenas or mapped them of their own.
inline long HeapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<long>(m.uordblks + m.hblkhd);
}

inline long ResidentKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4;
}

}  // namespace ombrel::bench
