#include "sim/DeliveredUnit.h"

#include <algorithm>
#include <iterator>

namespace ombrel::sim {

void SetUpAsDelivered(SimUnit& unit) {
    const std::uint8_t settings[16] = {0x00, 0x00, 0x96, 0x01, 0x02, 0x04, 190,  195,
                                       0,    2,    2,    2,    50,   0x7F, 0x00, 1};
    std::copy(std::begin(settings), std::end(settings), unit.eeprom.begin());
    unit.sensor.references = {16000, 16000, 16000};
    const std::uint8_t history[][2] = {{0xF0, 12},  {0xF1, 11},  {0xF2, 26}, {0xE6, 'S'},
                                       {0xE7, 'I'}, {0xE8, 'M'}, {0xFE, 1}};
    for (const auto& [address, value] : history) unit.eeprom[address] = value;
}

}  // namespace ombrel::sim
