#pragma once

#include <QString>

namespace ombrel {

// The folder the program's file dialogs start in; empty for Qt's choice. One file per
// platform: on Linux Qt's choice (the working folder, where the technician started the
// program); on Windows the user's Documents folder, since a program started from the Start
// menu works in its own installation folder.
QString FileDialogStartFolder();

}  // namespace ombrel
