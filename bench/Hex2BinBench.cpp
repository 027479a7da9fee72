// hex2bin against plain line reading of the same file: the reader should cost little beyond
// reading its lines. Both run interleaved in every iteration, on the same kind of stream (a
// file opened for reading), and the ratio of their times is reported as a counter.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "firmware/Hex2Bin.h"
#include "firmware/HexRegion.h"

namespace {

// The thread's CPU time: other work on the machine then shifts the ratio less.
struct ThreadCpuClock {
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<ThreadCpuClock>;
    static time_point now() {
        timespec t{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return time_point(std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec));
    }
};
using Clock = ThreadCpuClock;

constexpr std::uint32_t kSplit = 0x3A00;
constexpr std::uint32_t kImageEnd = 0x4000;
constexpr std::size_t kBytesPerRecord = 16;

std::string DataRecord(std::uint16_t offset, std::uint32_t seed) {
    unsigned sum = kBytesPerRecord + (offset >> 8) + (offset & 0xFF);
    char line[64];
    int at = std::snprintf(line, sizeof line, ":%02X%04X00", unsigned{kBytesPerRecord}, offset);
    for (std::size_t i = 0; i < kBytesPerRecord; ++i) {
        const unsigned byte = (seed * 31 + i * 7) & 0xFF;
        sum += byte;
        at += std::snprintf(line + at, sizeof line - at, "%02X", byte);
    }
    std::snprintf(line + at, sizeof line - at, "%02X\n", (0u - sum) & 0xFF);
    return line;
}

// Records of 16 data bytes over the whole image, starting again at address 0 until the file
// has at least `minBytes`; then the end-of-file record.
std::filesystem::path WriteHexFile(const std::string& name, std::size_t minBytes) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("ombrel-bench-" + std::to_string(::getpid()) + "-" + name + ".hex");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::size_t written = 0;
    std::uint32_t record = 0;
    do {
        for (std::uint32_t address = 0; address < kImageEnd; address += kBytesPerRecord) {
            const std::string line = DataRecord(static_cast<std::uint16_t>(address), record++);
            out << line;
            written += line.size();
        }
    } while (written < minBytes);
    out << ":00000001FF\n";
    return path;
}

std::size_t ReadLinesOnly(const std::filesystem::path& path) {
    std::ifstream in(path);
    char line[200];
    std::size_t lines = 0;
    while (in.getline(line, sizeof line)) ++lines;
    return lines;
}

void ReadAgainstBaseline(benchmark::State& state, std::size_t minBytes, const char* name) {
    const auto path = WriteHexFile(name, minBytes);
    ombrel::HexRegion regions[2];
    ombrel::InitRegion(0x0000, kSplit - 1, 0xFFFFFFFF, 0xFF, regions[0]);
    ombrel::InitRegion(kSplit, kImageEnd - 1, 0xFFFFFFFF, 0xFF, regions[1]);

    Clock::duration baseline{};
    Clock::duration reader{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(ReadLinesOnly(path));
        const auto t1 = Clock::now();
        std::ifstream in(path);
        const int result = ombrel::hex2bin(in, regions, nullptr);
        const auto t2 = Clock::now();
        if (result != 0 || regions[0].highest != kSplit - 1 || regions[1].lowest != kSplit) {
            state.SkipWithError("hex2bin did not read the whole image");
            break;
        }
        baseline += t1 - t0;
        reader += t2 - t1;
    }
    const auto micros = [](Clock::duration d) {
        return std::chrono::duration<double, std::micro>(d).count();
    };
    using benchmark::Counter;
    state.counters["baseline_us"] = Counter(micros(baseline), Counter::kAvgIterations);
    state.counters["hex2bin_us"] = Counter(micros(reader), Counter::kAvgIterations);
    state.counters["ratio"] = baseline.count() > 0 ? micros(reader) / micros(baseline) : 0.0;
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
    std::filesystem::remove(path);
}

void BM_Hex2BinFullImage(benchmark::State& state) {
    ReadAgainstBaseline(state, 0, "image");
}
void BM_Hex2BinOneMiB(benchmark::State& state) {
    ReadAgainstBaseline(state, std::size_t{1} << 20, "1mib");
}

}  // namespace

BENCHMARK(BM_Hex2BinFullImage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Hex2BinOneMiB)->Unit(benchmark::kMillisecond);
