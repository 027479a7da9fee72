#include <QStandardPaths>

#include "FileDialogFolder.h"

namespace ombrel {

QString FileDialogStartFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

}  // namespace ombrel
