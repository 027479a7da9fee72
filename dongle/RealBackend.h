#pragma once

#include <memory>
#include <optional>
#include <string>

#include "AdapterLibrary.h"
#include "Clock.h"

namespace ombrel {

// The adapter libraries for real adapters: libftdi1 (Linux, the default there) and FTDI's
// D2XX library loaded at run time (the default and only one on Windows, a choice on Linux).
enum class BackendKind { LibFtdi, D2xx };

// "libftdi" or "d2xx"; nothing for any other text.
std::optional<BackendKind> ParseBackendKind(const std::string& name);

// The backend to use: `requested` when given (a front end's --backend), else the
// environment's OMBREL_BACKEND, else the platform's default. An unknown name gives nothing
// and, in `error`, a looked-up line that says so.
std::optional<BackendKind> ChooseBackend(const std::string& requested, std::string& error);

struct RealBackend {
    // Always set: a backend that cannot work lists no adapters and fails every call.
    std::unique_ptr<AdapterLibrary> library;
    // A line for the technician when the backend cannot work (the D2XX library is not
    // installed), empty otherwise. German and not looked up yet: the front end looks it up
    // where it shows it, once its language is chosen.
    std::string problem;
};

// The D2XX library comes from OMBREL_D2XX_LIBRARY (a full path) when that is set, else by its
// platform file name from the system's library path.
RealBackend MakeRealBackend(BackendKind kind, Clock& clock);

// Per platform, one file each (RealBackendLibFtdi.cpp, RealBackendWindows.cpp): the default
// backend, and libftdi1's backend, or nullptr where libftdi1 is not built.
BackendKind PlatformDefaultBackend();
std::unique_ptr<AdapterLibrary> MakeLibFtdiBackend(Clock& clock);

}  // namespace ombrel
