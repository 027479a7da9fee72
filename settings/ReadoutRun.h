#pragma once

#include <functional>

#include "dongle/UnitLink.h"
#include "settings/ReadoutReply.h"
#include "settings/SettingsRecord.h"

namespace ombrel {

inline constexpr int kReadoutAttempts = 3;

struct ReadoutOptions {
    bool rawOutput = false;  // clear the log and list each whole answer's bytes
    bool announce = false;   // log that the unit was read, and whether it needs calibrating
    // Runs after each attempt that got no whole answer or a wrong checksum.
    std::function<void()> attemptFailed;
};

struct ReadoutOutcome {
    bool ok = false;  // an answer with a good checksum came within the attempts
    int failedAttempts = 0;
    ReadoutReply::Bytes bytes{};  // the good answer

    ReadoutReply reply() const { return ReadoutReply(bytes); }
};

// The read-out of settings, identity, references and live values: up to three attempts
// until one brings a whole answer with a good checksum. When none does, the log ends with
// a rule and "no or wrong answer", and the platform beeps.
ReadoutOutcome ReadOutSettings(const UnitLink& link, const ReadoutOptions& options);

struct TransferOutcome {
    ReadoutOutcome verification;
    int differing = 0;  // record bytes the unit read back with another value
    bool verified() const { return verification.ok && differing == 0; }
};

struct TransferObserver {
    std::function<void(int address)> progress;  // after each of the 16 frames
    // The read-out that checks the transfer; by default a quiet one on the same link.
    std::function<ReadoutOutcome()> verify;
};

// Writes the record into addresses 0-15, reads the unit out again and compares every
// byte, logging one line per byte that differs, or the success line.
TransferOutcome TransferSettings(const UnitLink& link, const SettingsRecord& record,
                                 const TransferObserver& observer);

}  // namespace ombrel
