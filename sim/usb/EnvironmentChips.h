#pragma once

#include <string>

namespace ombrel::usbemu {

class Emulator;

// Chips plugged in from the environment, for a program that knows nothing of the stand-in
// (the command-line tool run as a process): OMBREL_USBEMU_CHIPS lists them, comma-separated,
// each FT232R, FTX or FT2232, optionally followed by ":refused" (no udev rule: opening it is
// refused) or ":pulled@N" (pulled out at its N-th bulk write). FT232R and FT-X chips have a unit as
// delivered behind them; the FT2232 has none. Returns what could not be understood, empty when all
// was; unknown entries plug in nothing.
std::string PlugInChipsFromEnvironment(Emulator& emulator, const char* chips);

}  // namespace ombrel::usbemu
