#include "app/widgets/ImageResource.h"

#include <QtGlobal>
#include <mutex>

// Q_INIT_RESOURCE names a function at global scope, so it cannot be called from a namespace.
static void registerImageResource() {
    Q_INIT_RESOURCE(images);
}

namespace ombrel::widgets {

void ensureImageResource() {
    static std::once_flag once;
    std::call_once(once, registerImageResource);
}

}  // namespace ombrel::widgets
