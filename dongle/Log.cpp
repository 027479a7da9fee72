#include "Log.h"

namespace ombrel {

std::string HexByteLine(const std::uint8_t* bytes, int count) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string line;
    line.reserve(count > 0 ? static_cast<std::size_t>(count) * 3 : 0);
    for (int i = 0; i < count; ++i) {
        if (i > 0) line += ' ';
        line += kDigits[bytes[i] >> 4];
        line += kDigits[bytes[i] & 0x0F];
    }
    return line;
}

void Log::TraceExchange(const std::string& label, const std::uint8_t* bytes, int count) {
    if (!traceOn) return;
    AppendLog(label);
    AppendLog(HexByteLine(bytes, count));
}

}  // namespace ombrel
