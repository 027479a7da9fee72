#include "settings/SettingsRecord.h"

namespace ombrel {

namespace {
constexpr std::size_t kDynTimeHigh = static_cast<std::size_t>(SettingsField::DynTime);
constexpr std::size_t kDynTimeLow = kDynTimeHigh + 1;
}  // namespace

std::uint16_t SettingsRecord::DynTime() const {
    return static_cast<std::uint16_t>((bytes_[kDynTimeHigh] << 8) | bytes_[kDynTimeLow]);
}

void SettingsRecord::SetDynTime(std::uint16_t ms) {
    bytes_[kDynTimeHigh] = static_cast<std::uint8_t>(ms >> 8);
    bytes_[kDynTimeLow] = static_cast<std::uint8_t>(ms & 0xFF);
}

}  // namespace ombrel
