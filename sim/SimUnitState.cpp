#include "SimUnitState.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "SimBootloader.h"
#include "dongle/AtomicFile.h"
#include "dongle/JsonText.h"
#include "dongle/Utf8Path.h"

namespace ombrel::sim {
namespace {

// The state as read from a file, checked whole before any of it reaches the unit.
struct UnitState {
    std::array<std::uint8_t, 256> eeprom{};
    std::vector<std::uint8_t> flash;
    SimUnit::Identity identity;
    std::array<std::uint16_t, 3> references{};
    std::uint32_t counter = 0;
};

using Json = nlohmann::json;

std::filesystem::path FileName(const std::string& path) {
    return Utf8Path(path);
}

void Report(std::string* error, const std::string& path, const std::string& text) {
    if (error != nullptr) *error = path + ": " + text;
}

std::string Quoted(const std::string& key) {
    return "\"" + key + "\"";
}

std::string ToHex(const std::uint8_t* bytes, std::size_t count) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * count);
    for (std::size_t i = 0; i < count; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0x0F];
    }
    return text;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The characters of UTF-8 text (the parser has checked it), each as its own bytes, so a
// message can count and show them as a reader sees them.
std::vector<std::string> Characters(const std::string& text) {
    std::vector<std::string> characters;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        characters.push_back(text.substr(i, length));
        i += length;
    }
    return characters;
}

// Reads the parts of a state; the first part that is wrong ends the reading, and `problem`
// says what was wrong with it.
class StateReader {
public:
    std::optional<UnitState> Read(const Json& top) {
        Json object;
        Json identity;
        Json sensor;
        UnitState state;
        state.flash.resize(SimBootloader::kFlashSize);
        std::uint32_t firmwareVersion = 0;
        std::uint32_t id = 0;
        std::uint32_t requiredManagerVersion = 0;
        const bool read =
            Object(top, "the file", {"eeprom", "flash", "identity", "sensor"}, object) &&
            Hex(object, "eeprom", state.eeprom.data(), state.eeprom.size()) &&
            Hex(object, "flash", state.flash.data(), state.flash.size()) &&
            Object(object["identity"], Quoted("identity"),
                   {"firmwareVersion", "id", "requiredManagerVersion"}, identity) &&
            Number(identity.at("firmwareVersion"), Quoted("firmwareVersion"), 0xFF,
                   firmwareVersion) &&
            Number(identity.at("id"), Quoted("id"), 0xFFFF, id) &&
            Number(identity.at("requiredManagerVersion"), Quoted("requiredManagerVersion"), 0xFF,
                   requiredManagerVersion) &&
            Object(object["sensor"], Quoted("sensor"), {"counter", "references"}, sensor) &&
            Number(sensor.at("counter"), Quoted("counter"), 0xFFFFFFFF, state.counter) &&
            References(sensor.at("references"), state.references);
        if (!read) return std::nullopt;
        state.identity.firmwareVersion = static_cast<std::uint8_t>(firmwareVersion);
        state.identity.id = static_cast<std::uint16_t>(id);
        state.identity.requiredManagerVersion = static_cast<std::uint8_t>(requiredManagerVersion);
        return state;
    }

    const std::string& problem() const { return problem_; }

private:
    bool Fail(std::string text) {
        problem_ = std::move(text);
        return false;
    }

    // An object with exactly the keys `expected`.
    bool Object(const Json& value, const std::string& name,
                const std::vector<std::string>& expected, Json& object) {
        if (!value.is_object()) return Fail(name + " must be a JSON object");
        object = value;
        for (const std::string& wanted : expected) {
            if (!object.contains(wanted)) return Fail(name + " lacks " + Quoted(wanted));
        }
        for (const auto& [found, item] : object.items()) {
            if (std::find(expected.begin(), expected.end(), found) == expected.end())
                return Fail(name + " has an unknown key " + Quoted(found));
        }
        return true;
    }

    bool Hex(const Json& object, const std::string& key, std::uint8_t* bytes, std::size_t count) {
        const Json& value = object.at(key);
        if (!value.is_string()) return Fail(Quoted(key) + " must be a string of hex digits");
        const std::vector<std::string> text = Characters(value.get_ref<const std::string&>());
        if (text.size() != 2 * count) {
            return Fail(Quoted(key) + " must have " + std::to_string(2 * count) +
                        " hex digits, not " + std::to_string(text.size()));
        }
        for (std::size_t i = 0; i < 2 * count; ++i) {
            const int digit = text[i].size() == 1 ? HexDigit(text[i][0]) : -1;
            if (digit < 0) {
                return Fail(Quoted(key) + " holds '" + text[i] + "' at position " +
                            std::to_string(i) + ", which is not a hex digit");
            }
            bytes[i / 2] = static_cast<std::uint8_t>(bytes[i / 2] << 4 | digit);
        }
        return true;
    }

    bool Number(const Json& value, const std::string& name, std::uint32_t maximum,
                std::uint32_t& number) {
        // Whatever the parser made of it, every 32-bit value is exact as a double.
        const double d = value.is_number() ? value.get<double>() : -1.0;
        if (d < 0 || d > maximum || std::floor(d) != d) {
            return Fail(name + " must be a whole number from 0 to " + std::to_string(maximum));
        }
        number = static_cast<std::uint32_t>(d);
        return true;
    }

