#pragma once

#include <memory>
#include <string>

#include "AdapterLibrary.h"
#include "D2xxApi.h"
#include "DynamicLibrary.h"

namespace ombrel {

// The adapter library on FTDI's D2XX driver library, loaded at run time: the library the
// adapters were made for, and the only real one on Windows. The calls pass what the adapter
// layer asks for unchanged; the library itself waits out read time-outs and keeps the queue
// counts. Without the library, or with one that lacks a function, nothing is called and
// every call fails with OtherError; problem() says so for the front ends.
class D2xxBackend final : public AdapterLibrary {
public:
    // `fileOrPath`: the library's platform file name (searched on the system's path) or a
    // full path to it.
    explicit D2xxBackend(const std::string& fileOrPath);

    bool available() const { return available_; }
    // Why the library cannot be used (the system's words), empty when it can.
    const std::string& problem() const { return problem_; }

    FtStatus createDeviceInfoList(unsigned& count) override;
    FtStatus getDeviceInfoDetail(unsigned index, FtDeviceInfo& info) override;
    FtStatus open(unsigned index, FtHandle& handle) override;
    FtStatus close(FtHandle handle) override;
    FtStatus readEeprom(FtHandle handle, unsigned wordOffset, std::uint16_t& value) override;
    FtStatus setBaudRate(FtHandle handle, unsigned baud) override;
    FtStatus setDataCharacteristics(FtHandle handle, std::uint8_t wordLength, std::uint8_t stopBits,
                                    std::uint8_t parity) override;
    FtStatus setFlowControl(FtHandle handle, std::uint16_t flow, std::uint8_t xon,
                            std::uint8_t xoff) override;
    FtStatus setTimeouts(FtHandle handle, unsigned readMs, unsigned writeMs) override;
    FtStatus getStatus(FtHandle handle, unsigned& rxQueue, unsigned& txQueue,
                       unsigned& events) override;
    FtStatus write(FtHandle handle, const std::uint8_t* data, unsigned n,
                   unsigned& written) override;
    FtStatus read(FtHandle handle, std::uint8_t* buffer, unsigned n, unsigned& got) override;
    FtStatus purge(FtHandle handle, unsigned mask) override;
    FtStatus getBitMode(FtHandle handle, std::uint8_t& pins) override;
    FtStatus setBitMode(FtHandle handle, std::uint8_t mask, std::uint8_t mode) override;

private:
    struct Functions {
        d2xx::FT_CreateDeviceInfoList_t createDeviceInfoList = nullptr;
        d2xx::FT_GetDeviceInfoDetail_t getDeviceInfoDetail = nullptr;
        d2xx::FT_Open_t open = nullptr;
        d2xx::FT_Close_t close = nullptr;
        d2xx::FT_ReadEE_t readEE = nullptr;
        d2xx::FT_SetBaudRate_t setBaudRate = nullptr;
        d2xx::FT_SetDataCharacteristics_t setDataCharacteristics = nullptr;
        d2xx::FT_SetFlowControl_t setFlowControl = nullptr;
        d2xx::FT_SetTimeouts_t setTimeouts = nullptr;
        d2xx::FT_GetStatus_t getStatus = nullptr;
        d2xx::FT_Write_t write = nullptr;
        d2xx::FT_Read_t read = nullptr;
        d2xx::FT_Purge_t purge = nullptr;
        d2xx::FT_GetBitMode_t getBitMode = nullptr;
        d2xx::FT_SetBitMode_t setBitMode = nullptr;
    };
    template <typename Fn>
    bool resolve(Fn& fn, const char* name);

    std::unique_ptr<DynamicLibrary> library_;
    Functions fn_;
    bool available_ = false;
    std::string problem_;
};

// The library's status as ours; values we do not name become OtherError.
FtStatus FtStatusFromD2xx(d2xx::FT_STATUS status);

// Where a device sits, from D2XX's location ID, as the log names it ("0x0102").
std::string LocationFromLocId(d2xx::DWORD locId);

}  // namespace ombrel
