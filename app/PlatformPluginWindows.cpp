#include <QtGlobal>

#include "PlatformPlugin.h"

namespace ombrel {

void ChoosePlatformPluginOptions() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "windows:fontengine=directwrite");
}

}  // namespace ombrel
