#pragma once

// The emulated D2XX library that OMBREL_D2XX_LIBRARY points the D2XX backend at, reached from
// a test in the same process: loading the same file again gives the same library, so its
// control surface drives the chips the backend sees.
#include <stdlib.h>

#include <cstdlib>
#include <string>

#include "dongle/DynamicLibrary.h"
#include "sim/d2xx/D2xxEmulator.h"

namespace ombrel::testing {

// The build tree's emulated library (OMBREL_D2XX_EMULATION, given by the build), unless the
// environment names another; set in the environment, so the backend's factory finds it too.
inline std::string D2xxEmulationPath() {
    if (const char* path = std::getenv("OMBREL_D2XX_LIBRARY"); path && *path) return path;
#ifdef _WIN32
    _putenv_s("OMBREL_D2XX_LIBRARY", OMBREL_D2XX_EMULATION);
#else
    setenv("OMBREL_D2XX_LIBRARY", OMBREL_D2XX_EMULATION, 1);
#endif
    return OMBREL_D2XX_EMULATION;
}

// The emulator, or nullptr when the library cannot be loaded. It stays loaded for the rest of
// the process, so its chips outlive every backend of a test.
inline d2xxemu::Emulator* D2xxEmulation() {
    static DynamicLibrary library(D2xxEmulationPath());
    static d2xxemu::Emulator* emulator = [] {
        void* entry = library.symbol(d2xxemu::kEntryPoint);
        return entry ? reinterpret_cast<d2xxemu::EntryPoint>(entry)() : nullptr;
    }();
    return emulator;
}

}  // namespace ombrel::testing
