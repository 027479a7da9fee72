#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

#include "PreferenceStore.h"

namespace ombrel {

// What the program remembers between runs, with the defaults of a first start.
struct Preferences {
    std::uint32_t portId = 1;
    std::int32_t selectorPosition = 0;
    bool confirm = true;
    bool serviceMode = false;
    std::array<std::uint8_t, 16> record{};
    std::array<QString, 3> initials{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
};

// Creates the key when it is absent, then reads every value; an absent one keeps its
// default. A value of the wrong type keeps the default too and adds a line to `problems`,
// so a damaged store never stops the program.
Preferences LoadPreferences(PreferenceStore& store, QStringList* problems = nullptr);

// Writes, in this order, "ComPort", "ComPortIndex", "0".."15", "edP1".."edP3". The two
// switches are written only by the keywords that change them.
void SavePreferences(PreferenceStore& store, const Preferences& prefs);

// The keywords' immediate writes.
void StoreConfirmSwitch(PreferenceStore& store, bool on);
void StoreServiceMode(PreferenceStore& store, bool on);

}  // namespace ombrel
