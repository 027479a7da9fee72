#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dongle/ForwardingAdapterLibrary.h"

namespace ombrel::cli {

// A station worker's adapter library: its own backend instance (its own libusb/libftdi
// context, its own clock), showing only the one adapter the worker serves, so the port
// search of an open never opens an adapter another worker is using. Listing, opening and
// closing run under the station's one lock, because creating and ending library contexts
// must not race; byte I/O runs freely.
//
// Once `stop` is set (Ctrl-C), nothing more is written and nothing more opened: the next
// frame the operation would send fails as on a pulled adapter, so no unit ever gets half a
// frame. Pin changes and closing still go through, so the unit can be let go cleanly.
class StationAdapterLibrary final : public ForwardingAdapterLibrary {
public:
    // `location` "" shows every device of `inner` (a simulated worker's own single adapter).
    StationAdapterLibrary(std::unique_ptr<AdapterLibrary> inner, std::string location,
                          std::mutex& contexts, const std::atomic<bool>& stop);
    ~StationAdapterLibrary() override;
    StationAdapterLibrary(const StationAdapterLibrary&) = delete;
    StationAdapterLibrary& operator=(const StationAdapterLibrary&) = delete;

    FtStatus createDeviceInfoList(unsigned& count) override;
    FtStatus getDeviceInfoDetail(unsigned index, FtDeviceInfo& info) override;
    FtStatus open(unsigned index, FtHandle& handle) override;
    FtStatus close(FtHandle handle) override;
    FtStatus write(FtHandle handle, const std::uint8_t* data, unsigned n,
                   unsigned& written) override;
    // The adapter's own EEPROM is never written after Ctrl-C either.
    FtStatus writeEeprom(FtHandle handle, unsigned wordOffset, std::uint16_t value) override {
        if (stop_) return FtStatus::IoError;
        return inner_->writeEeprom(handle, wordOffset, value);
    }

private:
    std::string location_;
    std::mutex& contexts_;
    const std::atomic<bool>& stop_;
    std::vector<unsigned> shown_;  // indices into inner_'s list
};

}  // namespace ombrel::cli
