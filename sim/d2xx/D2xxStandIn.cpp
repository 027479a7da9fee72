// D2XX's functions over emulated FTDI chips. Handles are not freed while the library is
// loaded, so a handle used after FT_Close is reported as the broken rule it is instead of being
// undefined behaviour. Portable C++ only: the same file builds libftd2xx.so and ftd2xx.dll.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "D2xxEmulator.h"
#include "dongle/Clock.h"
#include "dongle/D2xxApi.h"
#include "sim/ChipList.h"
#include "sim/DeliveredUnit.h"

#if defined(_WIN32)
#define OMBREL_D2XX_EXPORT extern "C" __declspec(dllexport)
#else
#define OMBREL_D2XX_EXPORT extern "C" __attribute__((visibility("default")))
#endif

using namespace ombrel::d2xx;

namespace ombrel::d2xxemu {
namespace {

constexpr char kChipsVariable[] = "OMBREL_D2XX_CHIPS";
// How much later than its time-out a read may return before that counts as broken: the
// sleep of a busy machine, never a wait of the emulation's own.
constexpr auto kReadLateness = std::chrono::milliseconds(1000);

// The line of a chip: its EEPROM is laid out as the chip kind has it, with the chip's serial.
sim::SimAdapterConfig LineOf(const ChipSetup& setup) {
    sim::SimAdapterConfig line = setup.line;
    if (setup.kind == ChipKind::FTX) line.type = FtDeviceType::FTX;
    line.eeprom.serial = setup.serial;
    return line;
}

class EmulatedChip final : public Chip {
public:
    EmulatedChip(const ChipSetup& setup, Clock& clock, std::uint32_t locId)
        : setup_(setup), line_(LineOf(setup), clock), locId_(locId) {}

    ChipKind kind() const override { return setup_.kind; }
    std::uint32_t locId() const override { return locId_; }
    sim::SimAdapter& line() override { return line_; }
    bool isOpen() const override { return openHandle_ != nullptr; }
    unsigned baud() const override { return line_.baud(); }
    bool lineIs8N1() const override { return is8N1_; }
    bool flowControlOff() const override { return flowOff_; }
    std::uint8_t bitMode() const override { return bitMode_; }
    void refuseOpen(bool refuse) override { refused_ = refuse; }

    const ChipSetup& setup() const { return setup_; }
    bool refused() const { return refused_; }
    // Channels D2XX lists the chip as.
    int channels() const { return setup_.kind == ChipKind::FT2232H ? 2 : 1; }
    DWORD deviceType() const {
        switch (setup_.kind) {
            case ChipKind::FT232R:
                return FT_DEVICE_232R;
            case ChipKind::FTX:
                return FT_DEVICE_X_SERIES;
            case ChipKind::FT2232H:
                return FT_DEVICE_2232H;
        }
        return FT_DEVICE_UNKNOWN;
    }
    DWORD usbId() const {
        switch (setup_.kind) {
            case ChipKind::FT232R:
                return 0x04036001;
            case ChipKind::FTX:
                return 0x04036015;
            case ChipKind::FT2232H:
                return 0x04036010;
        }
        return 0;
    }
    // The EEPROM's size in words: FT232R's internal one with the chip ID past the user area,
    // FT-X's internal one, the 93C56 a dual-channel adapter carries.
    unsigned eepromWords() const {
        switch (setup_.kind) {
            case ChipKind::FT232R:
                return 0x80;
            case ChipKind::FTX:
                return 0x400;
            case ChipKind::FT2232H:
                return 0x80;
        }
        return 0;
    }
    // Only the single-channel chips have CBUS pins for bit-bang.
    bool hasCbusBitbang() const { return setup_.kind != ChipKind::FT2232H; }

    void setOpenHandle(const void* handle) { openHandle_ = handle; }
    void set8N1(bool on) {
        is8N1_ = on;
        line_.setFrameFormat8N1(on);
    }
    void setFlowOff(bool off) { flowOff_ = off; }
    void setBitMode(std::uint8_t mode) { bitMode_ = mode; }

private:
    ChipSetup setup_;
    sim::SimAdapter line_;
    std::uint32_t locId_;
    const void* openHandle_ = nullptr;
    bool refused_ = false;
    bool is8N1_ = true;
    bool flowOff_ = true;
    std::uint8_t bitMode_ = FT_BITMODE_RESET;
};

// What FT_Open hands out; the pointer is the FT_HANDLE.
struct EmulatedHandle {
    EmulatedChip* chip = nullptr;
    int channel = 0;
    bool open = true;
    // D2XX's default: 0, a read waits until every byte asked for has come.
    ULONG readTimeoutMs = 0;
};

// One entry of the device list: a chip's channel.
struct ListedDevice {
    EmulatedChip* chip = nullptr;
    int channel = 0;
};

class EmulatorImpl final : public Emulator {
public:
    // Every call of the library runs under this lock: D2XX may be called from several
    // threads, and the simulated lines are not made for that.
    std::recursive_mutex lock;

