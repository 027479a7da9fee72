#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "AdapterLibrary.h"
#include "Clock.h"

namespace ombrel {

struct AdapterEntry {
    std::uint32_t portId = 0;
    unsigned deviceIndex = 0;
    FtDeviceType type = FtDeviceType::Unknown;
    std::string location;  // as FtDeviceInfo::location
    // The adapter EEPROM's word with the CBUS2/CBUS3 functions, when the listing was asked
    // to look (AdapterEeprom.h decodes it).
    std::optional<std::uint16_t> cbusWord = std::nullopt;
};

// An accepted adapter that could not be opened because the system refused access
// (AccessDenied) or another program holds it (DeviceBusy).
struct RefusedAdapter {
    FtStatus status = FtStatus::Ok;
    std::string location;
};

// Thin layer over the adapter library: lists usable adapters by port ID, opens one with the
// unit's line settings, closes it cleanly, moves bytes and drives the CBUS pins. Stateless:
// every call works on the handle it is given. Nothing above this layer calls the library,
// except the purge the connect needs, which goes through Purge() here.
class AdapterLayer {
public:
    static constexpr int kOpenListLimit = 20;
    static constexpr unsigned kReadTimeoutMs = 1500;
    // How long CloseAdapter waits for the transmit queue to drain before closing anyway.
    // A few bytes at 2400 baud need a few ms each; a queue that is still not empty after
    // this is stuck, and waiting longer would only hang the program.
    static constexpr int kDrainLimitMs = 3000;
    static constexpr int kDrainPollMs = 10;

    AdapterLayer(AdapterLibrary& library, Clock& clock) : lib_(library), clock_(clock) {}
    // The clock the adapter's waits run on, for an operation that measures its own.
    Clock& clock() { return clock_; }

    // Accepted adapters (FT232R, FT-X) in ascending device index, at most `limit`. Those
    // left out because access was refused or another program holds them go to `refused`.
    // With `lookAtCbus`, each adapter's EEPROM word with the CBUS2/CBUS3 functions is read
    // in the same open as its port ID (one more word read each, no wait).
    std::vector<AdapterEntry> ListAdapters(int limit,
                                           std::vector<RefusedAdapter>* refused = nullptr,
                                           bool lookAtCbus = false);
    FtStatus ReadPortId(FtHandle handle, std::uint32_t& portId);
    // Open, configured handle, or 0 when the port ID is not among the first 20 accepted
    // adapters or opening fails. `lastStatus` tells why the open failed.
    FtHandle OpenAdapter(std::uint32_t portId, unsigned baud);
    FtStatus CloseAdapter(FtHandle handle);
    // 0 all written; -1 library error; -2 fewer than n written (takes precedence).
    int WriteBytes(FtHandle handle, const std::uint8_t* bytes, int n);
    // Bytes read (fewer than n after the read time-out) or -1 on a library error.
    int ReadBytes(FtHandle handle, std::uint8_t* buffer, int n);
    // Flag bit 4+k set: CBUS k takes the level of flag bit k; others keep their level.
    int SetCbusPins(FtHandle handle, std::uint8_t directionMask, unsigned flags);
    FtStatus Purge(FtHandle handle, unsigned mask);

    // The adapter chip's own EEPROM (AdapterLayerEeprom.cpp).
    // The chip type of an adapter this layer opened and has not closed, else Unknown.
    FtDeviceType TypeOf(FtHandle handle) const;
    FtStatus ReadEepromWord(FtHandle handle, unsigned wordOffset, std::uint16_t& value);
    FtStatus ReadEepromImage(FtHandle handle, std::array<std::uint8_t, 256>& image);
    FtStatus WriteEepromWord(FtHandle handle, unsigned wordOffset, std::uint16_t value);
    // Resets the chip so it reads its EEPROM again, then lets go of the handle.
    FtStatus ResetAndClose(FtHandle handle);

    // Why the last OpenAdapter returned 0 (DeviceNotFound when the port ID was not listed;
    // AccessDenied or DeviceBusy when it was not, but an adapter was left out for that).
    FtStatus lastOpenStatus() const { return lastOpenStatus_; }
    // The adapters the last OpenAdapter found refused, in list order.
    const std::vector<RefusedAdapter>& lastOpenRefused() const { return lastOpenRefused_; }

private:
    AdapterLibrary& lib_;
    Clock& clock_;
    FtStatus lastOpenStatus_ = FtStatus::Ok;
    std::vector<RefusedAdapter> lastOpenRefused_;
    std::map<FtHandle, FtDeviceType> openTypes_;
};

}  // namespace ombrel
