/*
 * Narrows one backend adapter library to the devices at one USB location, mapping a worker's
 * indices onto the backend's list. createDeviceInfoList must run before getDeviceInfoDetail or
 * open, which index the list it rebuilds and find no device until then or after it fails. Context
 * work takes a mutex shared by all workers, and a shared stop flag turns away new opens and
 * writes.
 */
#include "cli/StationAdapterLibrary.h"

namespace ombrel::cli {

StationAdapterLibrary::StationAdapterLibrary(std::unique_ptr<AdapterLibrary> inner,
                                             std::string location, std::mutex& contexts,
                                             const std::atomic<bool>& stop)
    : ForwardingAdapterLibrary(std::move(inner)),
      location_(std::move(location)), contexts_(contexts), stop_(stop) {}

StationAdapterLibrary::~StationAdapterLibrary() {
    // Whatever the backend still holds ends its context here, one after another too.
    const std::lock_guard<std::mutex> lock(contexts_);
    inner_.reset();
}

FtStatus StationAdapterLibrary::createDeviceInfoList(unsigned& count) {
    // Cleared before anything can fail, so a failed listing leaves no device shown.
    count = 0;
    shown_.clear();
    const std::lock_guard<std::mutex> lock(contexts_);
    unsigned all = 0;
    const FtStatus status = inner_->createDeviceInfoList(all);
    if (status != FtStatus::Ok) return status;
    for (unsigned i = 0; i < all; ++i) {
        FtDeviceInfo info;
        // Unreadable devices are skipped and indices compact: a match only at backend index 2
        // gives shown_ {2}, so outer index 0 means inner 2.
        if (inner_->getDeviceInfoDetail(i, info) != FtStatus::Ok) continue;
        if (location_.empty() || info.location == location_) shown_.push_back(i);
    }
    count = static_cast<unsigned>(shown_.size());
    return FtStatus::Ok;
}

FtStatus StationAdapterLibrary::getDeviceInfoDetail(unsigned index, FtDeviceInfo& info) {
    if (index >= shown_.size()) return FtStatus::DeviceNotFound;
    return inner_->getDeviceInfoDetail(shown_[index], info);
}

FtStatus StationAdapterLibrary::open(unsigned index, FtHandle& handle) {
    handle = 0;
    if (index >= shown_.size()) return FtStatus::DeviceNotFound;
    if (stop_) return FtStatus::DeviceNotOpened;
    const std::lock_guard<std::mutex> lock(contexts_);
    return inner_->open(shown_[index], handle);
}

FtStatus StationAdapterLibrary::close(FtHandle handle) {
    const std::lock_guard<std::mutex> lock(contexts_);
    return inner_->close(handle);
}

FtStatus StationAdapterLibrary::write(FtHandle handle, const std::uint8_t* data, unsigned n,
                                      unsigned& written) {
    if (stop_) {
        written = 0;
        return FtStatus::IoError;
    }
    return inner_->write(handle, data, n, written);
}

}  // namespace ombrel::cli
