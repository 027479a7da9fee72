#pragma once

namespace ombrel {

// The catalog look-up behind `_` (dongle/Text.h): the translation of `german` in the text
// domain "default" for the language chosen, or `german` itself when no catalog answers or
// the catalog has no entry. The empty text finds the catalog's header. glibc's gettext on
// Linux, the program's own MO reader on Windows (GettextGlibc.cpp, GettextMo.cpp).
const char* LookUpMessage(const char* german);

}  // namespace ombrel
