#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sim/SimAdapter.h"

// FTDI chips emulated at the USB level, behind a stand-in for libusb-1.0. The stand-in is a
// shared library with libusb's soname; loaded in place of the system's libusb, it lets the
// real libftdi1 and the real adapter backend run end to end against simulated units, and it
// checks libusb's own rules on the way.
//
// The control surface below is all virtual, so a program can reach it through dlsym()
// without linking the stand-in.
namespace ombrel::usbemu {

enum class ChipKind {
    FT232R,  // 0403:6001, bcdDevice 0x0600
    FTX,     // 0403:6015, bcdDevice 0x1000
    FT2232,  // 0403:6010, bcdDevice 0x0700, two interfaces
};

struct ChipSetup {
    ChipKind kind = ChipKind::FT232R;
    // EEPROM words 0x43/0x44, the unit behind the line and the CBUS levels at power-on.
    sim::SimAdapterConfig line;
    std::string serial = "OMB00001";
    // ftdi_sio claims every FTDI chip as it is plugged in.
    bool kernelDriverAttached = true;
};

// One vendor control request as the chip received it.
struct ControlRequest {
    std::uint8_t requestType = 0;
    std::uint8_t request = 0;
    std::uint16_t value = 0;
    std::uint16_t index = 0;
    bool operator==(const ControlRequest&) const = default;
};

class Chip {
public:
    virtual ~Chip() = default;

    virtual ChipKind kind() const = 0;
    virtual std::uint8_t busNumber() const = 0;
    virtual std::uint8_t deviceAddress() const = 0;
    // The serial line with the simulated unit on it (transcript, pins, unit).
    virtual sim::SimAdapter& line() = 0;

    // What the program set up, as the chip understood it.
    virtual double lineBaud() const = 0;  // decoded from the divisor
    virtual bool lineIs8N1() const = 0;
    virtual std::uint8_t latencyMs() const = 0;
    virtual std::uint8_t bitMode() const = 0;
    virtual const std::vector<ControlRequest>& controlRequests() const = 0;
    virtual void clearControlRequests() = 0;

    virtual bool kernelDriverAttached(int interfaceNumber) const = 0;
    virtual bool claimed(int interfaceNumber) const = 0;

    // Faults, each as a technician meets it.
    // No udev rule: opening the device is refused with LIBUSB_ERROR_ACCESS.
    virtual void denyAccess(bool deny) = 0;
    // Another program has claimed the interface: claiming fails with LIBUSB_ERROR_BUSY.
    virtual void holdByOtherProgram(bool held) = 0;
    // The n-th transfer from now (1: the next; control or bulk) finds the chip pulled out;
    // from then on every call on it fails with LIBUSB_ERROR_NO_DEVICE.
    virtual void pullOutAtTransfer(int n) = 0;
    virtual void pullOut() = 0;
    // Plugged back in: a new device address, the kernel driver attached again.
    virtual void plugIn() = 0;
    // Every bulk write takes all but its last byte and then times out.
    virtual void shortenBulkWrites(bool on) = 0;
};

class Emulator {
public:
    virtual ~Emulator() = default;

    virtual Chip& addChip(const ChipSetup& setup) = 0;
    virtual std::size_t chipCount() const = 0;
    virtual Chip& chip(std::size_t i) = 0;
    // Takes every chip away; only while no handle is open.
    virtual void removeAllChips() = 0;

    // A broken libusb rule is reported here. Without a handler it is printed and the
    // process aborts, so nothing goes unseen.
    virtual void onRuleBroken(std::function<void(const std::string&)> handler) = 0;
    virtual const std::vector<std::string>& brokenRules() const = 0;
    virtual void clearBrokenRules() = 0;

    virtual int liveContexts() const = 0;
    virtual int openHandles() const = 0;
};

}  // namespace ombrel::usbemu

extern "C" {
// The one emulator of the process.
ombrel::usbemu::Emulator* ombrel_usbemu();
}
