#include "SimUnitState.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStringList>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "SimBootloader.h"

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

QString FileName(const std::string& path) {
    return QFile::decodeName(path.c_str());
}

void Report(std::string* error, const std::string& path, const std::string& text) {
    if (error != nullptr) *error = path + ": " + text;
}

std::string Quoted(const QString& key) {
    return "\"" + key.toStdString() + "\"";
}

QString ToHex(const std::uint8_t* bytes, std::size_t count) {
    static constexpr char kDigits[] = "0123456789abcdef";
    QString text;
    text.reserve(static_cast<qsizetype>(2 * count));
    for (std::size_t i = 0; i < count; ++i) {
        text.append(QLatin1Char(kDigits[bytes[i] >> 4]));
        text.append(QLatin1Char(kDigits[bytes[i] & 0x0F]));
    }
    return text;
}

int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// Reads the parts of a state; the first part that is wrong ends the reading, and `problem`
// says what was wrong with it.
class StateReader {
public:
    std::optional<UnitState> Read(const QJsonDocument& document) {
        const QJsonValue top = document.isObject() ? QJsonValue(document.object()) : QJsonValue();
        QJsonObject object;
        QJsonObject identity;
        QJsonObject sensor;
        UnitState state;
        state.flash.resize(SimBootloader::kFlashSize);
        std::uint32_t firmwareVersion = 0;
        std::uint32_t id = 0;
        std::uint32_t requiredManagerVersion = 0;
        const bool read =
            Object(top, "the file", {"eeprom", "flash", "identity", "sensor"}, object) &&
            Hex(object, "eeprom", state.eeprom.data(), state.eeprom.size()) &&
            Hex(object, "flash", state.flash.data(), state.flash.size()) &&
            Object(object.value("identity"), Quoted("identity"),
                   {"firmwareVersion", "id", "requiredManagerVersion"}, identity) &&
            Number(identity.value("firmwareVersion"), Quoted("firmwareVersion"), 0xFF,
                   firmwareVersion) &&
            Number(identity.value("id"), Quoted("id"), 0xFFFF, id) &&
            Number(identity.value("requiredManagerVersion"), Quoted("requiredManagerVersion"), 0xFF,
                   requiredManagerVersion) &&
            Object(object.value("sensor"), Quoted("sensor"), {"counter", "references"}, sensor) &&
            Number(sensor.value("counter"), Quoted("counter"), 0xFFFFFFFF, state.counter) &&
            References(sensor.value("references"), state.references);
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
    bool Object(const QJsonValue& value, const std::string& name, const QStringList& expected,
                QJsonObject& object) {
        if (!value.isObject()) return Fail(name + " must be a JSON object");
        object = value.toObject();
        for (const QString& wanted : expected) {
            if (!object.contains(wanted)) return Fail(name + " lacks " + Quoted(wanted));
        }
        for (const QString& found : object.keys()) {
            if (!expected.contains(found))
                return Fail(name + " has an unknown key " + Quoted(found));
        }
        return true;
    }

    bool Hex(const QJsonObject& object, const QString& key, std::uint8_t* bytes,
             std::size_t count) {
        const QJsonValue value = object.value(key);
        if (!value.isString()) return Fail(Quoted(key) + " must be a string of hex digits");
        const QString text = value.toString();
        if (static_cast<std::size_t>(text.size()) != 2 * count) {
            return Fail(Quoted(key) + " must have " + std::to_string(2 * count) +
                        " hex digits, not " + std::to_string(text.size()));
        }
        for (std::size_t i = 0; i < 2 * count; ++i) {
            const QChar c = text.at(static_cast<qsizetype>(i));
            const int digit = HexDigit(c.unicode());
            if (digit < 0) {
                return Fail(Quoted(key) + " holds '" + QString(c).toStdString() + "' at position " +
                            std::to_string(i) + ", which is not a hex digit");
            }
            bytes[i / 2] = static_cast<std::uint8_t>(bytes[i / 2] << 4 | digit);
        }
        return true;
    }

    bool Number(const QJsonValue& value, const std::string& name, std::uint32_t maximum,
                std::uint32_t& number) {
        // JSON numbers arrive as doubles, which hold every 32-bit value exactly.
        const double d = value.toDouble(-1.0);
        if (!value.isDouble() || d < 0 || d > maximum || std::floor(d) != d) {
            return Fail(name + " must be a whole number from 0 to " + std::to_string(maximum));
        }
        number = static_cast<std::uint32_t>(d);
        return true;
    }

    bool References(const QJsonValue& value, std::array<std::uint16_t, 3>& references) {
        const QJsonArray list = value.toArray();
        if (!value.isArray() || list.size() != static_cast<qsizetype>(references.size()))
            return Fail(Quoted("references") + " must be a list of 3 numbers");
        for (std::size_t k = 0; k < references.size(); ++k) {
            std::uint32_t reference = 0;
            if (!Number(list.at(static_cast<qsizetype>(k)), "reference " + std::to_string(k + 1),
                        0xFFFF, reference))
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

QJsonDocument Document(const SimUnit& unit) {
    const std::vector<std::uint8_t> erased(SimBootloader::kFlashSize, 0xFF);
    const std::vector<std::uint8_t>& flash = unit.bootloader ? unit.bootloader->flash() : erased;
    QJsonArray references;
    for (std::uint16_t r : unit.sensor.references) references.append(r);
    const QJsonObject identity{
        {"firmwareVersion", unit.identity.firmwareVersion},
        {"id", unit.identity.id},
        {"requiredManagerVersion", unit.identity.requiredManagerVersion},
    };
    const QJsonObject sensor{
        {"counter", static_cast<qint64>(unit.sensor.counter)},
        {"references", references},
    };
    return QJsonDocument(QJsonObject{
        {"eeprom", ToHex(unit.eeprom.data(), unit.eeprom.size())},
        {"flash", ToHex(flash.data(), flash.size())},
        {"identity", identity},
        {"sensor", sensor},
    });
}

}  // namespace

StateFileResult LoadUnitState(const std::string& path, SimUnit& unit, std::string* error) {
    QFile file(FileName(path));
    if (!file.exists()) {
        Report(error, path, "no such file");
        return StateFileResult::Missing;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        Report(error, path, "cannot be read: " + file.errorString().toStdString());
        return StateFileResult::Unreadable;
    }
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        Report(error, path, "cannot be read: " + file.errorString().toStdString());
        return StateFileResult::Unreadable;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        Report(error, path,
               "not JSON: " + parseError.errorString().toStdString() + " at offset " +
                   std::to_string(parseError.offset));
        return StateFileResult::Invalid;
    }
    StateReader reader;
    std::optional<UnitState> state = reader.Read(document);
    if (!state) {
        Report(error, path, reader.problem());
        return StateFileResult::Invalid;
    }
    Apply(std::move(*state), unit);
    return StateFileResult::Ok;
}

bool SaveUnitState(const std::string& path, const SimUnit& unit, std::string* error) {
    // Written beside the old file and renamed over it on commit: a crash or a full disk
    // leaves the old state, never half of the new one.
    QSaveFile file(FileName(path));
    if (!file.open(QIODevice::WriteOnly)) {
        Report(error, path, "cannot be written: " + file.errorString().toStdString());
        return false;
    }
    const QByteArray text = Document(unit).toJson(QJsonDocument::Indented);
    if (file.write(text) != text.size() || !file.commit()) {
        Report(error, path, "cannot be written: " + file.errorString().toStdString());
        file.cancelWriting();
        return false;
    }
    return true;
}

}  // namespace ombrel::sim
