#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "sim/SimBootloader.h"
#include "sim/SimUnit.h"
#include "sim/SimUnitState.h"
#include "support/TempDir.h"

namespace ombrel::sim {
namespace {

constexpr std::size_t kFlashBytes = 14848;

std::string Repeat(const std::string& text, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += text;
    return out;
}

// A unit unlike a fresh one in every part the file keeps.
void MakeDistinct(SimUnit& unit) {
    for (std::size_t i = 0; i < unit.eeprom.size(); ++i)
        unit.eeprom[i] = static_cast<std::uint8_t>(255 - i);
    std::vector<std::uint8_t> flash(kFlashBytes);
    for (std::size_t i = 0; i < flash.size(); ++i) flash[i] = static_cast<std::uint8_t>(i % 253);
    ASSERT_TRUE(unit.bootloader->setFlash(flash));
    unit.identity = {54, 4321, 52};
    unit.sensor.references = {16000, 15990, 123};
    unit.sensor.counter = 0x89ABCDEF;
}

void ExpectSameState(const SimUnit& actual, const SimUnit& expected) {
    EXPECT_EQ(actual.eeprom, expected.eeprom);
    EXPECT_EQ(actual.bootloader->flash(), expected.bootloader->flash());
    EXPECT_EQ(actual.identity.firmwareVersion, expected.identity.firmwareVersion);
    EXPECT_EQ(actual.identity.id, expected.identity.id);
    EXPECT_EQ(actual.identity.requiredManagerVersion, expected.identity.requiredManagerVersion);
    EXPECT_EQ(actual.sensor.references, expected.sensor.references);
    EXPECT_EQ(actual.sensor.counter, expected.sensor.counter);
}

// The members of a state file as JSON text; an empty member is left out.
struct Parts {
    std::string eeprom = "\"" + Repeat("FF", 254) + "0102\"";
    std::string flash = "\"3c" + Repeat("ff", kFlashBytes - 2) + "5A\"";
    std::string identity = R"({"firmwareVersion": 60, "id": 65535, "requiredManagerVersion": 0})";
    std::string sensor = R"({"counter": 4294967295, "references": [0, 1, 65535]})";
    std::string extra = "";
};

std::string Text(const Parts& parts) {
    std::string text;
    const auto add = [&text](const char* key, const std::string& value) {
        if (value.empty()) return;
        text += (text.empty() ? "{\n  \"" : ",\n  \"") + std::string(key) + "\": " + value;
    };
    add("eeprom", parts.eeprom);
    add("flash", parts.flash);
    add("identity", parts.identity);
    add("sensor", parts.sensor);
    if (!parts.extra.empty()) text += ",\n  " + parts.extra;
    return text + "\n}\n";
}

TEST(SimUnitStateTest, HandWrittenFileLoadsIntoTheUnit) {
    testing::TempDir dir;
    dir.write("unit.json", Text(Parts{}));
    SimUnit unit;
    MakeDistinct(unit);
    std::string error = "untouched";

    ASSERT_EQ(LoadUnitState(dir.path("unit.json"), unit, &error), StateFileResult::Ok);

    EXPECT_EQ(unit.eeprom[0x00], 0xFF);
    EXPECT_EQ(unit.eeprom[0xFD], 0xFF);
    EXPECT_EQ(unit.eeprom[0xFE], 0x01);
    EXPECT_EQ(unit.eeprom[0xFF], 0x02);
    std::vector<std::uint8_t> flash(kFlashBytes, 0xFF);
    flash[0] = 0x3C;
    flash[kFlashBytes - 1] = 0x5A;
    EXPECT_EQ(unit.bootloader->flash(), flash);
    EXPECT_EQ(unit.identity.firmwareVersion, 60);
    EXPECT_EQ(unit.identity.id, 65535);
    EXPECT_EQ(unit.identity.requiredManagerVersion, 0);
    EXPECT_EQ(unit.sensor.references, (std::array<std::uint16_t, 3>{0, 1, 65535}));
    EXPECT_EQ(unit.sensor.counter, 4294967295u);
    EXPECT_EQ(error, "untouched");
}

TEST(SimUnitStateTest, SavedStateLoadsBackUnchanged) {
    testing::TempDir dir;
    SimUnit saved;
    MakeDistinct(saved);
    std::string error;
    ASSERT_TRUE(SaveUnitState(dir.path("unit.json"), saved, &error)) << error;

    SimUnit loaded;
    ASSERT_EQ(LoadUnitState(dir.path("unit.json"), loaded, &error), StateFileResult::Ok) << error;
    ExpectSameState(loaded, saved);
}

TEST(SimUnitStateTest, SavedFileIsLowerCaseHexWithoutSeparators) {
    testing::TempDir dir;
    SimUnit unit;  // fresh: settings 0, references and dates erased, calibration count 0
    std::vector<std::uint8_t> flash(kFlashBytes, 0xFF);
    flash[1] = 0xAB;
    ASSERT_TRUE(unit.bootloader->setFlash(flash));
    ASSERT_TRUE(SaveUnitState(dir.path("unit.json"), unit, nullptr));

    const std::string text = dir.read("unit.json");
    EXPECT_NE(text.find("\"eeprom\": \"" + Repeat("00", 16) + Repeat("ff", 238) + "00ff\""),
              std::string::npos)
        << text.substr(0, 600);
    EXPECT_NE(text.find("\"flash\": \"ffab" + Repeat("ff", kFlashBytes - 2) + "\""),
              std::string::npos);
    EXPECT_NE(text.find("\"references\": ["), std::string::npos);
}

TEST(SimUnitStateTest, SaveReplacesAnOldFileWhole) {
    testing::TempDir dir;
    dir.write("unit.json", std::string(100000, 'x'));
    SimUnit saved;
    MakeDistinct(saved);
    ASSERT_TRUE(SaveUnitState(dir.path("unit.json"), saved, nullptr));
    EXPECT_EQ(dir.read("unit.json").find('x'), std::string::npos);
    SimUnit loaded;
    ASSERT_EQ(LoadUnitState(dir.path("unit.json"), loaded, nullptr), StateFileResult::Ok);
    ExpectSameState(loaded, saved);
}

TEST(SimUnitStateTest, SaveIntoMissingFolderFailsAndSaysWhere) {
    testing::TempDir dir;
    SimUnit unit;
    std::string error;
    EXPECT_FALSE(SaveUnitState(dir.path("absent/unit.json"), unit, &error));
    EXPECT_EQ(error.rfind(dir.path("absent/unit.json") + ": cannot be written", 0), 0u) << error;
    EXPECT_FALSE(std::filesystem::exists(dir.path("absent")));
}

TEST(SimUnitStateTest, MissingFileLeavesTheUnitAndIsCreatedBySave) {
    testing::TempDir dir;
    SimUnit unit;
    MakeDistinct(unit);
    SimUnit reference;
    MakeDistinct(reference);

    EXPECT_EQ(LoadUnitState(dir.path("unit.json"), unit, nullptr), StateFileResult::Missing);
    ExpectSameState(unit, reference);
    EXPECT_FALSE(std::filesystem::exists(dir.path("unit.json")));

    ASSERT_TRUE(SaveUnitState(dir.path("unit.json"), unit, nullptr));
    SimUnit loaded;
    EXPECT_EQ(LoadUnitState(dir.path("unit.json"), loaded, nullptr), StateFileResult::Ok);
    ExpectSameState(loaded, reference);
}

TEST(SimUnitStateTest, FolderInPlaceOfTheFileIsUnreadable) {
    testing::TempDir dir;
    std::filesystem::create_directory(dir.path("unit.json"));
    SimUnit unit;
    MakeDistinct(unit);
    SimUnit reference;
    MakeDistinct(reference);
    std::string error;
    EXPECT_EQ(LoadUnitState(dir.path("unit.json"), unit, &error), StateFileResult::Unreadable);
    EXPECT_EQ(error.rfind(dir.path("unit.json") + ": cannot be read", 0), 0u) << error;
    ExpectSameState(unit, reference);
}

struct InvalidCase {
    const char* name;
    std::string text;
    std::string error;  // what the message says after the file's name
    // False: the message only starts so; the JSON parser's own words follow.
    bool wholeMessage = true;
};

Parts With(std::string Parts::*member, std::string value) {
    Parts parts;
    parts.*member = std::move(value);
    return parts;
}
std::string Sensor(const std::string& counter, const std::string& references) {
    return R"({"counter": )" + counter + R"(, "references": )" + references + "}";
}
std::string Identity(const std::string& version, const std::string& id) {
    return R"({"firmwareVersion": )" + version + R"(, "id": )" + id +
           R"(, "requiredManagerVersion": 53})";
}

// Every case but the first few has a good EEPROM and flash before its fault, so a load that
// applied the state part by part would show.
const InvalidCase kInvalidCases[] = {
    {"EmptyFile", "", "not JSON: ", false},
    {"PlainText", "eeprom=00\n", "not JSON: ", false},
    {"CutShort", Text(Parts{}).substr(0, 600), "not JSON: ", false},
    {"ListInsteadOfObject", "[1, 2, 3]\n", "the file must be a JSON object"},
    {"NoFlash", Text(With(&Parts::flash, "")), "the file lacks \"flash\""},
    {"UnknownKey", Text(With(&Parts::extra, R"("comment": "spare unit")")),
     "the file has an unknown key \"comment\""},
    {"EepromAsNumber", Text(With(&Parts::eeprom, "5")),
     "\"eeprom\" must be a string of hex digits"},
    {"EepromOneByteShort", Text(With(&Parts::eeprom, "\"" + Repeat("00", 255) + "\"")),
     "\"eeprom\" must have 512 hex digits, not 510"},
    {"EepromNonHexDigit", Text(With(&Parts::eeprom, "\"00001g" + Repeat("00", 253) + "\"")),
     "\"eeprom\" holds 'g' at position 5, which is not a hex digit"},
    {"EepromWithSeparators", Text(With(&Parts::eeprom, "\"" + Repeat("00 ", 170) + "00\"")),
     "\"eeprom\" holds ' ' at position 2, which is not a hex digit"},
    {"FlashOneByteLong", Text(With(&Parts::flash, "\"" + Repeat("ff", kFlashBytes + 1) + "\"")),
     "\"flash\" must have 29696 hex digits, not 29698"},
    {"FlashWithSignInFront",
     Text(With(&Parts::flash, "\"+f" + Repeat("ff", kFlashBytes - 1) + "\"")),
     "\"flash\" holds '+' at position 0, which is not a hex digit"},
    {"IdentityAsList", Text(With(&Parts::identity, "[60, 1, 0]")),
     "\"identity\" must be a JSON object"},
    {"IdentityWithoutId",
     Text(With(&Parts::identity, R"({"firmwareVersion": 60, "requiredManagerVersion": 0})")),
     "\"identity\" lacks \"id\""},
    {"FirmwareVersionAbove255", Text(With(&Parts::identity, Identity("256", "1"))),
     "\"firmwareVersion\" must be a whole number from 0 to 255"},
    {"IdAbove65535", Text(With(&Parts::identity, Identity("53", "65536"))),
     "\"id\" must be a whole number from 0 to 65535"},
    {"IdAsText", Text(With(&Parts::identity, Identity("53", "\"5001\""))),
     "\"id\" must be a whole number from 0 to 65535"},
    {"CounterAbove32Bits", Text(With(&Parts::sensor, Sensor("4294967296", "[1, 2, 3]"))),
     "\"counter\" must be a whole number from 0 to 4294967295"},
    {"CounterNegative", Text(With(&Parts::sensor, Sensor("-1", "[1, 2, 3]"))),
     "\"counter\" must be a whole number from 0 to 4294967295"},
    {"TwoReferences", Text(With(&Parts::sensor, Sensor("0", "[1, 2]"))),
     "\"references\" must be a list of 3 numbers"},
    {"ReferencesAsObject", Text(With(&Parts::sensor, Sensor("0", R"({"a": 1})"))),
     "\"references\" must be a list of 3 numbers"},
    {"ReferenceAbove65535", Text(With(&Parts::sensor, Sensor("0", "[1, 2, 65536]"))),
     "reference 3 must be a whole number from 0 to 65535"},
    {"ReferenceWithFraction", Text(With(&Parts::sensor, Sensor("0", "[1.5, 2, 3]"))),
     "reference 1 must be a whole number from 0 to 65535"},
    {"ReferenceNull", Text(With(&Parts::sensor, Sensor("0", "[1, null, 3]"))),
     "reference 2 must be a whole number from 0 to 65535"},
    {"SensorWithoutCounter", Text(With(&Parts::sensor, R"({"references": [1, 2, 3]})")),
     "\"sensor\" lacks \"counter\""},
};

void PrintTo(const InvalidCase& c, std::ostream* os) {
    *os << c.name;
}

class SimUnitStateInvalid : public ::testing::TestWithParam<InvalidCase> {};

TEST_P(SimUnitStateInvalid, IsRefusedAndLeavesTheUnit) {
    const InvalidCase& c = GetParam();
    testing::TempDir dir;
    dir.write("unit.json", c.text);
    SimUnit unit;
    MakeDistinct(unit);
    SimUnit reference;
    MakeDistinct(reference);
    std::string error;

    EXPECT_EQ(LoadUnitState(dir.path("unit.json"), unit, &error), StateFileResult::Invalid);

    const std::string expected = dir.path("unit.json") + ": " + c.error;
    if (c.wholeMessage) {
        EXPECT_EQ(error, expected);
    } else {
        EXPECT_EQ(error.substr(0, expected.size()), expected);
        EXPECT_GT(error.size(), expected.size());
    }
    ExpectSameState(unit, reference);
}

INSTANTIATE_TEST_SUITE_P(Files, SimUnitStateInvalid, ::testing::ValuesIn(kInvalidCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SimUnitFlashTest, SetFlashTakesOnlyAWholeProgramRegion) {
    SimBootloader bootloader;
    EXPECT_FALSE(bootloader.setFlash(std::vector<std::uint8_t>(kFlashBytes - 1, 0x00)));
    EXPECT_FALSE(bootloader.setFlash(std::vector<std::uint8_t>(kFlashBytes + 1, 0x00)));
    EXPECT_EQ(bootloader.flash(), std::vector<std::uint8_t>(kFlashBytes, 0xFF));
    EXPECT_TRUE(bootloader.setFlash(std::vector<std::uint8_t>(kFlashBytes, 0x00)));
    EXPECT_EQ(bootloader.flash(), std::vector<std::uint8_t>(kFlashBytes, 0x00));
}

}  // namespace
}  // namespace ombrel::sim
