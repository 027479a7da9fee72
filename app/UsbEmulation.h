#pragma once

#include <string>

namespace ombrel {

namespace usbemu {
class Emulator;
}

// --simulate=usb: the window runs on the real adapter backend and libftdi1, over FTDI
// chips emulated at the USB level by the libusb stand-in. The stand-in replaces the
// system's libusb only when it is on the library path as the program starts, so the
// program starts itself once more with that path set.

// Removes "--simulate=usb" from the arguments; true when it was there.
bool TakeUsbSimulationArgument(int& argc, char** argv);

// Starts the program anew with the stand-in on the library path and does not return, or
// returns a text saying why that was not possible. With the stand-in already loaded it
// returns at once with an empty text.
std::string ReenterWithUsbStandIn(int argc, char** argv);

// The stand-in's emulator when it is the libusb of this process, otherwise nullptr.
usbemu::Emulator* LoadedUsbEmulator();

}  // namespace ombrel