    // A process that ends, or unloads the library, with a handle still open broke the rule
    // that every FT_Open is matched by an FT_Close.
    ~EmulatorImpl() override {
        if (openHandles() > 0)
            broken(std::to_string(openHandles()) +
                   " handle(s) still open when the library was unloaded");
    }

    Chip& addChip(const ChipSetup& setup) override {
        std::lock_guard guard(lock);
        const auto locId = static_cast<std::uint32_t>(0x1000 + 0x10 * (2 + chips_.size()));
        chips_.push_back(std::make_unique<EmulatedChip>(setup, clock_, locId));
        return *chips_.back();
    }
    std::size_t chipCount() const override { return chips_.size(); }
    Chip& chip(std::size_t i) override { return *chips_.at(i); }
    void removeAllChips() override {
        std::lock_guard guard(lock);
        if (openHandles() > 0) broken("removeAllChips: handles are still open");
        // Handles of earlier tests may still point at the chips; keep them alive.
        for (auto& c : chips_) retired_.push_back(std::move(c));
        chips_.clear();
        listed_.clear();
    }
    void onRuleBroken(std::function<void(const std::string&)> handler) override {
        std::lock_guard guard(lock);
        handler_ = std::move(handler);
    }
    std::vector<std::string> brokenRules() const override { return brokenRules_; }
    void clearBrokenRules() override {
        std::lock_guard guard(lock);
        brokenRules_.clear();
    }
    int openHandles() const override {
        return static_cast<int>(
            std::count_if(handles_.begin(), handles_.end(), [](const auto& h) { return h->open; }));
    }

    void broken(const std::string& rule) {
        brokenRules_.push_back(rule);
        if (handler_) {
            handler_(rule);
            return;
        }
        std::fprintf(stderr, "D2XX emulation: rule broken: %s\n", rule.c_str());
        std::abort();
    }

    Clock& clock() { return clock_; }

    // The device list as FT_CreateDeviceInfoList takes it: every channel of every chip that
    // is plugged in.
    DWORD takeDeviceList() {
        listed_.clear();
        for (auto& c : chips_) {
            if (!c->line().plugged()) continue;
            for (int channel = 0; channel < c->channels(); ++channel)
                listed_.push_back({c.get(), channel});
        }
        return static_cast<DWORD>(listed_.size());
    }
    const ListedDevice* listed(DWORD index) const {
        return index < listed_.size() ? &listed_[index] : nullptr;
    }

    EmulatedHandle* newHandle(EmulatedChip* chip, int channel) {
        handles_.push_back(std::make_unique<EmulatedHandle>());
        EmulatedHandle* h = handles_.back().get();
        h->chip = chip;
        h->channel = channel;
        chip->setOpenHandle(h);
        chip->line().opened();
        return h;
    }
    bool channelOpen(const EmulatedChip* chip, int channel) const {
        return std::any_of(handles_.begin(), handles_.end(), [&](const auto& h) {
            return h->open && h->chip == chip && h->channel == channel;
        });
    }

