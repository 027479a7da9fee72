// Windows: FTDI's D2XX library is the adapters' own driver there, and libftdi1 is not built.
#include "RealBackend.h"

namespace ombrel {

BackendKind PlatformDefaultBackend() {
    return BackendKind::D2xx;
}

std::unique_ptr<AdapterLibrary> MakeLibFtdiBackend(Clock&) {
    return nullptr;
}

}  // namespace ombrel
