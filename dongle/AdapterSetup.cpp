/*
 * Checks and rewrites the adapter chip's own EEPROM so that CBUS2 and CBUS3 run in I/O mode, or
 * puts a saved image back. SetUpAdapter opens the adapter by port ID, reads and judges the whole
 * image, and picks the image it means to write. It then saves the image as found to a file, asks
 * for confirmation, writes only the differing words, resets the chip, reopens it and compares what
 * it reads back. The hint functions decode one CBUS word, from a listing or from an open handle,
 * into a fix-it line. CheckAdapter reads and judges an image without changing anything.
 */
#include "AdapterSetup.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "AtomicFile.h"
#include "Utf8Path.h"

namespace ombrel {
namespace {

// The baud rate does not matter here, because the handles opened in this file are used only for
// EEPROM reads and writes.
constexpr unsigned kAnyBaud = 2400;
// A chip that re-enumerates after its reset takes a moment to be listed again.
constexpr int kReopenTries = 10;
// With 10 tries and 500 ms between them, Reopen waits about 4.5 s for the chip, plus the time the
// opens themselves take.
constexpr int kReopenPauseMs = 500;

// Accepts only a non-empty serial made of ASCII letters, digits, '-' and '_', so the serial cannot
// put a path separator into the backup name; otherwise the port ID is used.
bool SerialIsSafeForFileName(const std::string& serial) {
    return !serial.empty() && std::all_of(serial.begin(), serial.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
               c == '-' || c == '_';
    });
}

// The first try opens at once; each later try pauses first.
FtHandle Reopen(AdapterLayer& adapters, std::uint32_t portId) {
    for (int i = 0; i < kReopenTries; ++i) {
        if (i > 0) adapters.clock().sleepMs(kReopenPauseMs);
        if (const FtHandle h = adapters.OpenAdapter(portId, kAnyBaud)) return h;
    }
    return 0;
}

// The same chip: its factory words, which give the port ID, are the adapter's.
bool SameChip(const AdapterEepromImage& a, const AdapterEepromImage& b) {
    return EepromWord(a, 0x43) == EepromWord(b, 0x43) && EepromWord(a, 0x44) == EepromWord(b, 0x44);
}

}  // namespace

// "?" is returned only for a value outside the enum.
const char* SetupResultKey(SetupResult result) {
    switch (result) {
        case SetupResult::Done:
            return "done";
        case SetupResult::NothingToDo:
            return "nothing to do";
        case SetupResult::NotFound:
            return "not found";
        case SetupResult::ReadFailed:
            return "read failed";
        case SetupResult::UnknownChip:
            return "unknown chip";
        case SetupResult::NotUsable:
            return "not usable";
        case SetupResult::WrongBackup:
            return "wrong backup";
        case SetupResult::BackupFailed:
            return "backup failed";
        case SetupResult::Declined:
            return "declined";
        case SetupResult::NotSupported:
            return "not supported";
        case SetupResult::WriteFailed:
            return "write failed";
        case SetupResult::NotBack:
            return "not back";
        case SetupResult::DidNotStick:
            return "did not stick";
    }
    return "?";
}

std::string AdapterBackupName(const AdapterEepromReport& report, std::uint32_t portId,
                              const std::string& timestamp) {
    // Example: serial "A1-b2" gives "adapter-A1-b2-<timestamp>.bin", while a serial containing a
    // space falls back to the decimal port ID.
    const std::string who =
        SerialIsSafeForFileName(report.serial) ? report.serial : std::to_string(portId);
    return "adapter-" + who + "-" + timestamp + ".bin";
}

std::optional<std::string> NotSetUpHintForListed(const AdapterEntry& entry) {
    const AdapterChip chip = AdapterChipFromType(entry.type);
    // Without a CBUS word (not asked for, or its read failed), or for an unknown chip, there is
    // nothing to judge, so there is no hint.
    if (!entry.cbusWord || chip == AdapterChip::Unknown) return std::nullopt;
    const CbusPair pins = CbusPairFromWord(chip, *entry.cbusWord);
    if (CbusPairIsIo(chip, pins)) return std::nullopt;
    return NotSetUpHint(entry.portId, chip, pins);
}

std::optional<std::string> NotSetUpHintForOpenAdapter(AdapterLayer& adapters, FtHandle handle,
                                                      std::uint32_t portId) {
    AdapterEntry entry;
    entry.portId = portId;
    // The type comes from the layer's record of the handles it opened, so a handle opened any
    // other way gives Unknown and no hint.
    entry.type = adapters.TypeOf(handle);
    const AdapterChip chip = AdapterChipFromType(entry.type);
    if (chip == AdapterChip::Unknown) return std::nullopt;
    std::uint16_t word = 0;
    if (adapters.ReadEepromWord(handle, CbusWordOffset(chip), word) != FtStatus::Ok)
        return std::nullopt;
    entry.cbusWord = word;
    return NotSetUpHintForListed(entry);
}

AdapterCheck CheckAdapter(AdapterLayer& adapters, const AdapterEntry& entry) {
    AdapterCheck check;
    check.entry = entry;
    // The adapter is opened by port ID, not by entry.deviceIndex, so this reaches the first listed
    // adapter with that ID.
    const FtHandle h = adapters.OpenAdapter(entry.portId, kAnyBaud);
    if (!h) {
        check.status = adapters.lastOpenStatus();
        // This ensures that a failed check never reports Ok.
        if (check.status == FtStatus::Ok) check.status = FtStatus::DeviceNotOpened;
        return check;
    }
    check.status = adapters.ReadEepromImage(h, check.image);
    // The handle is closed before judging, because the judgement needs only the copied image;
    // after a failed read, report keeps its defaults.
    adapters.CloseAdapter(h);
    if (check.status == FtStatus::Ok)
        check.report = JudgeAdapterEeprom(check.image, AdapterChipFromType(entry.type));
    return check;
}

