// Platforms with libftdi1 (Linux): it is the default backend; D2XX can be chosen.
#include "LibFtdiBackend.h"
#include "RealBackend.h"

namespace ombrel {

BackendKind PlatformDefaultBackend() {
    return BackendKind::LibFtdi;
}

std::unique_ptr<AdapterLibrary> MakeLibFtdiBackend(Clock& clock) {
    return std::make_unique<LibFtdiBackend>(clock);
}

}  // namespace ombrel
