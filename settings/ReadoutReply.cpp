#include "settings/ReadoutReply.h"

#include <algorithm>

namespace ombrel {

std::optional<ReadoutReply> ReadoutReply::FromBytes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != kSize) return std::nullopt;
    Bytes copy;
    std::copy(bytes.begin(), bytes.end(), copy.begin());
    return ReadoutReply(copy);
}

SettingsRecord ReadoutReply::Settings() const {
    SettingsRecord::Bytes settings;
    std::copy_n(bytes_.begin() + kSettingsOffset, SettingsRecord::kSize, settings.begin());
    return SettingsRecord(settings);
}

std::uint16_t ReadoutReply::Reference(std::size_t k) const {
    return Word(kReferencesOffset + 2 * std::min(k, kReferenceCount - 1));
}

bool ReadoutReply::NeedsCalibration() const {
    const auto first = bytes_.begin() + kReferencesOffset;
    return std::find(first, first + 2 * kReferenceCount, 0xFF) != first + 2 * kReferenceCount;
}

std::size_t ReadoutReply::ReferenceIndex() const {
    return std::min<std::size_t>(bytes_[static_cast<std::size_t>(SettingsField::Reaction)],
                                 kReferenceCount - 1);
}

std::uint32_t ReadoutReply::Counter() const {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | bytes_[kCounterOffset + i];
    return value;
}

std::uint8_t ReadoutReply::ComputedChecksum() const {
    unsigned sum = 0;
    for (std::size_t i = 0; i < kChecksumOffset; ++i) sum += bytes_[i];
    return static_cast<std::uint8_t>(sum & 0xFF);
}

}  // namespace ombrel
