#include "LibFtdiBackend.h"

#include <ftdi.h>
#include <libusb.h>

#include <cstdio>

#include "ChipType.h"
#include "DeadlineRead.h"

namespace ombrel {
namespace {

// A few ms instead of the chip's default 16 ms, so a short answer is not held back.
constexpr unsigned char kLatencyMs = 2;
// Line status bit "transmitter empty" in the second byte of the modem status.
constexpr unsigned short kTransmitterEmpty = 0x4000;
// Why the device at bus/address could not be opened, asked of libusb directly: libftdi
// folds a refused open and a claimed interface into its own codes with other failures.
FtStatus ExplainOpenFailure(libusb_context* ctx, std::uint8_t bus, std::uint8_t address) {
    libusb_device** devices = nullptr;
    if (libusb_get_device_list(ctx, &devices) < 0) return FtStatus::DeviceNotOpened;
    libusb_device* device = nullptr;
    for (libusb_device** d = devices; *d; ++d) {
        if (libusb_get_bus_number(*d) == bus && libusb_get_device_address(*d) == address) {
            device = *d;
            break;
        }
    }
    FtStatus status = FtStatus::DeviceNotFound;
    if (device) {
        libusb_device_handle* h = nullptr;
        const int opened = libusb_open(device, &h);
        if (opened == LIBUSB_ERROR_ACCESS) {
            status = FtStatus::AccessDenied;
        } else if (opened == LIBUSB_ERROR_NO_DEVICE) {
            status = FtStatus::DeviceNotFound;
        } else if (opened < 0) {
            status = FtStatus::DeviceNotOpened;
        } else {
            libusb_set_auto_detach_kernel_driver(h, 1);
            const int claimed = libusb_claim_interface(h, 0);
            if (claimed == 0) libusb_release_interface(h, 0);
            status = claimed == LIBUSB_ERROR_BUSY     ? FtStatus::DeviceBusy
                     : claimed == LIBUSB_ERROR_ACCESS ? FtStatus::AccessDenied
                                                      : FtStatus::DeviceNotOpened;
            libusb_close(h);
        }
    }
    libusb_free_device_list(devices, 1);
    return status;
}

}  // namespace

struct LibFtdiBackend::Port {
    ftdi_context* ctx = nullptr;
    unsigned readTimeoutMs = 1500;
    unsigned baud = 0;
    bool eepromUnlocked = false;
    ~Port() {
        if (ctx) {
            // Releases the interface, which hands it back to ftdi_sio, then closes; the
            // context's libusb session ends with no handle open.
            ftdi_usb_close(ctx);
            ftdi_free(ctx);
        }
    }
};

LibFtdiBackend::LibFtdiBackend(Clock& clock) : clock_(clock) {}

LibFtdiBackend::~LibFtdiBackend() {
    ports_.clear();
}

LibFtdiBackend::Port* LibFtdiBackend::find(FtHandle handle) {
    auto it = ports_.find(handle);
    return it == ports_.end() ? nullptr : it->second.get();
}

FtStatus LibFtdiBackend::createDeviceInfoList(unsigned& count) {
    count = 0;
    listed_.clear();
    ftdi_context* ctx = ftdi_new();
    if (!ctx) return FtStatus::InsufficientResources;
    ftdi_device_list* list = nullptr;
    // Vendor and product 0: libftdi's list of FTDI's own product IDs, so dual-channel and
    // other chips are listed too and the layer above can skip them by type.
    const int found = ftdi_usb_find_all(ctx, &list, 0, 0);
    if (found < 0) {
        ftdi_free(ctx);
        return FtStatus::OtherError;
    }
    // A libusb device belongs to the context it was listed in, and this one ends below:
    // keep only where the device sits on the bus, and open it later by that place in a
    // context of its own.
    for (ftdi_device_list* node = list; node; node = node->next) {
        libusb_device_descriptor desc{};
        if (libusb_get_device_descriptor(node->dev, &desc) != 0) continue;
        Listed entry;
        entry.info.type = ChipTypeFromDescriptor(desc.idVendor, desc.idProduct, desc.bcdDevice);
        entry.info.usbId = (static_cast<std::uint32_t>(desc.idVendor) << 16) | desc.idProduct;
        entry.bus = libusb_get_bus_number(node->dev);
        entry.address = libusb_get_device_address(node->dev);
        char location[16];
        std::snprintf(location, sizeof location, "%03u/%03u", entry.bus, entry.address);
        entry.info.location = location;
        listed_.push_back(entry);
    }
    ftdi_list_free(&list);
    ftdi_free(ctx);
    count = static_cast<unsigned>(listed_.size());
    return FtStatus::Ok;
}

FtStatus LibFtdiBackend::getDeviceInfoDetail(unsigned index, FtDeviceInfo& info) {
    if (index >= listed_.size()) return FtStatus::DeviceNotFound;
    info = listed_[index].info;
    return FtStatus::Ok;
}

FtStatus LibFtdiBackend::open(unsigned index, FtHandle& handle) {
    handle = 0;
    if (index >= listed_.size()) return FtStatus::DeviceNotFound;
    const Listed& where = listed_[index];
    auto port = std::make_unique<Port>();
    port->ctx = ftdi_new();
    if (!port->ctx) return FtStatus::InsufficientResources;
    // libftdi's default detaches ftdi_sio for good; this mode lets libusb give the adapter
    // back to it on release, so its serial device comes back when the program lets go.
    port->ctx->module_detach_mode = AUTO_DETACH_REATACH_SIO_MODULE;
    const int r = ftdi_usb_open_bus_addr(port->ctx, where.bus, where.address);
    if (r < 0) {
        // libftdi reports a refused open (-4) like any other; libusb itself tells why.
        const FtStatus status = ExplainOpenFailure(port->ctx->usb_ctx, where.bus, where.address);
        ftdi_free(port->ctx);
        port->ctx = nullptr;
        return status;
    }
    ftdi_set_latency_timer(port->ctx, kLatencyMs);
    handle = nextHandle_++;
    ports_[handle] = std::move(port);
    return FtStatus::Ok;
}

FtStatus LibFtdiBackend::close(FtHandle handle) {
    return ports_.erase(handle) ? FtStatus::Ok : FtStatus::InvalidHandle;
}

FtStatus LibFtdiBackend::readEeprom(FtHandle handle, unsigned wordOffset, std::uint16_t& value) {
    Port* p = find(handle);
    if (!p) return FtStatus::InvalidHandle;
    unsigned short word = 0;
    if (ftdi_read_eeprom_location(p->ctx, static_cast<int>(wordOffset), &word) != 0)
        return FtStatus::EepromReadFailed;
    value = word;
    return FtStatus::Ok;
}

FtStatus LibFtdiBackend::readEepromImage(FtHandle handle, std::uint8_t* image256) {
    Port* p = find(handle);
    if (!p) return FtStatus::InvalidHandle;
    // 128 word reads (request 0x90), kept in the context; handed out raw, undecoded.
    if (ftdi_read_eeprom(p->ctx) != 0) return FtStatus::EepromReadFailed;
    if (ftdi_get_eeprom_buf(p->ctx, image256, 256) != 0) return FtStatus::EepromReadFailed;
    return FtStatus::Ok;
}

FtStatus LibFtdiBackend::writeEeprom(FtHandle handle, unsigned wordOffset, std::uint16_t value) {
    Port* p = find(handle);
    if (!p) return FtStatus::InvalidHandle;
    if (!p->eepromUnlocked) {
        // What libftdi's whole-image write sends first (traced from the vendor's programmer):
        // a reset, a status poll, latency 0x77. Its own one-word write refuses the words
        // below 0x80 on these chips, and its whole-image write would rewrite every word.
        unsigned short status = 0;
        if (ftdi_usb_reset(p->ctx) != 0 || ftdi_poll_modem_status(p->ctx, &status) != 0 ||
            ftdi_set_latency_timer(p->ctx, 0x77) != 0)
            return FtStatus::IoError;
        p->eepromUnlocked = true;
    }
    const int r =
        libusb_control_transfer(p->ctx->usb_dev, FTDI_DEVICE_OUT_REQTYPE, SIO_WRITE_EEPROM_REQUEST,
                                value, static_cast<std::uint16_t>(wordOffset), nullptr, 0,
                                static_cast<unsigned>(p->ctx->usb_write_timeout));
    if (r == LIBUSB_ERROR_NO_DEVICE) return FtStatus::DeviceNotFound;
    return r < 0 ? FtStatus::IoError : FtStatus::Ok;
}

FtStatus LibFtdiBackend::resetDevice(FtHandle handle) {
    Port* p = find(handle);
    if (!p) return FtStatus::InvalidHandle;
    // A USB port reset, after which the chip reads its EEPROM again.
    const int r = libusb_reset_device(p->ctx->usb_dev);
    if (r == 0 || r == LIBUSB_ERROR_NOT_FOUND) return FtStatus::Ok;  // NOT_FOUND: re-enumerated
    return r == LIBUSB_ERROR_NO_DEVICE ? FtStatus::DeviceNotFound : FtStatus::IoError;
}

FtStatus LibFtdiBackend::setBaudRate(FtHandle handle, unsigned baud) {
    Port* p = find(handle);
    if (!p) return FtStatus::InvalidHandle;
    // libftdi multiplies the rate by four while it believes a bit-bang mode is on; CBUS
    // bit-bang leaves the UART alone, so the flag must not falsify the rate.
    p->ctx->bitbang_enabled = 0;
    if (ftdi_set_baudrate(p->ctx, static_cast<int>(baud)) != 0) return FtStatus::InvalidBaudRate;
    p->baud = baud;
    return FtStatus::Ok;
}

FtStatus LibFtdiBackend::setDataCharacteristics(FtHandle handle, std::uint8_t wordLength,
                                                std::uint8_t stopBits, std::uint8_t parity) {
    Port* p = find(handle);
    if (!p) return FtStatus::InvalidHandle;
    const auto bits = wordLength == 7 ? BITS_7 : BITS_8;
    const auto stop = stopBits == 2 ? STOP_BIT_2 : STOP_BIT_1;
    const auto par = static_cast<ftdi_parity_type>(parity <= 4 ? parity : 0);
    return ftdi_set_line_property(p->ctx, bits, stop, par) == 0 ? FtStatus::Ok : FtStatus::IoError;
}

FtStatus LibFtdiBackend::setFlowControl(FtHandle handle, std::uint16_t flow, std::uint8_t,
                                        std::uint8_t) {
    Port* p = find(handle);
    if (!p) return FtStatus::InvalidHandle;
    return ftdi_setflowctrl(p->ctx, flow) == 0 ? FtStatus::Ok : FtStatus::IoError;
}

FtStatus LibFtdiBackend::setTimeouts(FtHandle handle, unsigned readMs, unsigned writeMs) {
    Port* p = find(handle);
    if (!p) return FtStatus::InvalidHandle;
    p->readTimeoutMs = readMs;
    // 0 means "no time-out" to the vendor library; keep libftdi's default then.
    if (writeMs > 0) p->ctx->usb_write_timeout = static_cast<int>(writeMs);
    return FtStatus::Ok;
}

FtStatus LibFtdiBackend::getStatus(FtHandle handle, unsigned& rxQueue, unsigned& txQueue,
                                   unsigned& events) {
    Port* p = find(handle);
    if (!p) return FtStatus::InvalidHandle;
    unsigned short status = 0;
    if (ftdi_poll_modem_status(p->ctx, &status) != 0) return FtStatus::IoError;
    // libftdi has no queue counts; "transmitter empty" tells whether anything is queued.
    rxQueue = 0;
    txQueue = (status & kTransmitterEmpty) ? 0 : 1;
    events = 0;
    return FtStatus::Ok;
}

FtStatus LibFtdiBackend::write(FtHandle handle, const std::uint8_t* data, unsigned n,
                               unsigned& written) {
    written = 0;
    Port* p = find(handle);
    if (!p) return FtStatus::InvalidHandle;
    const int r = ftdi_write_data(p->ctx, data, static_cast<int>(n));
    if (r < 0) return FtStatus::IoError;
    written = static_cast<unsigned>(r);
    return FtStatus::Ok;
}

FtStatus LibFtdiBackend::read(FtHandle handle, std::uint8_t* buffer, unsigned n, unsigned& got) {
    got = 0;
    Port* p = find(handle);
    if (!p) return FtStatus::InvalidHandle;
    ftdi_context* ctx = p->ctx;
    const int r =
        ReadWithDeadline([ctx](std::uint8_t* b, int max) { return ftdi_read_data(ctx, b, max); },
                         clock_, buffer, static_cast<int>(n), static_cast<int>(p->readTimeoutMs));
    if (r < 0) return FtStatus::IoError;
    got = static_cast<unsigned>(r);
    return FtStatus::Ok;
}

FtStatus LibFtdiBackend::purge(FtHandle handle, unsigned mask) {
    Port* p = find(handle);
    if (!p) return FtStatus::InvalidHandle;
    int r = 0;
    if ((mask & kPurgeRx) && (mask & kPurgeTx)) {
        r = ftdi_tcioflush(p->ctx);
    } else if (mask & kPurgeRx) {
        r = ftdi_tciflush(p->ctx);
    } else if (mask & kPurgeTx) {
        r = ftdi_tcoflush(p->ctx);
    }
    return r == 0 ? FtStatus::Ok : FtStatus::IoError;
}

FtStatus LibFtdiBackend::getBitMode(FtHandle handle, std::uint8_t& pins) {
    Port* p = find(handle);
    if (!p) return FtStatus::InvalidHandle;
    unsigned char value = 0;
    if (ftdi_read_pins(p->ctx, &value) != 0) return FtStatus::IoError;
    pins = value;
    return FtStatus::Ok;
}

FtStatus LibFtdiBackend::setBitMode(FtHandle handle, std::uint8_t mask, std::uint8_t mode) {
    Port* p = find(handle);
    if (!p) return FtStatus::InvalidHandle;
    if (ftdi_set_bitmode(p->ctx, mask, mode) != 0) return FtStatus::IoError;
    if (mode == kBitModeCbus) {
        // CBUS bit-bang keeps the UART at its rate; clear libftdi's flag so a later baud
        // setting is not multiplied by four, and re-assert the rate we had.
        p->ctx->bitbang_enabled = 0;
        if (p->baud != 0 && p->ctx->baudrate != static_cast<int>(p->baud))
            ftdi_set_baudrate(p->ctx, static_cast<int>(p->baud));
    }
    return FtStatus::Ok;
}

}  // namespace ombrel
