#pragma once

#include <functional>

#include "dongle/UnitCommands.h"
#include "dongle/UnitLink.h"

namespace ombrel {

enum class ConnectResult {
    Connected,
    NoAnswer,     // the identity answer stayed short
    BadChecksum,  // it came whole, with a wrong check byte
};

struct ConnectOutcome {
    ConnectResult result = ConnectResult::NoAnswer;
    IdentityAnswer identity;
};

// Power-cycles the unit into communication mode and asks for its identity (F0 FF EF).
// With `rawOutput` the log is cleared and lists the answer's bytes. `poweredUp` runs once
// the unit is powered up, before the handshake.
ConnectOutcome ConnectUnit(const UnitLink& link, bool rawOutput,
                           const std::function<void()>& poweredUp = {});

// Power-cycles the unit into operating mode, where it no longer listens on the line.
void DisconnectUnit(const UnitLink& link);

}  // namespace ombrel
