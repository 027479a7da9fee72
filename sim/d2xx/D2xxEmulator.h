#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sim/SimAdapter.h"

// FTDI chips behind an emulated D2XX library: a shared library with D2XX's functions
// (libftd2xx.so, or ftd2xx.dll), which the D2XX backend loads in place of FTDI's own, so it
// runs end to end against simulated units, in real time, and D2XX's rules are checked on the
// way.
//
// The control surface below is all virtual, so a program that loaded the library reaches it
// through the exported entry point without linking the library.
namespace ombrel::d2xxemu {

enum class ChipKind {
    FT232R,   // 0403:6001, device type 5
    FTX,      // 0403:6015, device type 9
    FT2232H,  // 0403:6010, device type 6, listed twice (channels A and B), no CBUS bit-bang
};

struct ChipSetup {
    ChipKind kind = ChipKind::FT232R;
    // EEPROM words 0x43/0x44, the unit behind the line and the CBUS levels at power-on.
    sim::SimAdapterConfig line;
    std::string serial = "OMB00001";
};

class Chip {
public:
    virtual ~Chip() = default;

    virtual ChipKind kind() const = 0;
    // D2XX's location ID of the chip (channel A of a dual-channel chip).
    virtual std::uint32_t locId() const = 0;
    // The serial line with the simulated unit on it (transcript, pins, unit, pull-out).
    virtual sim::SimAdapter& line() = 0;
    virtual bool isOpen() const = 0;

    // What the program set up, as the chip understood it.
    virtual unsigned baud() const = 0;
    virtual bool lineIs8N1() const = 0;
    virtual bool flowControlOff() const = 0;
    virtual std::uint8_t bitMode() const = 0;

    // Another program has the device open (or, on Linux, the system refuses it): FT_Open
    // fails with FT_DEVICE_NOT_OPENED.
    virtual void refuseOpen(bool refuse) = 0;
};

class Emulator {
public:
    virtual ~Emulator() = default;

    virtual Chip& addChip(const ChipSetup& setup) = 0;
    virtual std::size_t chipCount() const = 0;
    virtual Chip& chip(std::size_t i) = 0;
    // Takes every chip away; only while no handle is open.
    virtual void removeAllChips() = 0;

    // A broken D2XX rule is reported here. Without a handler it is printed and the process
    // aborts, so nothing goes unseen.
    virtual void onRuleBroken(std::function<void(const std::string&)> handler) = 0;
    virtual std::vector<std::string> brokenRules() const = 0;
    virtual void clearBrokenRules() = 0;

    virtual int openHandles() const = 0;
};

// The entry point's name, for looking it up in the loaded library.
inline constexpr char kEntryPoint[] = "ombrel_d2xxemu";
using EntryPoint = Emulator* (*)();

}  // namespace ombrel::d2xxemu
