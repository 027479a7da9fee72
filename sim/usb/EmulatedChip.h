#pragma once

#include <libusb.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UsbEmulator.h"

namespace ombrel::usbemu {

// One FTDI chip as the host sees it over USB: descriptors, the vendor control requests of
// the SIO protocol, and the two bulk endpoints of each interface. Behind it the serial line
// with its simulated unit, timed on the emulator's clock.
class EmulatedChip final : public Chip {
public:
    static constexpr int kPacketSize = 64;
    static constexpr int kStatusBytes = 2;

    EmulatedChip(const ChipSetup& setup, Clock& clock, std::uint8_t bus, std::uint8_t address);

    // Chip
    ChipKind kind() const override { return setup_.kind; }
    std::uint8_t busNumber() const override { return bus_; }
    std::uint8_t deviceAddress() const override { return address_; }
    sim::SimAdapter& line() override { return line_; }
    double lineBaud() const override { return lineBaud_; }
    bool lineIs8N1() const override { return line8N1_; }
    std::uint8_t latencyMs() const override { return latencyMs_; }
    std::uint8_t bitMode() const override { return bitMode_; }
    const std::vector<ControlRequest>& controlRequests() const override { return requests_; }
    void clearControlRequests() override { requests_.clear(); }
    bool kernelDriverAttached(int interfaceNumber) const override;
    bool claimed(int interfaceNumber) const override;
    void denyAccess(bool deny) override { accessDenied_ = deny; }
    void holdByOtherProgram(bool held) override { heldElsewhere_ = held; }
    void pullOutAtTransfer(int n) override { pullOutAt_ = transfers_ + n; }
    void pullOut() override;
    void plugIn() override;
    void shortenBulkWrites(bool on) override { shortWrites_ = on; }
    // The n-th bulk write from now (1: the next) finds the chip pulled out: a fault at a
    // point of the program's run that does not depend on how often it polls for answers.
    void pullOutAtBulkWrite(int n) { pullOutAtWrite_ = bulkWrites_ + n; }

    // USB side, called by the libusb stand-in.
    bool present() const { return present_; }
    // Counts up at every plug-in; device objects of an earlier one find the chip gone.
    unsigned generation() const { return generation_; }
    int interfaceCount() const { return setup_.kind == ChipKind::FT2232 ? 2 : 1; }
    bool accessDenied() const { return accessDenied_; }
    bool heldElsewhere() const { return heldElsewhere_; }
    libusb_device_descriptor deviceDescriptor() const;
    // The configuration descriptor, allocated; free with FreeConfigDescriptor.
    libusb_config_descriptor* newConfigDescriptor() const;
    static void FreeConfigDescriptor(libusb_config_descriptor* config);
    std::optional<std::string> stringDescriptor(std::uint8_t index) const;
    // Interface an endpoint belongs to, or -1.
    int interfaceOfEndpoint(unsigned char endpoint) const;

    // Claims and kernel drivers, per interface; the stand-in enforces libusb's rules.
    const void* claimant(int interfaceNumber) const { return claimedBy_.at(interfaceNumber); }
    void setClaimant(int interfaceNumber, const void* handle) {
        claimedBy_.at(interfaceNumber) = handle;
    }
    void setKernelDriver(int interfaceNumber, bool attached) {
        kernelDriver_.at(interfaceNumber) = attached;
    }

    // A transfer begins: false when the chip is gone (or goes at this very transfer).
    bool beginTransfer();
    // Returns the byte count of the data stage or a libusb error code.
    int control(std::uint8_t requestType, std::uint8_t request, std::uint16_t value,
                std::uint16_t index, unsigned char* data, std::uint16_t length,
                std::string& unsupported);
    // A USB port reset: the chip starts again (bit mode off, EEPROM read anew).
    void reset();
    int bulkOut(const unsigned char* data, int length, int& transferred);
    int bulkIn(unsigned char* data, int length, int& transferred);

private:
    std::array<std::uint8_t, 2> modemStatus() const;

    ChipSetup setup_;
    Clock& clock_;
    sim::SimAdapter line_;
    std::uint8_t bus_;
    std::uint8_t address_;
    bool present_ = true;
    unsigned generation_ = 0;
    double lineBaud_ = 9600;
    bool line8N1_ = true;
    std::uint8_t latencyMs_ = 16;  // the chip's own default
    std::uint8_t bitMode_ = 0;
    std::vector<ControlRequest> requests_;
    std::array<bool, 2> kernelDriver_{};
    std::array<const void*, 2> claimedBy_{};
    bool accessDenied_ = false;
    bool heldElsewhere_ = false;
    bool shortWrites_ = false;
    long transfers_ = 0;
    std::optional<long> pullOutAt_;
    long bulkWrites_ = 0;
    std::optional<long> pullOutAtWrite_;
};

}  // namespace ombrel::usbemu
