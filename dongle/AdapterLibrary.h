#pragma once

#include <cstdint>
#include <string>

namespace ombrel {

// Status codes in the manner of FTDI's own driver library: 0 is success, every other value
// names a failure. The adapter layer passes some of them on unchanged.
enum class FtStatus : int {
    Ok = 0,
    InvalidHandle = 1,
    DeviceNotFound = 2,
    DeviceNotOpened = 3,
    IoError = 4,
    InsufficientResources = 5,
    InvalidParameter = 6,
    InvalidBaudRate = 7,
    EepromReadFailed = 11,
    InvalidArgs = 16,
    NotSupported = 17,
    OtherError = 18,
    // Our own addition: the operating system refused access to the USB device (udev rules
    // missing). Kept apart so the program can tell the technician how to fix it.
    AccessDenied = 100,
    // Also ours: another program holds the device (it claimed the USB interface).
    DeviceBusy = 101,
};

// Chip types as the vendor library numbers them. Only FT232R and the FT-X series carry a
// unit's link; every other FTDI chip is skipped when listing.
enum class FtDeviceType : unsigned {
    BM = 0,
    AM = 1,
    AX100 = 2,
    Unknown = 3,
    FT2232C = 4,
    FT232R = 5,
    FT2232H = 6,
    FT4232H = 7,
    FT232H = 8,
    FTX = 9,
};

// Opaque handle of an open adapter; 0 means "not open".
using FtHandle = std::uintptr_t;

struct FtDeviceInfo {
    FtDeviceType type = FtDeviceType::Unknown;
    std::uint32_t usbId = 0;  // vendor << 16 | product
    std::string serial;
    std::string description;
    // Where the device sits, as the technician finds it again (for example "001/004",
    // USB bus and device number); empty when the library does not tell.
    std::string location;
};

// Purge masks.
inline constexpr unsigned kPurgeRx = 1;
inline constexpr unsigned kPurgeTx = 2;
// Bit mode that drives the CBUS pins while the UART keeps running.
inline constexpr std::uint8_t kBitModeCbus = 0x20;

// The adapter-library seam: the calls the adapter layer and the connect need, nothing more.
// Implemented on libftdi1 for real adapters and by the simulator for --simulate and tests.
// No call throws; every failure comes back as a status.
class AdapterLibrary {
public:
    virtual ~AdapterLibrary() = default;

    // Takes a fresh snapshot of the attached FTDI devices; indices below refer to it.
    virtual FtStatus createDeviceInfoList(unsigned& count) = 0;
    virtual FtStatus getDeviceInfoDetail(unsigned index, FtDeviceInfo& info) = 0;
    virtual FtStatus open(unsigned index, FtHandle& handle) = 0;
    virtual FtStatus close(FtHandle handle) = 0;
    virtual FtStatus readEeprom(FtHandle handle, unsigned wordOffset, std::uint16_t& value) = 0;
    virtual FtStatus setBaudRate(FtHandle handle, unsigned baud) = 0;
    // wordLength 8, stopBits 0 (= one), parity 0 (= none)
    virtual FtStatus setDataCharacteristics(FtHandle handle, std::uint8_t wordLength,
                                            std::uint8_t stopBits, std::uint8_t parity) = 0;
    // flow 0 = none
    virtual FtStatus setFlowControl(FtHandle handle, std::uint16_t flow, std::uint8_t xon,
                                    std::uint8_t xoff) = 0;
    virtual FtStatus setTimeouts(FtHandle handle, unsigned readMs, unsigned writeMs) = 0;
    virtual FtStatus getStatus(FtHandle handle, unsigned& rxQueue, unsigned& txQueue,
                               unsigned& events) = 0;
    virtual FtStatus write(FtHandle handle, const std::uint8_t* data, unsigned n,
                           unsigned& written) = 0;
    // Waits until n bytes have arrived or the read time-out has run out.
    virtual FtStatus read(FtHandle handle, std::uint8_t* buffer, unsigned n, unsigned& got) = 0;
    virtual FtStatus purge(FtHandle handle, unsigned mask) = 0;
    virtual FtStatus getBitMode(FtHandle handle, std::uint8_t& pins) = 0;
    virtual FtStatus setBitMode(FtHandle handle, std::uint8_t mask, std::uint8_t mode) = 0;

    // The adapter chip's own EEPROM beyond the two words of its port ID: the whole image
    // (128 words, low byte first), one word written, and a reset after which the chip reads
    // its EEPROM again. A backend that cannot do one of them says NotSupported.
    virtual FtStatus readEepromImage(FtHandle handle, std::uint8_t* image256);
    virtual FtStatus writeEeprom(FtHandle, unsigned /*wordOffset*/, std::uint16_t /*value*/) {
        return FtStatus::NotSupported;
    }
    // Afterwards the handle is good only for close().
    virtual FtStatus resetDevice(FtHandle) { return FtStatus::NotSupported; }
};

// Word by word, as the vendor library reads an EEPROM.
inline FtStatus AdapterLibrary::readEepromImage(FtHandle handle, std::uint8_t* image256) {
    for (unsigned w = 0; w < 128; ++w) {
        std::uint16_t value = 0;
        if (const FtStatus s = readEeprom(handle, w, value); s != FtStatus::Ok) return s;
        image256[2 * w] = static_cast<std::uint8_t>(value & 0xFF);
        image256[2 * w + 1] = static_cast<std::uint8_t>(value >> 8);
    }
    return FtStatus::Ok;
}

}  // namespace ombrel
