#include "SimAdapterLibrary.h"

namespace ombrel::sim {

SimAdapter& SimAdapterLibrary::addAdapter(const SimAdapterConfig& config) {
    adapters_.push_back(std::make_unique<SimAdapter>(config, clock_));
    return *adapters_.back();
}

SimAdapter& SimAdapterLibrary::addOtherChip(FtDeviceType type) {
    SimAdapterConfig config;
    config.type = type;
    config.usbProduct = 0x6010;
    config.eepromWord43 = 0xBEEF;
    config.eepromWord44 = 0x0001;
    config.withUnit = false;
    return addAdapter(config);
}

SimAdapter* SimAdapterLibrary::adapterOf(FtHandle handle) {
    auto it = open_.find(handle);
    return it == open_.end() ? nullptr : it->second;
}

SimAdapter* SimAdapterLibrary::usable(FtHandle handle, FtStatus& status) {
    SimAdapter* a = adapterOf(handle);
    if (!a) {
        status = FtStatus::InvalidHandle;
        return nullptr;
    }
    if (!a->usable()) {
        status = FtStatus::IoError;
        return nullptr;
    }
    status = FtStatus::Ok;
    return a;
}

FtStatus SimAdapterLibrary::createDeviceInfoList(unsigned& count) {
    snapshot_.clear();
    for (auto& a : adapters_) {
        if (a->plugged()) snapshot_.push_back(a.get());
    }
    count = static_cast<unsigned>(snapshot_.size());
    return FtStatus::Ok;
}

FtStatus SimAdapterLibrary::getDeviceInfoDetail(unsigned index, FtDeviceInfo& info) {
    if (index >= snapshot_.size()) return FtStatus::DeviceNotFound;
    const SimAdapterConfig& c = snapshot_[index]->config();
    info.type = c.type;
    info.usbId = (0x0403u << 16) | c.usbProduct;
    info.serial = "SIM" + std::to_string(index);
    info.description = "Simulated adapter";
    return FtStatus::Ok;
}

FtStatus SimAdapterLibrary::open(unsigned index, FtHandle& handle) {
    handle = 0;
    if (index >= snapshot_.size() || !snapshot_[index]->usable()) return FtStatus::DeviceNotFound;
    for (const auto& [h, a] : open_) {
        if (a == snapshot_[index]) return FtStatus::DeviceNotOpened;  // already in use
    }
    handle = nextHandle_++;
    open_[handle] = snapshot_[index];
    snapshot_[index]->opened();
    return FtStatus::Ok;
}

FtStatus SimAdapterLibrary::close(FtHandle handle) {
    auto it = open_.find(handle);
    if (it == open_.end()) return FtStatus::InvalidHandle;
    it->second->closed();
    open_.erase(it);
    return FtStatus::Ok;
}

FtStatus SimAdapterLibrary::readEeprom(FtHandle handle, unsigned wordOffset, std::uint16_t& value) {
    FtStatus s;
    SimAdapter* a = usable(handle, s);
    return a ? a->readEeprom(wordOffset, value) : s;
}

FtStatus SimAdapterLibrary::writeEeprom(FtHandle handle, unsigned wordOffset, std::uint16_t value) {
    FtStatus s;
    if (SimAdapter* a = usable(handle, s)) a->writeEeprom(wordOffset, value);
    return s;
}

FtStatus SimAdapterLibrary::resetDevice(FtHandle handle) {
    FtStatus s;
    if (SimAdapter* a = usable(handle, s)) a->resetChip();
    return s;
}

FtStatus SimAdapterLibrary::setBaudRate(FtHandle handle, unsigned baud) {
    FtStatus s;
    if (SimAdapter* a = usable(handle, s)) a->setBaud(baud);
    return s;
}

FtStatus SimAdapterLibrary::setDataCharacteristics(FtHandle handle, std::uint8_t, std::uint8_t,
                                                   std::uint8_t) {
    FtStatus s;
    usable(handle, s);
    return s;
}

FtStatus SimAdapterLibrary::setFlowControl(FtHandle handle, std::uint16_t, std::uint8_t,
                                           std::uint8_t) {
    FtStatus s;
    usable(handle, s);
    return s;
}

FtStatus SimAdapterLibrary::setTimeouts(FtHandle handle, unsigned readMs, unsigned) {
    FtStatus s;
    if (SimAdapter* a = usable(handle, s)) a->setReadTimeout(readMs);
    return s;
}

FtStatus SimAdapterLibrary::getStatus(FtHandle handle, unsigned& rxQueue, unsigned& txQueue,
                                      unsigned& events) {
    FtStatus s;
    SimAdapter* a = usable(handle, s);
    if (!a) return s;
    rxQueue = a->rxQueued();
    txQueue = a->txQueued();
    events = 0;
    return FtStatus::Ok;
}

FtStatus SimAdapterLibrary::write(FtHandle handle, const std::uint8_t* data, unsigned n,
                                  unsigned& written) {
    written = 0;
    FtStatus s;
    SimAdapter* a = usable(handle, s);
    if (!a) return s;
    written = a->write(data, n);
    return FtStatus::Ok;
}

FtStatus SimAdapterLibrary::read(FtHandle handle, std::uint8_t* buffer, unsigned n, unsigned& got) {
    got = 0;
    FtStatus s;
    SimAdapter* a = usable(handle, s);
    if (!a) return s;
    got = a->read(buffer, n);
    // Pulled out while waiting: what arrived is lost with the device.
    if (!a->usable()) {
        got = 0;
        return FtStatus::IoError;
    }
    return FtStatus::Ok;
}

FtStatus SimAdapterLibrary::purge(FtHandle handle, unsigned mask) {
    FtStatus s;
    if (SimAdapter* a = usable(handle, s)) a->purge(mask);
    return s;
}

FtStatus SimAdapterLibrary::getBitMode(FtHandle handle, std::uint8_t& pins) {
    FtStatus s;
    if (SimAdapter* a = usable(handle, s)) pins = a->pinRead(a->cbusBitbang());
    return s;
}

FtStatus SimAdapterLibrary::setBitMode(FtHandle handle, std::uint8_t mask, std::uint8_t mode) {
    FtStatus s;
    SimAdapter* a = usable(handle, s);
    if (!a) return s;
    if (mode == kBitModeCbus)
        a->setPins(mask);
    else
        a->leaveCbusBitbang();
    return FtStatus::Ok;
}

}  // namespace ombrel::sim
