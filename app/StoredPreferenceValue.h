#pragma once

#include <QVariant>

#include "PreferenceStore.h"

namespace ombrel {

// How a value found in a store reads as one of the program's preferences, whatever kind
// of value the store handed out (text from a file, a number from the registry, anything a
// hand edit left). Every store applies the same rules, so a value is Ok or WrongType alike
// wherever it is kept.

// A 32-bit value: the registry's DWORD; the port ID is stored as its signed image, so
// anything from INT32_MIN up to UINT32_MAX is Ok (above INT32_MAX as its signed image).
PreferenceStore::IntValue IntFromStoredValue(const QVariant& stored);

// Anything that converts to text, except a list (which QSettings makes of "a, b") and an
// integer (the registry's DWORD or QWORD, or "@Variant(...)" of one in a file).
PreferenceStore::StringValue StringFromStoredValue(const QVariant& stored);

}  // namespace ombrel
