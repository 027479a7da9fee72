#include "UsbEmulation.h"

#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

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

}  // namespace

bool TakeUsbSimulationArgument(int& argc, char** argv) {
    bool found = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], kArgument) == 0) {
            found = true;
            continue;
        }
        argv[kept++] = argv[i];
    }
    argv[kept] = nullptr;
    argc = kept;
    return found;
}

usbemu::Emulator* LoadedUsbEmulator() {
    using Entry = usbemu::Emulator* (*)();
    void* entry = dlsym(RTLD_DEFAULT, "ombrel_usbemu");
    return entry ? reinterpret_cast<Entry>(entry)() : nullptr;
}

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

}  // namespace ombrel
