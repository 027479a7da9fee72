#include "FileDialogFolder.h"

namespace ombrel {

QString FileDialogStartFolder() {
    return {};
}

}  // namespace ombrel