    // The handle behind an FT_HANDLE, when it is one this library gave out and still open.
    EmulatedHandle* usable(FT_HANDLE handle, const char* fn) {
        auto* h = static_cast<EmulatedHandle*>(handle);
        const bool known = std::any_of(handles_.begin(), handles_.end(),
                                       [h](const auto& owned) { return owned.get() == h; });
        if (!known) {
            broken(std::string(fn) + ": not a handle FT_Open gave out");
            return nullptr;
        }
        if (!h->open) {
            broken(std::string(fn) + ": handle used after FT_Close");
            return nullptr;
        }
        return h;
    }

private:
    SteadyClock clock_;
    std::vector<std::unique_ptr<EmulatedChip>> chips_;
    std::vector<std::unique_ptr<EmulatedChip>> retired_;
    std::vector<ListedDevice> listed_;
    std::vector<std::unique_ptr<EmulatedHandle>> handles_;
    std::vector<std::string> brokenRules_;
    std::function<void(const std::string&)> handler_;
};

void PlugInChipsFromEnvironment(EmulatorImpl& emulator) {
    std::string problems;
    const std::vector<sim::ChipListEntry> entries =
        sim::ParseChipList(std::getenv(kChipsVariable), problems);
    if (!problems.empty()) emulator.broken(std::string(kChipsVariable) + ": " + problems);
    int units = 0;
    for (const sim::ChipListEntry& entry : entries) {
        ChipSetup setup;
        switch (entry.kind) {
            case sim::ListedChip::FT232R:
                setup.kind = ChipKind::FT232R;
                break;
            case sim::ListedChip::FTX:
                setup.kind = ChipKind::FTX;
                break;
            case sim::ListedChip::FT2232:
                setup.kind = ChipKind::FT2232H;
                setup.line.withUnit = false;
                setup.line.eepromWord43 = 0xBEEF;
                setup.line.eepromWord44 = 0x0001;
                break;
        }
        // Numbered as the libusb stand-in numbers them, so both show the same port IDs.
        if (setup.line.withUnit) {
            setup.line.eepromWord43 = static_cast<std::uint16_t>(0x1234 + units);
            setup.serial = "OMB0000" + std::to_string(++units);
        }
        setup.line.eeprom.contents = entry.eeprom;
        setup.line.eeprom.clone = entry.clone;
        Chip& chip = emulator.addChip(setup);
        chip.line().keepRecords(false);
        if (chip.line().unit()) sim::SetUpAsDelivered(*chip.line().unit());
        chip.refuseOpen(entry.refused);
    }
}

EmulatorImpl& Instance() {
    // Lives until the library is unloaded (or the process ends); its end checks the handles.
    static EmulatorImpl instance;
    static const bool pluggedIn = [] {
        PlugInChipsFromEnvironment(instance);
        return true;
    }();
    (void)pluggedIn;
    return instance;
}

void CopyText(const std::string& text, char* out, std::size_t size) {
    if (!out) return;
    std::memset(out, 0, size);
    std::memcpy(out, text.data(), std::min(text.size(), size - 1));
}

}  // namespace
}  // namespace ombrel::d2xxemu

using ombrel::d2xxemu::CopyText;
using ombrel::d2xxemu::EmulatedChip;
using ombrel::d2xxemu::EmulatedHandle;
using ombrel::d2xxemu::EmulatorImpl;
using ombrel::d2xxemu::Instance;

namespace {

// The chip behind a usable handle whose line still works; the status to return otherwise.
EmulatedChip* Usable(EmulatorImpl& emu, FT_HANDLE handle, const char* fn, FT_STATUS& status) {
    EmulatedHandle* h = emu.usable(handle, fn);
    if (!h) {
        status = FT_INVALID_HANDLE;
        return nullptr;
    }
    // Pulled out: every call on the handle fails as on a vanished USB device.
    if (!h->chip->line().usable()) {
        status = FT_IO_ERROR;
        return nullptr;
    }
    status = FT_OK;
    return h->chip;
}

}  // namespace

OMBREL_D2XX_EXPORT ombrel::d2xxemu::Emulator* ombrel_d2xxemu() {
    return &Instance();
}

OMBREL_D2XX_EXPORT FT_STATUS OMBREL_D2XX_CALL FT_CreateDeviceInfoList(LPDWORD numDevices) {
    EmulatorImpl& emu = Instance();
    std::lock_guard guard(emu.lock);
    if (!numDevices) {
        emu.broken("FT_CreateDeviceInfoList: no place for the count");
        return FT_INVALID_PARAMETER;
    }
    *numDevices = emu.takeDeviceList();
    return FT_OK;
}

OMBREL_D2XX_EXPORT FT_STATUS OMBREL_D2XX_CALL FT_GetDeviceInfoDetail(DWORD index, LPDWORD flags,
                                                                     LPDWORD type, LPDWORD id,
                                                                     LPDWORD locId, char* serial,
                                                                     char* description,
                                                                     FT_HANDLE* handle) {
    EmulatorImpl& emu = Instance();
    std::lock_guard guard(emu.lock);
    const ombrel::d2xxemu::ListedDevice* device = emu.listed(index);
    if (!device) return FT_DEVICE_NOT_FOUND;
    EmulatedChip& chip = *device->chip;
    const bool dual = chip.channels() > 1;
    const std::string channel =
        dual ? std::string(1, static_cast<char>('A' + device->channel)) : "";
    const bool open = emu.channelOpen(&chip, device->channel);
    // Flags: bit 0 opened, bit 1 high-speed.
    if (flags) *flags = (open ? 1u : 0u) | (dual ? 2u : 0u);
    if (type) *type = chip.deviceType();
    if (id) *id = chip.usbId();
    if (locId) *locId = chip.locId() + static_cast<DWORD>(device->channel);
    CopyText(chip.setup().serial + channel, serial, kSerialNumberSize);
    CopyText(dual ? "Dual RS232-HS " + channel : std::string("Ombrel Dongle"), description,
             kDescriptionSize);
    if (handle) *handle = nullptr;
    return FT_OK;
}