    bool References(const Json& value, std::array<std::uint16_t, 3>& references) {
        if (!value.is_array() || value.size() != references.size())
            return Fail(Quoted("references") + " must be a list of 3 numbers");
        for (std::size_t k = 0; k < references.size(); ++k) {
            std::uint32_t reference = 0;
            if (!Number(value[k], "reference " + std::to_string(k + 1), 0xFFFF, reference))
                return false;
            references[k] = static_cast<std::uint16_t>(reference);
        }
        return true;
    }

    std::string problem_;
};

void Apply(UnitState state, SimUnit& unit) {
    unit.eeprom = state.eeprom;
    unit.identity = state.identity;
    unit.sensor.references = state.references;
    unit.sensor.counter = state.counter;
    if (!unit.bootloader) unit.bootloader = std::make_unique<SimBootloader>();
    unit.bootloader->setFlash(state.flash);
}

Json Document(const SimUnit& unit) {
    const std::vector<std::uint8_t> erased(SimBootloader::kFlashSize, 0xFF);
    const std::vector<std::uint8_t>& flash = unit.bootloader ? unit.bootloader->flash() : erased;
    Json references = Json::array();
    for (std::uint16_t r : unit.sensor.references) references.push_back(r);
    return Json{
        {"eeprom", ToHex(unit.eeprom.data(), unit.eeprom.size())},
        {"flash", ToHex(flash.data(), flash.size())},
        {"identity",
         {
             {"firmwareVersion", unit.identity.firmwareVersion},
             {"id", unit.identity.id},
             {"requiredManagerVersion", unit.identity.requiredManagerVersion},
         }},
        {"sensor", {{"counter", unit.sensor.counter}, {"references", references}}},
    };
}

}  // namespace

namespace {

// The file's JSON document; unless Ok, `error` says why, naming the file.
StateFileResult ReadDocument(const std::string& path, Json& document, std::string* error) {
    std::error_code ec;
    if (!std::filesystem::exists(FileName(path), ec) && !ec) {
        Report(error, path, "no such file");
        return StateFileResult::Missing;
    }
    // Only a regular file is read: a folder has no text, and a FIFO could block for ever.
    if (!std::filesystem::is_regular_file(FileName(path), ec)) {
        Report(error, path, "cannot be read: not a regular file");
        return StateFileResult::Unreadable;
    }
    std::ifstream file(FileName(path), std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(file), {});
    if (!file.is_open() || file.bad()) {
        Report(error, path, std::string("cannot be read: ") + std::strerror(errno));
        return StateFileResult::Unreadable;
    }
    try {
        document = Json::parse(text);
    } catch (const Json::parse_error& e) {
        Report(error, path,
               "not JSON: " + std::string(e.what()) + " at offset " + std::to_string(e.byte));
        return StateFileResult::Invalid;
    }
    return StateFileResult::Ok;
}

StateFileResult ApplyDocument(const std::string& path, const Json& document, SimUnit& unit,
                              std::string* error) {
    StateReader reader;
    std::optional<UnitState> state = reader.Read(document);
    if (!state) {
        Report(error, path, reader.problem());
        return StateFileResult::Invalid;
    }
    Apply(std::move(*state), unit);
    return StateFileResult::Ok;
}

// The station file's object of units by port ID, or nothing when it is not one.
const Json* StationUnits(const Json& document) {
    if (!document.is_object() || document.size() != 1 || !document.contains("adapters") ||
        !document["adapters"].is_object())
        return nullptr;
    return &document["adapters"];
}

}  // namespace

StateFileResult LoadUnitState(const std::string& path, SimUnit& unit, std::string* error) {
    Json document;
    const StateFileResult read = ReadDocument(path, document, error);
    if (read != StateFileResult::Ok) return read;
    return ApplyDocument(path, document, unit, error);
}

StateFileResult LoadStationUnit(const std::string& path, std::uint32_t portId, SimUnit& unit,
                                std::string* error) {
    Json document;
    const StateFileResult read = ReadDocument(path, document, error);
    if (read != StateFileResult::Ok) return read;
    const Json* units = StationUnits(document);
    if (!units) {
        Report(error, path, "not a station's state: one key \"adapters\" with an object");
        return StateFileResult::Invalid;
    }
    const auto unitState = units->find(std::to_string(portId));
    if (unitState == units->end()) return StateFileResult::Missing;
    return ApplyDocument(path + " (" + std::to_string(portId) + ")", *unitState, unit, error);
}

bool SaveStationUnits(const std::string& path,
                      const std::vector<std::pair<std::uint32_t, const SimUnit*>>& units,
                      std::string* error) {
    // Units of the file that this run did not have keep their state.
    Json document;
    if (ReadDocument(path, document, nullptr) != StateFileResult::Ok || !StationUnits(document))
        document = Json{{"adapters", Json::object()}};
    for (const auto& [portId, unit] : units)
        document["adapters"][std::to_string(portId)] = Document(*unit);
    std::string reason;
    if (!ReplaceFileAtomically(path, IndentedJson(document), &reason)) {
        Report(error, path, "cannot be written: " + reason);
        return false;
    }
    return true;
}

bool SaveUnitState(const std::string& path, const SimUnit& unit, std::string* error) {
    // Written beside the old file and renamed over it: a crash or a full disk leaves the
    // old state, never half of the new one.
    std::string reason;
    if (!ReplaceFileAtomically(path, IndentedJson(Document(unit)), &reason)) {
        Report(error, path, "cannot be written: " + reason);
        return false;
    }
    return true;
}

}  // namespace ombrel::sim
