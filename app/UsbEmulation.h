#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dongle/AdapterLibrary.h"
#include "dongle/Clock.h"
#include "sim/SimUnit.h"

namespace ombrel {

// --simulate=usb: the window runs on the real adapter backend of its platform, over FTDI
// chips emulated below that backend, so everything but the chips themselves is the code that
// meets real adapters. One file per platform:
// - UsbEmulationPosix.cpp: libftdi1 over the libusb stand-in. The stand-in replaces the
//   system's libusb only when it is on the library path as the program starts, so the program
//   starts itself once more with that path set.
// - UsbEmulationWindows.cpp: the D2XX backend over the emulated ftd2xx.dll, which the backend
//   loads by its path like FTDI's own; no second start.

// How --simulate=usb reaches the chips here, for the help text: "at the USB level, through
// libftdi1" or "behind the D2XX library".
extern const char* const kUsbSimulationPath;

// Removes "--simulate=usb" from the arguments; true when it was there.
bool TakeUsbSimulationArgument(int& argc, char** argv);

// Puts the emulation in place before the program goes on: may start the program anew and
// not return. Returns a text saying why the emulation cannot run, or an empty text.
std::string ReenterWithUsbStandIn(int argc, char** argv);

struct UsbSimulatedAdapters {
    std::unique_ptr<AdapterLibrary> library;
    // The units behind the emulated chips, for the simulator panel; they live as long as
    // `library`.
    std::vector<sim::SimUnit*> units;
};

// `count` emulated chips with a unit as delivered behind each, after a dual-channel chip the
// port search must skip when `otherChip`, and the backend over them. Throws
// std::runtime_error with `problem` (from ReenterWithUsbStandIn) or its own reason when the
// emulation is not there.
UsbSimulatedAdapters MakeUsbSimulatedAdapters(Clock& clock, int count, bool otherChip,
                                              const std::string& problem);

}  // namespace ombrel
