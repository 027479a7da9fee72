#pragma once

// The part of FTDI's D2XX driver library that the adapter layer calls, declared here from the
// library's published programming guide: its types, status and device-type values, and the
// signature of each function, as pointers for loading the library at run time. Used by the
// D2XX backend and by the emulated library the tests load in its place.

#include <cstdint>

// D2XX uses the Windows API's calling convention on Windows and the platform's own elsewhere
// (on x86-64 Windows both are the same, but 32-bit builds need it spelled out).
#if defined(_WIN32)
#define OMBREL_D2XX_CALL __stdcall
#else
#define OMBREL_D2XX_CALL
#endif

namespace ombrel::d2xx {

// The library's integer types. DWORD and ULONG are 32 bits on every platform it runs on: its
// Linux headers make them `unsigned int`, and on 64-bit Windows `unsigned long` is 32 bits.
// An `unsigned long` here would be 64 bits on Linux and misread every count.
using DWORD = std::uint32_t;
using ULONG = std::uint32_t;
using WORD = std::uint16_t;
using USHORT = std::uint16_t;
using UCHAR = std::uint8_t;
using FT_STATUS = ULONG;
using FT_HANDLE = void*;
using LPVOID = void*;
using LPDWORD = DWORD*;
using PUCHAR = UCHAR*;

static_assert(sizeof(DWORD) == 4 && sizeof(ULONG) == 4 && sizeof(FT_STATUS) == 4);
static_assert(sizeof(WORD) == 2 && sizeof(USHORT) == 2 && sizeof(UCHAR) == 1);
static_assert(sizeof(FT_HANDLE) == sizeof(std::uintptr_t));

// Status values.
inline constexpr FT_STATUS FT_OK = 0;
inline constexpr FT_STATUS FT_INVALID_HANDLE = 1;
inline constexpr FT_STATUS FT_DEVICE_NOT_FOUND = 2;
inline constexpr FT_STATUS FT_DEVICE_NOT_OPENED = 3;
inline constexpr FT_STATUS FT_IO_ERROR = 4;
inline constexpr FT_STATUS FT_INSUFFICIENT_RESOURCES = 5;
inline constexpr FT_STATUS FT_INVALID_PARAMETER = 6;
inline constexpr FT_STATUS FT_INVALID_BAUD_RATE = 7;
inline constexpr FT_STATUS FT_DEVICE_NOT_OPENED_FOR_ERASE = 8;
inline constexpr FT_STATUS FT_DEVICE_NOT_OPENED_FOR_WRITE = 9;
inline constexpr FT_STATUS FT_FAILED_TO_WRITE_DEVICE = 10;
inline constexpr FT_STATUS FT_EEPROM_READ_FAILED = 11;
inline constexpr FT_STATUS FT_EEPROM_WRITE_FAILED = 12;
inline constexpr FT_STATUS FT_EEPROM_ERASE_FAILED = 13;
inline constexpr FT_STATUS FT_EEPROM_NOT_PRESENT = 14;
inline constexpr FT_STATUS FT_EEPROM_NOT_PROGRAMMED = 15;
inline constexpr FT_STATUS FT_INVALID_ARGS = 16;
inline constexpr FT_STATUS FT_NOT_SUPPORTED = 17;
inline constexpr FT_STATUS FT_OTHER_ERROR = 18;
inline constexpr FT_STATUS FT_DEVICE_LIST_NOT_READY = 19;

// Device types as FT_GetDeviceInfoDetail reports them.
inline constexpr DWORD FT_DEVICE_BM = 0;
inline constexpr DWORD FT_DEVICE_AM = 1;
inline constexpr DWORD FT_DEVICE_100AX = 2;
inline constexpr DWORD FT_DEVICE_UNKNOWN = 3;
inline constexpr DWORD FT_DEVICE_2232C = 4;
inline constexpr DWORD FT_DEVICE_232R = 5;
inline constexpr DWORD FT_DEVICE_2232H = 6;
inline constexpr DWORD FT_DEVICE_4232H = 7;
inline constexpr DWORD FT_DEVICE_232H = 8;
inline constexpr DWORD FT_DEVICE_X_SERIES = 9;

// Line settings.
inline constexpr UCHAR FT_BITS_8 = 8;
inline constexpr UCHAR FT_BITS_7 = 7;
inline constexpr UCHAR FT_STOP_BITS_1 = 0;
inline constexpr UCHAR FT_STOP_BITS_2 = 2;
inline constexpr UCHAR FT_PARITY_NONE = 0;
inline constexpr USHORT FT_FLOW_NONE = 0x0000;

// Purge masks.
inline constexpr ULONG FT_PURGE_RX = 1;
inline constexpr ULONG FT_PURGE_TX = 2;

// Bit modes.
inline constexpr UCHAR FT_BITMODE_RESET = 0x00;
inline constexpr UCHAR FT_BITMODE_CBUS_BITBANG = 0x20;

// Sizes of the text buffers FT_GetDeviceInfoDetail fills.
inline constexpr int kSerialNumberSize = 16;
inline constexpr int kDescriptionSize = 64;

// The functions, by the names the library exports them under.
using FT_CreateDeviceInfoList_t = FT_STATUS(OMBREL_D2XX_CALL*)(LPDWORD numDevices);
using FT_GetDeviceInfoDetail_t = FT_STATUS(OMBREL_D2XX_CALL*)(DWORD index, LPDWORD flags,
                                                              LPDWORD type, LPDWORD id,
                                                              LPDWORD locId, char* serialNumber,
                                                              char* description, FT_HANDLE* handle);
using FT_Open_t = FT_STATUS(OMBREL_D2XX_CALL*)(int deviceNumber, FT_HANDLE* handle);
using FT_Close_t = FT_STATUS(OMBREL_D2XX_CALL*)(FT_HANDLE handle);
using FT_ReadEE_t = FT_STATUS(OMBREL_D2XX_CALL*)(FT_HANDLE handle, DWORD wordOffset, WORD* value);
using FT_SetBaudRate_t = FT_STATUS(OMBREL_D2XX_CALL*)(FT_HANDLE handle, ULONG baudRate);
using FT_SetDataCharacteristics_t = FT_STATUS(OMBREL_D2XX_CALL*)(FT_HANDLE handle, UCHAR wordLength,
                                                                 UCHAR stopBits, UCHAR parity);
using FT_SetFlowControl_t = FT_STATUS(OMBREL_D2XX_CALL*)(FT_HANDLE handle, USHORT flowControl,
                                                         UCHAR xon, UCHAR xoff);
using FT_SetTimeouts_t = FT_STATUS(OMBREL_D2XX_CALL*)(FT_HANDLE handle, ULONG readTimeoutMs,
                                                      ULONG writeTimeoutMs);
using FT_GetStatus_t = FT_STATUS(OMBREL_D2XX_CALL*)(FT_HANDLE handle, DWORD* rxBytes,
                                                    DWORD* txBytes, DWORD* eventStatus);
using FT_Write_t = FT_STATUS(OMBREL_D2XX_CALL*)(FT_HANDLE handle, LPVOID buffer, DWORD bytesToWrite,
                                                LPDWORD bytesWritten);
using FT_Read_t = FT_STATUS(OMBREL_D2XX_CALL*)(FT_HANDLE handle, LPVOID buffer, DWORD bytesToRead,
                                               LPDWORD bytesReturned);
using FT_Purge_t = FT_STATUS(OMBREL_D2XX_CALL*)(FT_HANDLE handle, ULONG mask);
using FT_GetBitMode_t = FT_STATUS(OMBREL_D2XX_CALL*)(FT_HANDLE handle, PUCHAR mode);
using FT_SetBitMode_t = FT_STATUS(OMBREL_D2XX_CALL*)(FT_HANDLE handle, UCHAR mask, UCHAR mode);

}  // namespace ombrel::d2xx