SetupOutcome SetUpAdapter(AdapterLayer& adapters, const SetupRequest& request) {
    SetupOutcome out;
    FtHandle h = adapters.OpenAdapter(request.portId, kAnyBaud);
    if (!h) {
        out.result = SetupResult::NotFound;
        out.status = adapters.lastOpenStatus();
        return out;
    }
    // The chip type is taken from the open handle, so it matches the adapter that was actually
    // opened.
    const AdapterChip chip = AdapterChipFromType(adapters.TypeOf(h));
    AdapterEepromImage found{};
    if (const FtStatus s = adapters.ReadEepromImage(h, found); s != FtStatus::Ok) {
        adapters.CloseAdapter(h);
        out.result = SetupResult::ReadFailed;
        out.status = s;
        return out;
    }
    out.before = JudgeAdapterEeprom(found, chip);
    // Every exit after the read goes through this lambda. It closes the handle only if it is still
    // open (h is 0 between the reset and a successful reopen), then stamps the result.
    auto endWith = [&](SetupResult result) {
        if (h) adapters.CloseAdapter(h);
        out.result = result;
        return out;
    };
    if (chip == AdapterChip::Unknown) return endWith(SetupResult::UnknownChip);

    AdapterEepromImage meant{};
    if (request.restore) {
        // Only a whole, valid image of this very chip goes back.
        const AdapterEepromReport backup = JudgeAdapterEeprom(*request.restore, chip);
        // A backup whose pins are not in I/O mode is still accepted; only a blank or bad-checksum
        // image, or one whose words 0x43 and 0x44 differ from the adapter's, is refused.
        if (backup.verdict == AdapterVerdict::Blank ||
            backup.verdict == AdapterVerdict::BadChecksum || !SameChip(*request.restore, found))
            return endWith(SetupResult::WrongBackup);
        meant = *request.restore;
    } else {
        // WithCbusIo recomputes the checksum, so patching a blank or damaged image would make it
        // pass as valid; such an image is refused instead.
        if (out.before.verdict == AdapterVerdict::Blank ||
            out.before.verdict == AdapterVerdict::BadChecksum)
            return endWith(SetupResult::NotUsable);
        if (out.before.verdict == AdapterVerdict::Ready) return endWith(SetupResult::NothingToDo);
        meant = WithCbusIo(found, chip);
    }
    // Factory words are left out, so a restore that differs from the adapter only there produces
    // no words and ends as NothingToDo.
    out.words = ChangedEepromWords(found, meant, chip);
    if (out.words.empty()) return endWith(SetupResult::NothingToDo);

    // The whole image as found, before anything changes; no backup, no write.
    const std::filesystem::path backup =
        Utf8Path(request.backupFolder) /
        Utf8Path(AdapterBackupName(out.before, request.portId, request.timestamp));
    // The file holds the raw 256-byte image exactly as read, before any change.
    const std::string_view bytes(reinterpret_cast<const char*>(found.data()), found.size());
    if (!ReplaceFileAtomically(Utf8String(backup), bytes))
        return endWith(SetupResult::BackupFailed);
    // backupPath is set only once the file has been written, so an empty path tells the caller
    // that no backup exists.
    out.backupPath = Utf8String(backup);

    if (request.confirm && !request.confirm(out.before, out.words))
        return endWith(SetupResult::Declined);

    for (unsigned w : out.words) {
        const FtStatus s = adapters.WriteEepromWord(h, w, EepromWord(meant, w));
        // NotSupported on the first word means nothing has been written yet. On a later word,
        // earlier words are already changed, so it ends as WriteFailed with failedWord set.
        if (s == FtStatus::NotSupported && w == out.words.front())
            return endWith(SetupResult::NotSupported);
        if (s != FtStatus::Ok) {
            out.status = s;
            out.failedWord = w;
            return endWith(SetupResult::WriteFailed);
        }
    }
    // The new pin functions take effect once the chip starts again.
    const FtStatus reset = adapters.ResetAndClose(h);
    h = 0;
    // A reset the backend does not support is not treated as a failure, and a failed reset only
    // records its status; the reopen and read-back still decide the result.
    if (reset != FtStatus::Ok && reset != FtStatus::NotSupported) out.status = reset;

    // The old handle is gone after the reset, so the adapter is found again by its port ID.
    h = Reopen(adapters, request.portId);
    if (!h) {
        out.status = adapters.lastOpenStatus();
        return endWith(SetupResult::NotBack);
    }
    AdapterEepromImage readBack{};
    if (const FtStatus s = adapters.ReadEepromImage(h, readBack); s != FtStatus::Ok) {
        out.status = s;
        return endWith(SetupResult::ReadFailed);
    }
    out.after = JudgeAdapterEeprom(readBack, chip);
    // For a restore, the serial comparison also turns a backup whose serial differs from the
    // adapter's into DidNotStick, even though its words were written.
    if (readBack != meant || out.after.serial != out.before.serial)
        return endWith(SetupResult::DidNotStick);
    return endWith(SetupResult::Done);
}

}  // namespace ombrel
