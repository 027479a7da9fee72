/*
 * Implements listing, opening, closing, byte transfer and CBUS driving on top of the
 * AdapterLibrary seam. ListAdapters briefly opens each FT232R or FT-X adapter to read its port ID
 * from EEPROM words 0x43 and 0x44, and optionally its CBUS word. OpenAdapter uses that listing to
 * find the device index for a port ID, then opens the adapter again and sets its line settings.
 * OpenAdapter records each handle's chip type in openTypes_, and CloseAdapter removes it.
 * lastOpenStatus_ and lastOpenRefused_ carry the reason for a failed open back to the caller.
 */
#include "AdapterLayer.h"

#include "AdapterEeprom.h"
#include "PortId.h"

namespace ombrel {

std::vector<AdapterEntry> AdapterLayer::ListAdapters(int limit,
                                                     std::vector<RefusedAdapter>* refused,
                                                     bool lookAtCbus) {
    std::vector<AdapterEntry> entries;
    unsigned count = 0;
    // A failed snapshot counts as no devices, so the listing comes back empty instead of failing.
    if (lib_.createDeviceInfoList(count) != FtStatus::Ok) count = 0;
    // The limit counts only entries that made it into the result, so skipped, refused or
    // unreadable adapters do not use it up.
    for (unsigned i = 0; i < count && static_cast<int>(entries.size()) < limit; ++i) {
        FtDeviceInfo info;
        if (lib_.getDeviceInfoDetail(i, info) != FtStatus::Ok) continue;
        if (info.type != FtDeviceType::FT232R && info.type != FtDeviceType::FTX) continue;
        FtHandle handle = 0;
        // Only AccessDenied and DeviceBusy go to `refused`; any other open failure drops the
        // adapter without a trace.
        if (const FtStatus opened = lib_.open(i, handle); opened != FtStatus::Ok) {
            if (refused && (opened == FtStatus::AccessDenied || opened == FtStatus::DeviceBusy))
                refused->push_back({opened, info.location});
            continue;
        }
        std::uint32_t portId = 0;
        const FtStatus read = ReadPortId(handle, portId);
        std::optional<std::uint16_t> cbusWord;
        // The CBUS word is read in the same open and only when the port ID was read, because
        // without a port ID the entry is dropped anyway.
        if (read == FtStatus::Ok && lookAtCbus) {
            std::uint16_t word = 0;
            if (lib_.readEeprom(handle, CbusWordOffset(AdapterChipFromType(info.type)), word) ==
                FtStatus::Ok)
                cbusWord = word;
        }
        // Each handle is closed before the next adapter is tried, so a listing leaves nothing
        // open.
        lib_.close(handle);
        if (read == FtStatus::Ok)
            entries.push_back({portId, i, info.type, info.location, cbusWord});
    }
    return entries;
}

// On the first failing read, portId is left as it was and that read's status is returned.
FtStatus AdapterLayer::ReadPortId(FtHandle handle, std::uint32_t& portId) {
    std::uint16_t word43 = 0;
    std::uint16_t word44 = 0;
    if (FtStatus s = lib_.readEeprom(handle, 0x43, word43); s != FtStatus::Ok) return s;
    if (FtStatus s = lib_.readEeprom(handle, 0x44, word44); s != FtStatus::Ok) return s;
    portId = PortIdFromEepromWords(word43, word44);
    return FtStatus::Ok;
}

FtHandle AdapterLayer::OpenAdapter(std::uint32_t portId, unsigned baud) {
    // These are reset so that a previous call's reason does not carry over; DeviceNotFound stands
    // unless a refusal explains the failure better.
    lastOpenStatus_ = FtStatus::DeviceNotFound;
    lastOpenRefused_.clear();
    const std::vector<AdapterEntry> listed = ListAdapters(kOpenListLimit, &lastOpenRefused_);
    // The wanted adapter may be among those that could not be asked for their port ID.
    if (!lastOpenRefused_.empty()) lastOpenStatus_ = lastOpenRefused_.front().status;
    // Only the first listed entry with this port ID is tried, because the loop returns on a match
    // whether or not the open succeeds.
    for (const AdapterEntry& entry : listed) {
        if (entry.portId != portId) continue;
        FtHandle handle = 0;
        lastOpenStatus_ = lib_.open(entry.deviceIndex, handle);
        if (lastOpenStatus_ != FtStatus::Ok) {
            if (lastOpenStatus_ == FtStatus::AccessDenied ||
                lastOpenStatus_ == FtStatus::DeviceBusy)
                lastOpenRefused_.push_back({lastOpenStatus_, {}});
            return 0;
        }
        // The results of these setup calls are not checked: 8 data bits, one stop bit, no parity,
        // no flow control, and reads that give up after kReadTimeoutMs.
        lib_.setBaudRate(handle, baud);
        lib_.setDataCharacteristics(handle, 8, 0, 0);
        lib_.setFlowControl(handle, 0, 0, 0);
        lib_.setTimeouts(handle, kReadTimeoutMs, 0);
        // TypeOf reads this entry when the handle later needs EEPROM work.
        openTypes_[handle] = entry.type;
        return handle;
    }
    return 0;
}

FtStatus AdapterLayer::CloseAdapter(FtHandle handle) {
    // Polls the transmit queue every kDrainPollMs until it is empty, getStatus fails, or
    // kDrainLimitMs has passed, so queued bytes can leave before the close.
    const Clock::Duration deadline = clock_.now() + std::chrono::milliseconds(kDrainLimitMs);
    for (;;) {
        unsigned rx = 0, tx = 0, events = 0;
        if (lib_.getStatus(handle, rx, tx, events) != FtStatus::Ok || tx == 0) break;
        if (clock_.now() >= deadline) break;
        clock_.sleepMs(kDrainPollMs);
    }
    clock_.sleepMs(150);
    openTypes_.erase(handle);
    return lib_.close(handle);
}

int AdapterLayer::WriteBytes(FtHandle handle, const std::uint8_t* bytes, int n) {
    unsigned written = 0;
    // A backend that fails without a count leaves `written` at 0, so a failed write of a
    // non-empty block reads as a short write, as the vendor library reports it.
    const FtStatus s = lib_.write(handle, bytes, static_cast<unsigned>(n), written);
    // The short-write check comes first: a 10-byte write that reports 7 returns -2 whatever the
    // status is.
    if (written != static_cast<unsigned>(n)) return -2;
    return s == FtStatus::Ok ? 0 : -1;
}

int AdapterLayer::ReadBytes(FtHandle handle, std::uint8_t* buffer, int n) {
    unsigned got = 0;
    // A library error discards any partial count; a time-out with a short count is returned as a
    // normal count.
    if (lib_.read(handle, buffer, static_cast<unsigned>(n), got) != FtStatus::Ok) return -1;
    return static_cast<int>(got);
}

// Reads the current levels, changes only the pins whose select bit is set, then sends the
// direction in the high nibble and the levels in the low nibble. Example: flags 0x21 selects only
// CBUS1 and drives it low; with levels 0x07 and directionMask 0x0C, setBitMode gets 0xC5.
int AdapterLayer::SetCbusPins(FtHandle handle, std::uint8_t directionMask, unsigned flags) {
    std::uint8_t levels = 0;
    if (lib_.getBitMode(handle, levels) != FtStatus::Ok) return -1;
    for (int k = 0; k < 4; ++k) {
        if (!(flags & (0x10u << k))) continue;
        if (flags & (1u << k)) {
            levels |= static_cast<std::uint8_t>(1u << k);
        } else {
            levels &= static_cast<std::uint8_t>(~(1u << k));
        }
    }
    const auto mask = static_cast<std::uint8_t>(((directionMask & 0x0Fu) << 4) | (levels & 0x0Fu));
    return lib_.setBitMode(handle, mask, kBitModeCbus) == FtStatus::Ok ? 0 : -1;
}

FtStatus AdapterLayer::Purge(FtHandle handle, unsigned mask) {
    return lib_.purge(handle, mask);
}

}  // namespace ombrel
