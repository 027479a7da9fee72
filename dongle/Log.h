#pragma once

#include <cstdint>
#include <string>

namespace ombrel {

// Where every device operation reports: the main window's log in the program, a recorder
// in tests. Texts arrive already looked up in the message catalog (UTF-8).
class Log {
public:
    virtual ~Log() = default;
    virtual void AppendLog(const std::string& line) = 0;
    virtual void ClearLog() = 0;

    // The label line, then the bytes as lower-case hex pairs separated by one blank (an
    // empty line for no bytes). Does nothing while the trace switch is off.
    void TraceExchange(const std::string& label, const std::uint8_t* bytes, int count);

    bool traceOn = true;
};

// "0a 00 f0": the byte line of a trace.
std::string HexByteLine(const std::uint8_t* bytes, int count);

}  // namespace ombrel
