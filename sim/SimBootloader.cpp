#include "SimBootloader.h"

namespace ombrel::sim {

UnitAnswer SimBootloader::enter(SimUnit&) { return UnitAnswer{{0x00}}; }

std::optional<UnitAnswer> SimBootloader::receive(SimUnit&, std::uint8_t, Clock::Duration) {
    return std::nullopt;
}

}  // namespace ombrel::sim
