/*
 * Implements the adapter interface on D2XX functions looked up by name from a library loaded at
 * run time. The constructor resolves all fifteen functions and sets available_ only if each was
 * found; until then every call returns OtherError without touching the library. Each call converts
 * our handle to the library's pointer, passes its arguments through, copies outputs back only
 * where the code says so, and maps the library's status to FtStatus.
 */
#include "D2xxBackend.h"

#include <cstdio>
#include <cstring>

namespace ombrel {
namespace {

using namespace d2xx;

// FtHandle carries the library's handle pointer; this cast turns it back for each call.
FT_HANDLE Native(FtHandle handle) {
    return reinterpret_cast<FT_HANDLE>(handle);
}

}  // namespace

// Named statuses without a case here, such as the EEPROM write and erase failures, fall to
// OtherError.
FtStatus FtStatusFromD2xx(FT_STATUS status) {
    switch (status) {
        case FT_OK:
            return FtStatus::Ok;
        case FT_INVALID_HANDLE:
            return FtStatus::InvalidHandle;
        case FT_DEVICE_NOT_FOUND:
            return FtStatus::DeviceNotFound;
        case FT_DEVICE_NOT_OPENED:
            return FtStatus::DeviceNotOpened;
        case FT_IO_ERROR:
            return FtStatus::IoError;
        case FT_INSUFFICIENT_RESOURCES:
            return FtStatus::InsufficientResources;
        case FT_INVALID_PARAMETER:
            return FtStatus::InvalidParameter;
        case FT_INVALID_BAUD_RATE:
            return FtStatus::InvalidBaudRate;
        case FT_EEPROM_READ_FAILED:
            return FtStatus::EepromReadFailed;
        case FT_INVALID_ARGS:
            return FtStatus::InvalidArgs;
        case FT_NOT_SUPPORTED:
            return FtStatus::NotSupported;
        default:
            return FtStatus::OtherError;
    }
}

// At least four hex digits, more when needed: 0x102 gives "0x0102" and 0x12345 gives "0x12345".
std::string LocationFromLocId(DWORD locId) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(locId));
    return text;
}

// Keeps only the first lookup failure's message in problem_, so later misses do not overwrite the
// root cause.
template <typename Fn>
bool D2xxBackend::resolve(Fn& fn, const char* name) {
    fn = reinterpret_cast<Fn>(library_->symbol(name));
    if (!fn && problem_.empty()) problem_ = library_->error();
    return fn != nullptr;
}

D2xxBackend::D2xxBackend(const std::string& fileOrPath)
    : library_(std::make_unique<DynamicLibrary>(fileOrPath)) {
    // A library that fails to load is dropped, leaving available_ false and the system's reason in
    // problem_.
    if (!library_->loaded()) {
        problem_ = library_->error();
        library_.reset();
        return;
    }
    // Every function or none: a library that lacks one is not the one we were built for.
    bool all = true;
    // resolve is called before "&& all" so every name is still looked up after an earlier miss.
    all = resolve(fn_.createDeviceInfoList, "FT_CreateDeviceInfoList") && all;
    all = resolve(fn_.getDeviceInfoDetail, "FT_GetDeviceInfoDetail") && all;
    all = resolve(fn_.open, "FT_Open") && all;
    all = resolve(fn_.close, "FT_Close") && all;
    all = resolve(fn_.readEE, "FT_ReadEE") && all;
    all = resolve(fn_.setBaudRate, "FT_SetBaudRate") && all;
    all = resolve(fn_.setDataCharacteristics, "FT_SetDataCharacteristics") && all;
    all = resolve(fn_.setFlowControl, "FT_SetFlowControl") && all;
    all = resolve(fn_.setTimeouts, "FT_SetTimeouts") && all;
    all = resolve(fn_.getStatus, "FT_GetStatus") && all;
    all = resolve(fn_.write, "FT_Write") && all;
    all = resolve(fn_.read, "FT_Read") && all;
    all = resolve(fn_.purge, "FT_Purge") && all;
    all = resolve(fn_.getBitMode, "FT_GetBitMode") && all;
    all = resolve(fn_.setBitMode, "FT_SetBitMode") && all;
    available_ = all;
}

FtStatus D2xxBackend::createDeviceInfoList(unsigned& count) {
    // count is zeroed first so a failure never leaves a stale number.
    count = 0;
    if (!available_) return FtStatus::OtherError;
    DWORD n = 0;
    const FT_STATUS s = fn_.createDeviceInfoList(&n);
    if (s == FT_OK) count = n;
    return FtStatusFromD2xx(s);
}

FtStatus D2xxBackend::getDeviceInfoDetail(unsigned index, FtDeviceInfo& info) {
    if (!available_) return FtStatus::OtherError;
    DWORD flags = 0, type = FT_DEVICE_UNKNOWN, id = 0, locId = 0;
    // One extra zeroed byte each, and strnlen below, bound the strings even when the library fills
    // a buffer with no terminator.
    char serial[kSerialNumberSize + 1] = {};
    char description[kDescriptionSize + 1] = {};
    FT_HANDLE handle = nullptr;
    const FT_STATUS s =
        fn_.getDeviceInfoDetail(index, &flags, &type, &id, &locId, serial, description, &handle);
    if (s != FT_OK) return FtStatusFromD2xx(s);
    // Types beyond FT-X are other chips the layer skips; their numbers pass unchanged.
    info.type = static_cast<FtDeviceType>(type);
    info.usbId = id;
    info.serial = std::string(serial, strnlen(serial, kSerialNumberSize));
    info.description = std::string(description, strnlen(description, kDescriptionSize));
    info.location = LocationFromLocId(locId);
    return FtStatus::Ok;
}

