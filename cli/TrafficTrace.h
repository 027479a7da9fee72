#pragma once

#include <functional>
#include <memory>
#include <string>

#include "dongle/ForwardingAdapterLibrary.h"

namespace ombrel::cli {

// -v: every byte block the tool sends to the adapter and every block it reads back, as a
// line "> f0 ff ef" or "< f0 ff ef 35 13 89 35 fe" (the byte line of the window's trace;
// "< (nothing)" for a read that timed out empty). The lines go to `echo`, not into the
// operation's log, so the log's own lines (and a failure's line) stay what they are.
class TrafficTrace final : public ForwardingAdapterLibrary {
public:
    TrafficTrace(std::unique_ptr<AdapterLibrary> inner,
                 std::function<void(const std::string&)> echo)
        : ForwardingAdapterLibrary(std::move(inner)), echo_(std::move(echo)) {}

    FtStatus write(FtHandle handle, const std::uint8_t* data, unsigned n,
                   unsigned& written) override;
    FtStatus read(FtHandle handle, std::uint8_t* buffer, unsigned n, unsigned& got) override;

private:
    std::function<void(const std::string&)> echo_;
};

}  // namespace ombrel::cli
