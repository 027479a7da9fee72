#pragma once

#include <functional>
#include <memory>
#include <string>

#include "dongle/AdapterLibrary.h"

namespace ombrel::cli {

// -v: every byte block the tool sends to the adapter and every block it reads back, as a
// line "> f0 ff ef" or "< f0 ff ef 35 13 89 35 fe" (the byte line of the window's trace;
// "< (nothing)" for a read that timed out empty). The lines go to `echo`, not into the
// operation's log, so the log's own lines (and a failure's line) stay what they are.
class TrafficTrace final : public AdapterLibrary {
public:
    TrafficTrace(std::unique_ptr<AdapterLibrary> inner,
                 std::function<void(const std::string&)> echo)
        : inner_(std::move(inner)), echo_(std::move(echo)) {}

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
                   unsigned& written) override;
    FtStatus read(FtHandle handle, std::uint8_t* buffer, unsigned n, unsigned& got) override;
    FtStatus purge(FtHandle handle, unsigned mask) override { return inner_->purge(handle, mask); }
    FtStatus getBitMode(FtHandle handle, std::uint8_t& pins) override {
        return inner_->getBitMode(handle, pins);
    }
    FtStatus setBitMode(FtHandle handle, std::uint8_t mask, std::uint8_t mode) override {
        return inner_->setBitMode(handle, mask, mode);
    }

private:
    std::unique_ptr<AdapterLibrary> inner_;
    std::function<void(const std::string&)> echo_;
};

}  // namespace ombrel::cli