FtStatus D2xxBackend::open(unsigned index, FtHandle& handle) {
    // handle is zeroed first so callers never keep a stale handle after a failure.
    handle = 0;
    if (!available_) return FtStatus::OtherError;
    FT_HANDLE native = nullptr;
    const FT_STATUS s = fn_.open(static_cast<int>(index), &native);
    // D2XX says only "not opened" for a device it cannot have; mostly another program has
    // it open (a terminal on its serial port, a second copy of this one), so that is what
    // the technician is told.
    if (s == FT_DEVICE_NOT_OPENED) return FtStatus::DeviceBusy;
    if (s != FT_OK) return FtStatusFromD2xx(s);
    // A success that still returns no handle is treated as a failure.
    if (!native) return FtStatus::OtherError;
    handle = reinterpret_cast<FtHandle>(native);
    return FtStatus::Ok;
}

FtStatus D2xxBackend::close(FtHandle handle) {
    if (!available_) return FtStatus::OtherError;
    return FtStatusFromD2xx(fn_.close(Native(handle)));
}

FtStatus D2xxBackend::readEeprom(FtHandle handle, unsigned wordOffset, std::uint16_t& value) {
    if (!available_) return FtStatus::OtherError;
    WORD word = 0;
    const FT_STATUS s = fn_.readEE(Native(handle), wordOffset, &word);
    // value is left untouched on failure.
    if (s == FT_OK) value = word;
    return FtStatusFromD2xx(s);
}

FtStatus D2xxBackend::setBaudRate(FtHandle handle, unsigned baud) {
    if (!available_) return FtStatus::OtherError;
    return FtStatusFromD2xx(fn_.setBaudRate(Native(handle), baud));
}

FtStatus D2xxBackend::setDataCharacteristics(FtHandle handle, std::uint8_t wordLength,
                                             std::uint8_t stopBits, std::uint8_t parity) {
    if (!available_) return FtStatus::OtherError;
    return FtStatusFromD2xx(
        fn_.setDataCharacteristics(Native(handle), wordLength, stopBits, parity));
}

FtStatus D2xxBackend::setFlowControl(FtHandle handle, std::uint16_t flow, std::uint8_t xon,
                                     std::uint8_t xoff) {
    if (!available_) return FtStatus::OtherError;
    return FtStatusFromD2xx(fn_.setFlowControl(Native(handle), flow, xon, xoff));
}

FtStatus D2xxBackend::setTimeouts(FtHandle handle, unsigned readMs, unsigned writeMs) {
    if (!available_) return FtStatus::OtherError;
    return FtStatusFromD2xx(fn_.setTimeouts(Native(handle), readMs, writeMs));
}

FtStatus D2xxBackend::getStatus(FtHandle handle, unsigned& rxQueue, unsigned& txQueue,
                                unsigned& events) {
    if (!available_) return FtStatus::OtherError;
    DWORD rx = 0, tx = 0, event = 0;
    const FT_STATUS s = fn_.getStatus(Native(handle), &rx, &tx, &event);
    // The three outputs are written only on success.
    if (s == FT_OK) {
        rxQueue = rx;
        txQueue = tx;
        events = event;
    }
    return FtStatusFromD2xx(s);
}

FtStatus D2xxBackend::write(FtHandle handle, const std::uint8_t* data, unsigned n,
                            unsigned& written) {
    written = 0;
    if (!available_) return FtStatus::OtherError;
    DWORD count = 0;
    // D2XX takes a non-const buffer but only reads it.
    const FT_STATUS s =
        fn_.write(Native(handle), const_cast<std::uint8_t*>(data), static_cast<DWORD>(n), &count);
    // The count is passed on even when the status is an error, so a partial write is still
    // reported.
    written = count;
    return FtStatusFromD2xx(s);
}

FtStatus D2xxBackend::read(FtHandle handle, std::uint8_t* buffer, unsigned n, unsigned& got) {
    got = 0;
    if (!available_) return FtStatus::OtherError;
    DWORD count = 0;
    const FT_STATUS s = fn_.read(Native(handle), buffer, static_cast<DWORD>(n), &count);
    // As with write, bytes received before an error are counted in got.
    got = count;
    return FtStatusFromD2xx(s);
}

FtStatus D2xxBackend::purge(FtHandle handle, unsigned mask) {
    if (!available_) return FtStatus::OtherError;
    return FtStatusFromD2xx(fn_.purge(Native(handle), mask));
}

FtStatus D2xxBackend::getBitMode(FtHandle handle, std::uint8_t& pins) {
    if (!available_) return FtStatus::OtherError;
    UCHAR value = 0;
    const FT_STATUS s = fn_.getBitMode(Native(handle), &value);
    // pins is left untouched on failure.
    if (s == FT_OK) pins = value;
    return FtStatusFromD2xx(s);
}

FtStatus D2xxBackend::setBitMode(FtHandle handle, std::uint8_t mask, std::uint8_t mode) {
    if (!available_) return FtStatus::OtherError;
    return FtStatusFromD2xx(fn_.setBitMode(Native(handle), mask, mode));
}

}  // namespace ombrel
