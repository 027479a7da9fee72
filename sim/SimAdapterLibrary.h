#pragma once

#include <map>
#include <memory>
#include <vector>

#include "SimAdapter.h"
#include "dongle/AdapterLibrary.h"

namespace ombrel::sim {

// The adapter library over a configurable set of virtual adapters, each with a unit
// behind it. Used by --simulate and by every test that drives the program end to end.
class SimAdapterLibrary final : public AdapterLibrary {
public:
    explicit SimAdapterLibrary(Clock& clock) : clock_(clock) {}

    SimAdapter& addAdapter(const SimAdapterConfig& config = {});
    // Another FTDI chip that the program must skip (a dual-channel FT2232H by default).
    SimAdapter& addOtherChip(FtDeviceType type = FtDeviceType::FT2232H);
    SimAdapter& adapter(std::size_t i) { return *adapters_.at(i); }
    std::size_t adapterCount() const { return adapters_.size(); }
    // The adapter behind an open handle, or nullptr.
    SimAdapter* adapterOf(FtHandle handle);
    std::size_t openHandles() const { return open_.size(); }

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
    FtStatus writeEeprom(FtHandle handle, unsigned wordOffset, std::uint16_t value) override;
    FtStatus resetDevice(FtHandle handle) override;

private:
    // The adapter behind a handle when it can be used, with the status to return otherwise.
    SimAdapter* usable(FtHandle handle, FtStatus& status);

    Clock& clock_;
    std::vector<std::unique_ptr<SimAdapter>> adapters_;
    std::vector<SimAdapter*> snapshot_;
    std::map<FtHandle, SimAdapter*> open_;
    FtHandle nextHandle_ = 0x100;
};

}  // namespace ombrel::sim
