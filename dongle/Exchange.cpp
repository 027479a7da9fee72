#include "Exchange.h"

namespace ombrel {

std::array<std::uint8_t, 3> CommandFrame(std::uint8_t b0, std::uint8_t b1) {
    return {b0, b1, static_cast<std::uint8_t>(b0 + b1)};
}

std::uint8_t Sum8(const std::uint8_t* bytes, int n) {
    unsigned sum = 0;
    for (int i = 0; i < n; ++i) sum += bytes[i];
    return static_cast<std::uint8_t>(sum);
}

int SendTraced(Link link, const std::string& label, FtHandle handle, const std::uint8_t* bytes,
               int n) {
    link.log.TraceExchange(label, bytes, n);
    return link.adapters.WriteBytes(handle, bytes, n);
}

int ExpectPair(Link link, const std::string& label, FtHandle handle, std::uint8_t first,
               std::uint8_t second) {
    std::uint8_t got[2] = {0, 0};
    const int a = link.adapters.ReadBytes(handle, &got[0], 1);
    // The second byte lands behind whatever the first read delivered.
    const int b = link.adapters.ReadBytes(handle, &got[a > 0 ? 1 : 0], 1);
    const int sum = a + b;
    link.log.TraceExchange(label, got, sum < 0 ? 0 : sum);
    return sum == 2 && got[0] == first && got[1] == second ? 0 : -1;
}

int ExpectByte(Link link, const std::string& label, FtHandle handle, std::uint8_t& expected) {
    std::uint8_t got = 0;
    const int n = link.adapters.ReadBytes(handle, &got, 1);
    link.log.TraceExchange(label, &got, n == 1 ? 1 : 0);
    if (n != 1) return -1;
    const bool match = got == expected;
    expected = got;
    return match ? 0 : -1;
}

OpenOutcome OpenOnDemand(AdapterLayer& adapters, FtHandle& handle, std::uint32_t portId,
                         unsigned baud) {
    if (handle != 0) return OpenOutcome::AlreadyOpen;
    handle = adapters.OpenAdapter(portId, baud);
    return handle != 0 ? OpenOutcome::Opened : OpenOutcome::Failed;
}

void SendFrameAndSkipEcho(AdapterLayer& adapters, FtHandle handle,
                          const std::array<std::uint8_t, 3>& frame) {
    adapters.WriteBytes(handle, frame.data(), 3);
    std::uint8_t echo[3];
    adapters.ReadBytes(handle, echo, 3);
}

}  // namespace ombrel
