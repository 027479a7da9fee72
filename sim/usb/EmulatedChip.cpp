#include "EmulatedChip.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "BaudDivisor.h"

namespace ombrel::usbemu {
namespace {

constexpr std::uint16_t kFtdiVendor = 0x0403;
constexpr std::uint8_t kVendorOut = 0x40;
constexpr std::uint8_t kVendorIn = 0xC0;

// The SIO requests of FTDI's USB protocol.
enum Request : std::uint8_t {
    kReset = 0x00,
    kModemCtrl = 0x01,
    kFlowCtrl = 0x02,
    kBaudRate = 0x03,
    kData = 0x04,
    kPollModemStatus = 0x05,
    kEventChar = 0x06,
    kErrorChar = 0x07,
    kSetLatency = 0x09,
    kGetLatency = 0x0A,
    kBitMode = 0x0B,
    kReadPins = 0x0C,
    kReadEeprom = 0x90,
    kWriteEeprom = 0x91,
};

// Values of the reset request. The chip names them from its own side: "purge RX" empties
// what it received from the host for the line, "purge TX" what it holds for the host.
constexpr std::uint16_t kResetSio = 0;
constexpr std::uint16_t kPurgeHostToLine = 1;
constexpr std::uint16_t kPurgeLineToHost = 2;

constexpr std::uint8_t kBitModeCbusBitbang = 0x20;

// Modem status, first byte: bit 0 is always set by these chips. Second byte, line status:
// transmitter holding register empty and transmitter empty.
constexpr std::uint8_t kModemStatusFixed = 0x01;
constexpr std::uint8_t kLineIdle = 0x60;

struct ChipIdentity {
    std::uint16_t product;
    std::uint16_t bcdDevice;
    const char* description;
    std::uint16_t packetSize;
};

ChipIdentity IdentityOf(ChipKind kind) {
    switch (kind) {
        case ChipKind::FTX:
            return {0x6015, 0x1000, "FT230X Basic UART", 64};
        case ChipKind::FT2232:
            return {0x6010, 0x0700, "Dual RS232-HS", 512};
        case ChipKind::FT232R:
            break;
    }
    return {0x6001, 0x0600, "FT232R USB UART", 64};
}

// One allocation holding a whole configuration descriptor of up to two interfaces.
struct ConfigBlock {
    libusb_config_descriptor config{};
    libusb_interface interfaces[2]{};
    libusb_interface_descriptor altsettings[2]{};
    libusb_endpoint_descriptor endpoints[4]{};
};

// The line of a chip: its EEPROM is laid out as the chip kind has it, and holds the serial
// number its string descriptor gives.
sim::SimAdapterConfig LineOf(const ChipSetup& setup) {
    sim::SimAdapterConfig line = setup.line;
    if (setup.kind == ChipKind::FTX) line.type = FtDeviceType::FTX;
    line.eeprom.serial = setup.serial;
    return line;
}

}  // namespace

EmulatedChip::EmulatedChip(const ChipSetup& setup, Clock& clock, std::uint8_t bus,
                           std::uint8_t address)
    : setup_(setup), clock_(clock), line_(LineOf(setup), clock), bus_(bus), address_(address) {
    kernelDriver_.fill(setup.kernelDriverAttached);
    line_.setReadTimeout(0);
    line_.setBaud(9600);
}

bool EmulatedChip::kernelDriverAttached(int interfaceNumber) const {
    return interfaceNumber >= 0 && interfaceNumber < interfaceCount() &&
           kernelDriver_[static_cast<std::size_t>(interfaceNumber)];
}

bool EmulatedChip::claimed(int interfaceNumber) const {
    return interfaceNumber >= 0 && interfaceNumber < interfaceCount() &&
           claimedBy_[static_cast<std::size_t>(interfaceNumber)] != nullptr;
}

void EmulatedChip::pullOut() {
    if (!present_) return;
    present_ = false;
    pullOutAt_.reset();
    claimedBy_.fill(nullptr);
    line_.pullOut();
}

void EmulatedChip::plugIn() {
    if (present_) return;
    present_ = true;
    ++generation_;
    // The host gives a replugged device the next free address.
    address_ = static_cast<std::uint8_t>(address_ + 32);
    kernelDriver_.fill(setup_.kernelDriverAttached);
    bitMode_ = 0;
    line_.plugIn();
}

libusb_device_descriptor EmulatedChip::deviceDescriptor() const {
    const ChipIdentity id = IdentityOf(setup_.kind);
    libusb_device_descriptor d{};
    d.bLength = LIBUSB_DT_DEVICE_SIZE;
    d.bDescriptorType = LIBUSB_DT_DEVICE;
    d.bcdUSB = 0x0200;
    d.bMaxPacketSize0 = 8;
    d.idVendor = kFtdiVendor;
    d.idProduct = id.product;
    d.bcdDevice = id.bcdDevice;
    d.iManufacturer = 1;
    d.iProduct = 2;
    d.iSerialNumber = 3;
    d.bNumConfigurations = 1;
    return d;
}

libusb_config_descriptor* EmulatedChip::newConfigDescriptor() const {
    const ChipIdentity id = IdentityOf(setup_.kind);
    auto* block = new ConfigBlock;
    const int n = interfaceCount();
    block->config.bLength = LIBUSB_DT_CONFIG_SIZE;
    block->config.bDescriptorType = LIBUSB_DT_CONFIG;
    block->config.wTotalLength = static_cast<std::uint16_t>(
        LIBUSB_DT_CONFIG_SIZE + n * (LIBUSB_DT_INTERFACE_SIZE + 2 * LIBUSB_DT_ENDPOINT_SIZE));
    block->config.bNumInterfaces = static_cast<std::uint8_t>(n);
    block->config.bConfigurationValue = 1;
    block->config.bmAttributes = 0x80;
    block->config.MaxPower = 45;
    block->config.interface = block->interfaces;
    for (int i = 0; i < n; ++i) {
        libusb_interface_descriptor& alt = block->altsettings[i];
        alt.bLength = LIBUSB_DT_INTERFACE_SIZE;
        alt.bDescriptorType = LIBUSB_DT_INTERFACE;
        alt.bInterfaceNumber = static_cast<std::uint8_t>(i);
        alt.bNumEndpoints = 2;
        alt.bInterfaceClass = LIBUSB_CLASS_VENDOR_SPEC;
        alt.bInterfaceSubClass = 0xFF;
        alt.bInterfaceProtocol = 0xFF;
        alt.iInterface = 2;
        alt.endpoint = &block->endpoints[2 * i];
        libusb_endpoint_descriptor* ep = &block->endpoints[2 * i];
        for (int e = 0; e < 2; ++e) {
            ep[e].bLength = LIBUSB_DT_ENDPOINT_SIZE;
            ep[e].bDescriptorType = LIBUSB_DT_ENDPOINT;
            ep[e].bmAttributes = LIBUSB_TRANSFER_TYPE_BULK;
            ep[e].wMaxPacketSize = id.packetSize;
        }
        ep[0].bEndpointAddress = static_cast<std::uint8_t>(0x81 + 2 * i);
        ep[1].bEndpointAddress = static_cast<std::uint8_t>(0x02 + 2 * i);
        block->interfaces[i].altsetting = &alt;
        block->interfaces[i].num_altsetting = 1;
    }
    return &block->config;
}

void EmulatedChip::FreeConfigDescriptor(libusb_config_descriptor* config) {
    // The descriptor is the first member of its block.
    delete reinterpret_cast<ConfigBlock*>(config);
}

std::optional<std::string> EmulatedChip::stringDescriptor(std::uint8_t index) const {
    switch (index) {
        case 1:
            return std::string("FTDI");
        case 2:
            return std::string(IdentityOf(setup_.kind).description);
        case 3:
            return setup_.serial;
        default:
            return std::nullopt;
    }
}

int EmulatedChip::interfaceOfEndpoint(unsigned char endpoint) const {
    for (int i = 0; i < interfaceCount(); ++i) {
        if (endpoint == 0x81 + 2 * i || endpoint == 0x02 + 2 * i) return i;
    }
    return -1;
}

bool EmulatedChip::beginTransfer() {
    if (!present_) return false;
    ++transfers_;
    if (pullOutAt_ && transfers_ >= *pullOutAt_) pullOut();
    return present_;
}

std::array<std::uint8_t, 2> EmulatedChip::modemStatus() const {
    const bool idle = line_.txQueued() == 0;
    return {kModemStatusFixed, idle ? kLineIdle : std::uint8_t{0}};
}

int EmulatedChip::control(std::uint8_t requestType, std::uint8_t request, std::uint16_t value,
                          std::uint16_t index, unsigned char* data, std::uint16_t length,
                          std::string& unsupported) {
    requests_.push_back({requestType, request, value, index});
    auto answer = [&](std::initializer_list<std::uint8_t> bytes) {
        const auto n = std::min<std::size_t>(length, bytes.size());
        std::copy_n(bytes.begin(), n, data);
        return static_cast<int>(n);
    };
    if (requestType == kVendorOut) {
        switch (request) {
            case kReset:
                if (value == kResetSio || value == kPurgeLineToHost) line_.purge(kPurgeRx);
                // Bytes from the host go onto the line as they come, so the chip's buffer
                // towards the line is always empty: purging it takes nothing away.
                if (value > kPurgeLineToHost) break;
                return 0;
            case kModemCtrl:
            case kFlowCtrl:
            case kEventChar:
            case kErrorChar:
                return 0;
            case kBaudRate:
                lineBaud_ = LineRateFromDivisor(value, index);
                line_.setBaud(static_cast<unsigned>(std::lround(lineBaud_)));
                return 0;
            case kData: {
                const unsigned bits = value & 0xFFu;
                const unsigned parity = (value >> 8) & 0x7u;
                const unsigned stop = (value >> 11) & 0x3u;
                const bool breakOn = (value >> 14) & 0x1u;
                line8N1_ = bits == 8 && parity == 0 && stop == 0 && !breakOn;
                line_.setFrameFormat8N1(line8N1_);
                return 0;
            }
            case kSetLatency:
                if ((value & 0xFFu) == 0) return LIBUSB_ERROR_PIPE;
                latencyMs_ = static_cast<std::uint8_t>(value & 0xFFu);
                return 0;
            case kWriteEeprom:
                // The word's value travels in wValue, its offset in wIndex.
                line_.writeEeprom(index, value);
                return 0;
            case kBitMode:
                bitMode_ = static_cast<std::uint8_t>(value >> 8);
                if (bitMode_ == kBitModeCbusBitbang)
                    line_.setPins(static_cast<std::uint8_t>(value & 0xFFu));
                return 0;
            default:
                break;
        }
    } else if (requestType == kVendorIn) {
        switch (request) {
            case kPollModemStatus: {
                const auto s = modemStatus();
                return answer({s[0], s[1]});
            }
            case kGetLatency:
                return answer({latencyMs_});
            case kReadPins:
                // The CBUS levels in CBUS bit-bang; before it, what the line's chip is set
                // up to answer (FTDI's documents leave that open).
                return answer({line_.pinRead(bitMode_ == kBitModeCbusBitbang)});
            case kReadEeprom: {
                std::uint16_t word = 0xFFFF;
                line_.readEeprom(index, word);
                // Low byte first on the wire.
                return answer(
                    {static_cast<std::uint8_t>(word & 0xFF), static_cast<std::uint8_t>(word >> 8)});
            }
            default:
                break;
        }
    }
    char text[96];
    std::snprintf(text, sizeof text, "control request %02X %02X value %04X index %04X", requestType,
                  request, value, index);
    unsupported = text;
    return LIBUSB_ERROR_PIPE;
}

void EmulatedChip::reset() {
    bitMode_ = 0;
    latencyMs_ = 16;
    line_.resetChip();
}

int EmulatedChip::bulkOut(const unsigned char* data, int length, int& transferred) {
    if (pullOutAtWrite_ && ++bulkWrites_ >= *pullOutAtWrite_) {
        pullOut();
        return LIBUSB_ERROR_NO_DEVICE;
    }
    int accepted = length;
    if (shortWrites_ && length > 0) accepted = length - 1;
    transferred = static_cast<int>(line_.write(data, static_cast<unsigned>(accepted)));
    // A chip that stops taking bytes lets the transfer run into its time-out.
    return transferred == length ? 0 : LIBUSB_ERROR_TIMEOUT;
}

int EmulatedChip::bulkIn(unsigned char* data, int length, int& transferred) {
    transferred = 0;
    constexpr unsigned kPayload = kPacketSize - kStatusBytes;
    // The chip sends a packet once it holds a full one, or when its latency timer runs out:
    // then with what it has, perhaps nothing but the two status bytes.
    const Clock::Duration deadline = clock_.now() + std::chrono::milliseconds(latencyMs_);
    while (line_.rxQueued() < kPayload && clock_.now() < deadline)
        clock_.sleepFor(
            std::min<Clock::Duration>(deadline - clock_.now(), std::chrono::microseconds(500)));
    if (!present_) return LIBUSB_ERROR_NO_DEVICE;
    while (length - transferred >= kStatusBytes) {
        const auto status = modemStatus();
        unsigned char* packet = data + transferred;
        packet[0] = status[0];
        packet[1] = status[1];
        const unsigned room =
            std::min<unsigned>(kPayload, static_cast<unsigned>(length - transferred - 2));
        const unsigned n = line_.read(packet + kStatusBytes, std::min(room, line_.rxQueued()));
        transferred += static_cast<int>(kStatusBytes + n);
        // A short packet ends the transfer.
        if (n < kPayload) break;
    }
    return 0;
}

}  // namespace ombrel::usbemu
