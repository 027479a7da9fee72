#include <QByteArray>
#include <QtGlobal>

#include "PlatformPlugin.h"

namespace ombrel {

void ChoosePlatformPluginOptions() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArray("windows:fontengine=directwrite"));
}

}  // namespace ombrel