OMBREL_D2XX_EXPORT FT_STATUS OMBREL_D2XX_CALL FT_Open(int deviceNumber, FT_HANDLE* handle) {
    EmulatorImpl& emu = Instance();
    std::lock_guard guard(emu.lock);
    if (!handle) {
        emu.broken("FT_Open: no place for the handle");
        return FT_INVALID_PARAMETER;
    }
    *handle = nullptr;
    const ombrel::d2xxemu::ListedDevice* device =
        deviceNumber < 0 ? nullptr : emu.listed(static_cast<DWORD>(deviceNumber));
    if (!device) return FT_DEVICE_NOT_FOUND;
    EmulatedChip& chip = *device->chip;
    if (!chip.line().usable()) return FT_DEVICE_NOT_FOUND;
    // D2XX gives a device to one handle at a time, and says no more than "not opened" both
    // for that and for a device another program has.
    if (chip.refused() || emu.channelOpen(&chip, device->channel)) return FT_DEVICE_NOT_OPENED;
    *handle = emu.newHandle(&chip, device->channel);
    return FT_OK;
}

OMBREL_D2XX_EXPORT FT_STATUS OMBREL_D2XX_CALL FT_Close(FT_HANDLE handle) {
    EmulatorImpl& emu = Instance();
    std::lock_guard guard(emu.lock);
    EmulatedHandle* h = emu.usable(handle, "FT_Close");
    if (!h) return FT_INVALID_HANDLE;
    h->open = false;
    h->chip->setOpenHandle(nullptr);
    h->chip->line().closed();
    return FT_OK;
}

OMBREL_D2XX_EXPORT FT_STATUS OMBREL_D2XX_CALL FT_ReadEE(FT_HANDLE handle, DWORD wordOffset,
                                                        WORD* value) {
    EmulatorImpl& emu = Instance();
    std::lock_guard guard(emu.lock);
    FT_STATUS status;
    EmulatedChip* chip = Usable(emu, handle, "FT_ReadEE", status);
    if (!chip) return status;
    if (!value) {
        emu.broken("FT_ReadEE: no place for the word");
        return FT_INVALID_PARAMETER;
    }
    if (wordOffset >= chip->eepromWords()) return FT_INVALID_PARAMETER;
    std::uint16_t word = 0;
    if (chip->line().readEeprom(wordOffset, word) != ombrel::FtStatus::Ok)
        return FT_EEPROM_READ_FAILED;
    *value = word;
    return FT_OK;
}

OMBREL_D2XX_EXPORT FT_STATUS OMBREL_D2XX_CALL FT_SetBaudRate(FT_HANDLE handle, ULONG baudRate) {
    EmulatorImpl& emu = Instance();
    std::lock_guard guard(emu.lock);
    FT_STATUS status;
    EmulatedChip* chip = Usable(emu, handle, "FT_SetBaudRate", status);
    if (!chip) return status;
    // The chips' divisors reach from 183 baud to 3 Mbaud.
    if (baudRate < 183 || baudRate > 3000000) return FT_INVALID_BAUD_RATE;
    chip->line().setBaud(baudRate);
    return FT_OK;
}

OMBREL_D2XX_EXPORT FT_STATUS OMBREL_D2XX_CALL FT_SetDataCharacteristics(FT_HANDLE handle,
                                                                        UCHAR wordLength,
                                                                        UCHAR stopBits,
                                                                        UCHAR parity) {
    EmulatorImpl& emu = Instance();
    std::lock_guard guard(emu.lock);
    FT_STATUS status;
    EmulatedChip* chip = Usable(emu, handle, "FT_SetDataCharacteristics", status);
    if (!chip) return status;
    const bool valid = (wordLength == FT_BITS_7 || wordLength == FT_BITS_8) &&
                       (stopBits == FT_STOP_BITS_1 || stopBits == FT_STOP_BITS_2) && parity <= 4;
    if (!valid) return FT_INVALID_PARAMETER;
    chip->set8N1(wordLength == FT_BITS_8 && stopBits == FT_STOP_BITS_1 && parity == FT_PARITY_NONE);
    return FT_OK;
}

