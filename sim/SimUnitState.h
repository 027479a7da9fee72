#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "SimUnit.h"

namespace ombrel::sim {

// What of a simulated unit lasts from one run of the program to the next, kept in a file so
// that a sequence of commands works on the same unit. The file is a JSON object with exactly
// these keys:
//
//   {
//       "eeprom": "<512 hex digits: the 256 EEPROM bytes from address 0>",
//       "flash": "<29696 hex digits: the 14848 bytes of the program flash from address 0>",
//       "identity": {"firmwareVersion": 53, "id": 5001, "requiredManagerVersion": 53},
//       "sensor": {"counter": 0, "references": [16000, 16000, 16000]}
//   }
//
// Hex digits are written in lower case without separators, and read in either case. The
// numbers are whole: firmwareVersion and requiredManagerVersion 0-255, id 0-65535, counter
// 0-4294967295, each reference 0-65535 (65535: never calibrated). The calibration and update
// counts are EEPROM bytes 0xFE and 0xFF. Everything else of the unit (its mode, the button,
// the sensor's live levels, scripted faults) is not kept: it starts afresh in every run.
enum class StateFileResult {
    Ok,
    Missing,     // no such file: the caller starts from a fresh unit, and the save creates it
    Unreadable,  // there, but it cannot be read
    Invalid,     // read, but not a state as above
};

// Loads the state from `path` into `unit`. Unless the result is Ok, `unit` is left as it was
// and `error` (if given) says why, naming the file.
StateFileResult LoadUnitState(const std::string& path, SimUnit& unit, std::string* error);

// Writes the state of `unit` to `path`, replacing the file whole or not at all. False, with
// the reason in `error` (if given), when it could not be written.
bool SaveUnitState(const std::string& path, const SimUnit& unit, std::string* error);

// A station of simulated adapters keeps every unit under its port ID, each as above:
//
//   {"adapters": {"3166202780": {<a unit's state>}, "1130934213": {...}}}
//
// LoadStationUnit loads the unit of `portId`; Missing when the file or its entry is not there.
StateFileResult LoadStationUnit(const std::string& path, std::uint32_t portId, SimUnit& unit,
                                std::string* error);
// Writes `units` under their port IDs; the file's other units stay as they were.
bool SaveStationUnits(const std::string& path,
                      const std::vector<std::pair<std::uint32_t, const SimUnit*>>& units,
                      std::string* error);

}  // namespace ombrel::sim
