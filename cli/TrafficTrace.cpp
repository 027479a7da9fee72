/*
 * Wraps another adapter library and passes each write and read through unchanged, echoing the
 * bytes actually moved as one hex line whatever status the call returned.
 */
#include "cli/TrafficTrace.h"

#include "dongle/Log.h"

namespace ombrel::cli {

FtStatus TrafficTrace::write(FtHandle handle, const std::uint8_t* data, unsigned n,
                             unsigned& written) {
    const FtStatus status = inner_->write(handle, data, n, written);
    // Echoes the `written` bytes, not `n`.
    echo_("> " + HexByteLine(data, static_cast<int>(written)));
    return status;
}

FtStatus TrafficTrace::read(FtHandle handle, std::uint8_t* buffer, unsigned n, unsigned& got) {
    const FtStatus status = inner_->read(handle, buffer, n, got);
    echo_(got > 0 ? "< " + HexByteLine(buffer, static_cast<int>(got)) : "< (nothing)");
    return status;
}

}  // namespace ombrel::cli
