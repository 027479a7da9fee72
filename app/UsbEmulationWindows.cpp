// Windows: the adapters' real path there is FTDI's D2XX library, so --simulate=usb runs the
// D2XX backend over the emulated ftd2xx.dll of the build tree (sim/d2xx). The backend loads it
// by its full path, as it would load FTDI's, so the program needs no second start.
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "UsbEmulation.h"
#include "dongle/D2xxBackend.h"
#include "dongle/DynamicLibrary.h"
#include "dongle/Utf8Path.h"
#include "sim/DeliveredUnit.h"
#include "sim/d2xx/D2xxEmulator.h"
// windows.h last: it defines macros that other headers' names collide with.
#include <windows.h>

namespace ombrel {
namespace {

std::filesystem::path ProgramFolder() {
    std::wstring exe(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size()));
        if (n == 0) return {};
        if (n < exe.size()) {
            exe.resize(n);
            return std::filesystem::path(exe).parent_path();
        }
        exe.resize(exe.size() * 2);
    }
}

// OMBREL_D2XX_LIBRARY when set (as for the D2XX backend itself), else the build tree's
// emulated library beside the program's folder.
std::filesystem::path EmulatedLibrary() {
    if (const char* path = std::getenv("OMBREL_D2XX_LIBRARY"); path && *path) return Utf8Path(path);
    return (ProgramFolder() / "../d2xxemu/ftd2xx.dll").lexically_normal();
}

}  // namespace

const char* const kUsbSimulationPath = "behind the D2XX library";

std::string ReenterWithUsbStandIn(int, char**) {
    return {};
}

UsbSimulatedAdapters MakeUsbSimulatedAdapters(Clock&, int count, bool otherChip,
                                              const std::string&) {
    const std::string path = Utf8String(EmulatedLibrary());
    // Loading the file a second time gives the library the backend loads, with its emulator.
    DynamicLibrary emulation(path);
    void* entry = emulation.symbol(d2xxemu::kEntryPoint);
    if (!entry)
        throw std::runtime_error("The emulated D2XX library (" + path +
                                 ") could not be loaded: " + emulation.error());
    d2xxemu::Emulator& emulator = *reinterpret_cast<d2xxemu::EntryPoint>(entry)();
    UsbSimulatedAdapters adapters;
    adapters.library = std::make_unique<D2xxBackend>(path);
    using d2xxemu::ChipKind;
    if (otherChip) emulator.addChip({.kind = ChipKind::FT2232H, .line = {.withUnit = false}});
    for (int i = 0; i < count; ++i) {
        d2xxemu::ChipSetup setup;
        setup.kind = i % 2 == 0 ? ChipKind::FT232R : ChipKind::FTX;
        setup.line.eepromWord43 = static_cast<std::uint16_t>(0x1234 + i);
        setup.serial = "OMB0000" + std::to_string(i + 1);
        sim::SimAdapter& line = emulator.addChip(setup).line();
        line.keepRecords(false);
        sim::SimUnit* unit = line.unit();
        sim::SetUpAsDelivered(*unit);
        adapters.units.push_back(unit);
    }
    return adapters;
}

}  // namespace ombrel
