#include "UsbEmulation.h"

#include <cstring>

namespace ombrel {

bool TakeUsbSimulationArgument(int& argc, char** argv) {
    constexpr const char* kArgument = "--simulate=usb";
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

}  // namespace ombrel
