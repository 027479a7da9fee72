#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "UsbEmulation.h"
#include "dongle/LibFtdiBackend.h"
#include "sim/DeliveredUnit.h"
#include "sim/usb/UsbEmulator.h"

namespace ombrel {
namespace {

constexpr const char* kArgument = "--simulate=usb";
// Set for the second start, so a stand-in that does not load cannot start a loop.
constexpr const char* kReentered = "OMBREL_USB_STAND_IN";

std::filesystem::path ProgramFolder() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

// The stand-in's folder: beside the build tree's program, or in the installed tree.
std::filesystem::path StandInFolder() {
    const std::filesystem::path here = ProgramFolder();
    for (const char* relative : {"../usbemu", "../lib/ombrel-manager/usbemu"}) {
        const std::filesystem::path folder = (here / relative).lexically_normal();
        std::error_code ec;
        if (std::filesystem::exists(folder / "libusb-1.0.so.0", ec)) return folder;
    }
    return {};
}

// The stand-in's emulator when it is the libusb of this process, otherwise nullptr.
usbemu::Emulator* LoadedUsbEmulator() {
    using Entry = usbemu::Emulator* (*)();
    void* entry = dlsym(RTLD_DEFAULT, "ombrel_usbemu");
    return entry ? reinterpret_cast<Entry>(entry)() : nullptr;
}

}  // namespace

const char* const kUsbSimulationPath = "at the USB level, through libftdi1";

std::string ReenterWithUsbStandIn(int argc, char** argv) {
    if (LoadedUsbEmulator()) return {};
    if (getenv(kReentered)) return "The libusb stand-in did not load in place of libusb.";
    const std::filesystem::path folder = StandInFolder();
    if (folder.empty()) return "The libusb stand-in (usbemu/libusb-1.0.so.0) was not found.";
    std::string path = folder.string();
    if (const char* old = getenv("LD_LIBRARY_PATH"); old && *old) path += std::string(":") + old;
    setenv("LD_LIBRARY_PATH", path.c_str(), 1);
    setenv(kReentered, "1", 1);
    std::vector<char*> args(argv, argv + argc);
    args.push_back(const_cast<char*>(kArgument));
    args.push_back(nullptr);
    execv("/proc/self/exe", args.data());
    return std::string("Could not start the program again: ") + std::strerror(errno);
}

UsbSimulatedAdapters MakeUsbSimulatedAdapters(Clock& clock, int count, bool otherChip,
                                              const std::string& problem) {
    usbemu::Emulator* emulator = LoadedUsbEmulator();
    if (!emulator) throw std::runtime_error(problem);
    using usbemu::ChipKind;
    UsbSimulatedAdapters adapters;
    if (otherChip) emulator->addChip({.kind = ChipKind::FT2232, .line = {.withUnit = false}});
    for (int i = 0; i < count; ++i) {
        usbemu::ChipSetup setup;
        setup.kind = i % 2 == 0 ? ChipKind::FT232R : ChipKind::FTX;
        setup.line.eepromWord43 = static_cast<std::uint16_t>(0x1234 + i);
        setup.serial = "OMB0000" + std::to_string(i + 1);
        sim::SimAdapter& line = emulator->addChip(setup).line();
        line.keepRecords(false);
        sim::SimUnit* unit = line.unit();
        sim::SetUpAsDelivered(*unit);
        adapters.units.push_back(unit);
    }
    adapters.library = std::make_unique<LibFtdiBackend>(clock);
    return adapters;
}

}  // namespace ombrel
