#pragma once

#include <string>

#include "locale/LookUp.h"

namespace ombrel {

// The catalog look-up of a German program text (gettext, domain "default"). Without a
// catalog, or for a text it does not hold, the German text comes back unchanged.
// The empty text stays empty: gettext would answer it with the catalog's header.
inline const char* _(const char* german) {
    return german && *german ? LookUpMessage(german) : german;
}

// Marks a German text that is looked up later, where it is shown, so the catalog check
// finds it; returns it unchanged.
constexpr const char* N_(const char* german) {
    return german;
}

// printf-style formatting of an already looked-up format string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace ombrel