OMBREL_D2XX_EXPORT FT_STATUS OMBREL_D2XX_CALL FT_SetFlowControl(FT_HANDLE handle,
                                                                USHORT flowControl, UCHAR, UCHAR) {
    EmulatorImpl& emu = Instance();
    std::lock_guard guard(emu.lock);
    FT_STATUS status;
    EmulatedChip* chip = Usable(emu, handle, "FT_SetFlowControl", status);
    if (!chip) return status;
    chip->setFlowOff(flowControl == FT_FLOW_NONE);
    return FT_OK;
}

OMBREL_D2XX_EXPORT FT_STATUS OMBREL_D2XX_CALL FT_SetTimeouts(FT_HANDLE handle, ULONG readTimeoutMs,
                                                             ULONG) {
    EmulatorImpl& emu = Instance();
    std::lock_guard guard(emu.lock);
    FT_STATUS status;
    EmulatedChip* chip = Usable(emu, handle, "FT_SetTimeouts", status);
    if (!chip) return status;
    static_cast<EmulatedHandle*>(handle)->readTimeoutMs = readTimeoutMs;
    chip->line().setReadTimeout(readTimeoutMs);
    return FT_OK;
}

OMBREL_D2XX_EXPORT FT_STATUS OMBREL_D2XX_CALL FT_GetStatus(FT_HANDLE handle, DWORD* rxBytes,
                                                           DWORD* txBytes, DWORD* eventStatus) {
    EmulatorImpl& emu = Instance();
    std::lock_guard guard(emu.lock);
    FT_STATUS status;
    EmulatedChip* chip = Usable(emu, handle, "FT_GetStatus", status);
    if (!chip) return status;
    if (!rxBytes || !txBytes || !eventStatus) {
        emu.broken("FT_GetStatus: no place for a count");
        return FT_INVALID_PARAMETER;
    }
    *rxBytes = chip->line().rxQueued();
    *txBytes = chip->line().txQueued();
    *eventStatus = 0;
    return FT_OK;
}

OMBREL_D2XX_EXPORT FT_STATUS OMBREL_D2XX_CALL FT_Write(FT_HANDLE handle, LPVOID buffer,
                                                       DWORD bytesToWrite, LPDWORD bytesWritten) {
    EmulatorImpl& emu = Instance();
    std::lock_guard guard(emu.lock);
    if (bytesWritten) *bytesWritten = 0;
    FT_STATUS status;
    EmulatedChip* chip = Usable(emu, handle, "FT_Write", status);
    if (!chip) return status;
    if (!bytesWritten || (!buffer && bytesToWrite > 0)) {
        emu.broken("FT_Write: no buffer or no place for the count");
        return FT_INVALID_PARAMETER;
    }
    *bytesWritten = chip->line().write(static_cast<const std::uint8_t*>(buffer), bytesToWrite);
    return FT_OK;
}

OMBREL_D2XX_EXPORT FT_STATUS OMBREL_D2XX_CALL FT_Read(FT_HANDLE handle, LPVOID buffer,
                                                      DWORD bytesToRead, LPDWORD bytesReturned) {
    EmulatorImpl& emu = Instance();
    std::lock_guard guard(emu.lock);
    if (bytesReturned) *bytesReturned = 0;
    FT_STATUS status;
    EmulatedChip* chip = Usable(emu, handle, "FT_Read", status);
    if (!chip) return status;
    if (!bytesReturned || (!buffer && bytesToRead > 0)) {
        emu.broken("FT_Read: no buffer or no place for the count");
        return FT_INVALID_PARAMETER;
    }
    const ULONG timeoutMs = static_cast<EmulatedHandle*>(handle)->readTimeoutMs;
    // Without a time-out D2XX waits for every byte asked for, for ever if they do not come.
    if (timeoutMs == 0 && bytesToRead > 0)
        emu.broken("FT_Read: no read time-out set; the read could wait for ever");
    const auto started = emu.clock().now();
    const unsigned got = chip->line().read(static_cast<std::uint8_t*>(buffer), bytesToRead);
    const auto took = emu.clock().now() - started;
    if (took > std::chrono::milliseconds(timeoutMs) + ombrel::d2xxemu::kReadLateness)
        emu.broken(
            "FT_Read: returned " +
            std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()) +
            " ms after it began, past its " + std::to_string(timeoutMs) + " ms time-out");
    // Pulled out while waiting: what arrived is lost with the device.
    if (!chip->line().usable()) return FT_IO_ERROR;
    *bytesReturned = got;
    return FT_OK;
}

