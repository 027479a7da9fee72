#include "PlatformPlugin.h"

namespace ombrel {

void ChoosePlatformPluginOptions() {}

}  // namespace ombrel
