#pragma once

#include <memory>
#include <utility>

#include "dongle/AdapterLibrary.h"

namespace ombrel {

// An adapter library that passes every call on to another one; a wrapper derives from it
// and overrides only the calls it changes, so a call added to the seam later reaches the
// wrapped library instead of silently falling back to the seam's default.
class ForwardingAdapterLibrary : public AdapterLibrary {
public:
    explicit ForwardingAdapterLibrary(std::unique_ptr<AdapterLibrary> inner)
        : inner_(std::move(inner)) {}

    FtStatus createDeviceInfoList(unsigned& count) override {
        return inner_->createDeviceInfoList(count);
    }
    FtStatus getDeviceInfoDetail(unsigned index, FtDeviceInfo& info) override {
        return inner_->getDeviceInfoDetail(index, info);
    }
    FtStatus open(unsigned index, FtHandle& handle) override { return inner_->open(index, handle); }
    FtStatus close(FtHandle handle) override { return inner_->close(handle); }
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
                   unsigned& written) override {
        return inner_->write(handle, data, n, written);
    }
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
    FtStatus writeEeprom(FtHandle handle, unsigned wordOffset, std::uint16_t value) override {
        return inner_->writeEeprom(handle, wordOffset, value);
    }
    FtStatus resetDevice(FtHandle handle) override { return inner_->resetDevice(handle); }

protected:
    std::unique_ptr<AdapterLibrary> inner_;
};

}  // namespace ombrel
