#pragma once

#include <map>
#include <memory>
#include <vector>

#include "AdapterLibrary.h"
#include "Clock.h"

struct ftdi_context;

namespace ombrel {

// The adapter library on libftdi1, for real adapters on Linux. Works around what libftdi 1.5
// does differently from the vendor's driver: reads that do not wait, no transmit-queue
// count, a baud rate that bit-bang mode falsifies, one EEPROM word per request.
class LibFtdiBackend final : public AdapterLibrary {
public:
    explicit LibFtdiBackend(Clock& clock);
    ~LibFtdiBackend() override;
    LibFtdiBackend(const LibFtdiBackend&) = delete;
    LibFtdiBackend& operator=(const LibFtdiBackend&) = delete;

    FtStatus createDeviceInfoList(unsigned& count) override;
    FtStatus getDeviceInfoDetail(unsigned index, FtDeviceInfo& info) override;
    FtStatus open(unsigned index, FtHandle& handle) override;
    FtStatus close(FtHandle handle) override;
    FtStatus readEeprom(FtHandle handle, unsigned wordOffset, std::uint16_t& value) override;
    FtStatus setBaudRate(FtHandle handle, unsigned baud) override;
    FtStatus setDataCharacteristics(FtHandle handle, std::uint8_t wordLength, std::uint8_t stopBits,
                                    std::uint8_t parity) override;
    FtStatus setFlowControl(FtHandle handle, std::uint16_t flow, std::uint8_t xon,
                            std::uint8_t xoff) override;
    FtStatus setTimeouts(FtHandle handle, unsigned readMs, unsigned writeMs) override;
    FtStatus getStatus(FtHandle handle, unsigned& rxQueue, unsigned& txQueue,
                       unsigned& events) override;
    FtStatus write(FtHandle handle, const std::uint8_t* data, unsigned n,
                   unsigned& written) override;
    FtStatus read(FtHandle handle, std::uint8_t* buffer, unsigned n, unsigned& got) override;
    FtStatus purge(FtHandle handle, unsigned mask) override;
    FtStatus getBitMode(FtHandle handle, std::uint8_t& pins) override;
    FtStatus setBitMode(FtHandle handle, std::uint8_t mask, std::uint8_t mode) override;
    FtStatus readEepromImage(FtHandle handle, std::uint8_t* image256) override;
    FtStatus writeEeprom(FtHandle handle, unsigned wordOffset, std::uint16_t value) override;
    FtStatus resetDevice(FtHandle handle) override;

private:
    struct Port;
    // A listed device: what it is and where it sits on the bus, nothing of the libusb
    // session that listed it.
    struct Listed {
        FtDeviceInfo info;
        std::uint8_t bus = 0;
        std::uint8_t address = 0;
    };
    Port* find(FtHandle handle);

    Clock& clock_;
    std::vector<Listed> listed_;
    std::map<FtHandle, std::unique_ptr<Port>> ports_;
    FtHandle nextHandle_ = 1;
};

}  // namespace ombrel
