#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "AdapterEeprom.h"
#include "AdapterLayer.h"

namespace ombrel {

// One adapter's EEPROM as found: read in an open of its own, closed again.
struct AdapterCheck {
    AdapterEntry entry;
    FtStatus status = FtStatus::Ok;  // of opening and reading; the rest counts only on Ok
    AdapterEepromImage image{};
    AdapterEepromReport report;
};
AdapterCheck CheckAdapter(AdapterLayer& adapters, const AdapterEntry& entry);

enum class SetupResult {
    Done,          // written, read back and found as meant
    NothingToDo,   // already as meant (set up, or the backup's contents)
    NotFound,      // no adapter with that port ID could be opened
    ReadFailed,    // its EEPROM could not be read
    UnknownChip,   // neither FT232R nor FT-X
    NotUsable,     // blank or bad checksum: not something to patch (setup only)
    WrongBackup,   // the file is not a whole image of this adapter (restore only)
    BackupFailed,  // the backup could not be written: nothing was changed
    Declined,      // the technician said no
    NotSupported,  // this backend cannot write the EEPROM or reset the chip
    WriteFailed,   // a word could not be written (adapter pulled out?)
    NotBack,       // after the reset the adapter did not come back
    DidNotStick,   // it came back, but its EEPROM is not what was written
};
// Fixed English words for --json.
const char* SetupResultKey(SetupResult result);

struct SetupRequest {
    std::uint32_t portId = 0;
    // Where the backup goes, and the local time in its name ("20240131-235959").
    std::string backupFolder = ".";
    std::string timestamp;
    // For `adapter restore`: the image to put back; without it, CBUS2/CBUS3 become I/O.
    std::optional<AdapterEepromImage> restore;
    // Asked once everything is checked and backed up, before the first write: the adapter
    // as found and the words about to change. Without it, the answer is yes.
    std::function<bool(const AdapterEepromReport&, const std::vector<unsigned>&)> confirm;
};

struct SetupOutcome {
    SetupResult result = SetupResult::NotFound;
    FtStatus status = FtStatus::Ok;  // the library's word where one failed
    AdapterEepromReport before;
    AdapterEepromReport after;    // read back (Done, DidNotStick)
    std::string backupPath;       // empty until the backup was written
    std::vector<unsigned> words;  // the word offsets written, or to be written
    unsigned failedWord = 0;      // WriteFailed: the word it failed at
};

// Makes CBUS2 and CBUS3 I/O (or writes a backup back) and nothing else: reads the image,
// refuses what must not be patched, saves a backup, asks, writes only the changed words
// (never the FT-X factory words), resets the chip, opens it again by its port ID, reads the
// image back and compares it byte for byte with what was meant; the serial must be the same.
SetupOutcome SetUpAdapter(AdapterLayer& adapters, const SetupRequest& request);

// The hint line for an open adapter whose CBUS2/CBUS3 are not in I/O mode (one EEPROM word
// read); nothing for an adapter that is set up or cannot be asked.
std::optional<std::string> NotSetUpHintForOpenAdapter(AdapterLayer& adapters, FtHandle handle,
                                                      std::uint32_t portId);
// The same from a listing that looked at the CBUS word.
std::optional<std::string> NotSetUpHintForListed(const AdapterEntry& entry);

// The backup file's name for an adapter: serial (or port ID) and time.
std::string AdapterBackupName(const AdapterEepromReport& report, std::uint32_t portId,
                              const std::string& timestamp);

}  // namespace ombrel
