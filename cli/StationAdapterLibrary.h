#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dongle/AdapterLibrary.h"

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
class StationAdapterLibrary final : public AdapterLibrary {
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
    FtStatus readEeprom(FtHandle handle, unsigned wordOffset, std::uint16_t& value) override {
        return inner_->readEeprom(handle, wordOffset, value);
    }
    FtStatus setBaudRate(FtHandle handle, unsigned baud) override {
        return inner_->setBaudRate(handle, baud);
    }
    FtStatus setDataCharacteristics(FtHandle handle, std::uint8_t wordLength, std::uint8_t stopBits,
                                    std::uint8_t parity) override {
        return inner_->setDataCharacteristics(handle, wordLength, stopBits, parity);
    }
    FtStatus setFlowControl(FtHandle handle, std::uint16_t flow, std::uint8_t xon,
                            std::uint8_t xoff) override {
        return inner_->setFlowControl(handle, flow, xon, xoff);
    }
    FtStatus setTimeouts(FtHandle handle, unsigned readMs, unsigned writeMs) override {
        return inner_->setTimeouts(handle, readMs, writeMs);
    }
    FtStatus getStatus(FtHandle handle, unsigned& rxQueue, unsigned& txQueue,
                       unsigned& events) override {
        return inner_->getStatus(handle, rxQueue, txQueue, events);
    }
    FtStatus write(FtHandle handle, const std::uint8_t* data, unsigned n,
                   unsigned& written) override;
    FtStatus read(FtHandle handle, std::uint8_t* buffer, unsigned n, unsigned& got) override {
        return inner_->read(handle, buffer, n, got);
    }
    FtStatus purge(FtHandle handle, unsigned mask) override { return inner_->purge(handle, mask); }
    FtStatus getBitMode(FtHandle handle, std::uint8_t& pins) override {
        return inner_->getBitMode(handle, pins);
    }
    FtStatus setBitMode(FtHandle handle, std::uint8_t mask, std::uint8_t mode) override {
        return inner_->setBitMode(handle, mask, mode);
    }
    FtStatus readEepromImage(FtHandle handle, std::uint8_t* image256) override {
        return inner_->readEepromImage(handle, image256);
    }
    // The adapter's own EEPROM is never written after Ctrl-C either.
    FtStatus writeEeprom(FtHandle handle, unsigned wordOffset, std::uint16_t value) override {
        if (stop_) return FtStatus::IoError;
        return inner_->writeEeprom(handle, wordOffset, value);
    }
    FtStatus resetDevice(FtHandle handle) override { return inner_->resetDevice(handle); }

private:
    std::unique_ptr<AdapterLibrary> inner_;
    std::string location_;
    std::mutex& contexts_;
    const std::atomic<bool>& stop_;
    std::vector<unsigned> shown_;  // indices into inner_'s list
};

}  // namespace ombrel::cli