OMBREL_D2XX_EXPORT FT_STATUS OMBREL_D2XX_CALL FT_Purge(FT_HANDLE handle, ULONG mask) {
    EmulatorImpl& emu = Instance();
    std::lock_guard guard(emu.lock);
    FT_STATUS status;
    EmulatedChip* chip = Usable(emu, handle, "FT_Purge", status);
    if (!chip) return status;
    if (mask & ~(FT_PURGE_RX | FT_PURGE_TX)) return FT_INVALID_PARAMETER;
    chip->line().purge(mask);
    return FT_OK;
}

OMBREL_D2XX_EXPORT FT_STATUS OMBREL_D2XX_CALL FT_GetBitMode(FT_HANDLE handle, PUCHAR mode) {
    EmulatorImpl& emu = Instance();
    std::lock_guard guard(emu.lock);
    FT_STATUS status;
    EmulatedChip* chip = Usable(emu, handle, "FT_GetBitMode", status);
    if (!chip) return status;
    if (!mode) {
        emu.broken("FT_GetBitMode: no place for the pins");
        return FT_INVALID_PARAMETER;
    }
    *mode = chip->line().pinRead(chip->line().cbusBitbang());
    return FT_OK;
}

OMBREL_D2XX_EXPORT FT_STATUS OMBREL_D2XX_CALL FT_SetBitMode(FT_HANDLE handle, UCHAR mask,
                                                            UCHAR mode) {
    EmulatorImpl& emu = Instance();
    std::lock_guard guard(emu.lock);
    FT_STATUS status;
    EmulatedChip* chip = Usable(emu, handle, "FT_SetBitMode", status);
    if (!chip) return status;
    if (mode == FT_BITMODE_RESET) {
        chip->setBitMode(mode);
        chip->line().leaveCbusBitbang();
        return FT_OK;
    }
    if (mode != FT_BITMODE_CBUS_BITBANG) {
        // Every other mode takes the UART's pins from the unit's line.
        emu.broken("FT_SetBitMode: mode " + std::to_string(mode) +
                   " would take the serial line's pins; only CBUS bit-bang (0x20) and reset "
                   "are for an adapter");
        return FT_INVALID_PARAMETER;
    }
    if (!chip->hasCbusBitbang()) {
        emu.broken("FT_SetBitMode: CBUS bit-bang on a chip without CBUS pins");
        return FT_INVALID_PARAMETER;
    }
    chip->setBitMode(mode);
    chip->line().setPins(mask);
    return FT_OK;
}

// The exports must have exactly the signatures the backend loads them with.
static_assert(std::is_same_v<decltype(&FT_CreateDeviceInfoList), FT_CreateDeviceInfoList_t>);
static_assert(std::is_same_v<decltype(&FT_GetDeviceInfoDetail), FT_GetDeviceInfoDetail_t>);
static_assert(std::is_same_v<decltype(&FT_Open), FT_Open_t>);
static_assert(std::is_same_v<decltype(&FT_Close), FT_Close_t>);
static_assert(std::is_same_v<decltype(&FT_ReadEE), FT_ReadEE_t>);
static_assert(std::is_same_v<decltype(&FT_SetBaudRate), FT_SetBaudRate_t>);
static_assert(std::is_same_v<decltype(&FT_SetDataCharacteristics), FT_SetDataCharacteristics_t>);
static_assert(std::is_same_v<decltype(&FT_SetFlowControl), FT_SetFlowControl_t>);
static_assert(std::is_same_v<decltype(&FT_SetTimeouts), FT_SetTimeouts_t>);
static_assert(std::is_same_v<decltype(&FT_GetStatus), FT_GetStatus_t>);
static_assert(std::is_same_v<decltype(&FT_Write), FT_Write_t>);
static_assert(std::is_same_v<decltype(&FT_Read), FT_Read_t>);
static_assert(std::is_same_v<decltype(&FT_Purge), FT_Purge_t>);
static_assert(std::is_same_v<decltype(&FT_GetBitMode), FT_GetBitMode_t>);
static_assert(std::is_same_v<decltype(&FT_SetBitMode), FT_SetBitMode_t>);
