// `eeprom get` and `eeprom set`: single bytes of the unit's EEPROM, as the service window.
#include <CLI/CLI.hpp>
#include <memory>

#include "cli/Commands.h"
#include "dongle/Text.h"
#include "dongle/UnitCommands.h"
#include "service/EepromService.h"

namespace ombrel::cli {
namespace {

// All three fields are raw text, parsed later with limits that depend on the subcommand. `to` is
// used only by get, `value` only by set.
struct EepromOptions {
    std::string address;
    std::string to;
    std::string value;
};

// A number as a technician types it: decimal, or hexadecimal after 0x.
std::optional<int> ParseNumber(const std::string& text, int highest) {
    // Empty text and text longer than eight characters are rejected before any digit is read.
    if (text.empty() || text.size() > 8) return {};
    std::size_t at = 0;
    int base = 10;
    // The hexadecimal prefix counts only when a digit follows it, so "0x" alone is read as decimal
    // and fails on the 'x'.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        at = 2;
        base = 16;
    }
    long value = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        // Any other character, including signs and spaces, rejects the whole number. For example,
        // "0x1F" gives 31, while "1F" fails as decimal.
        if (digit < 0) return {};
        value = value * base + digit;
    }
    // No minus sign is accepted, so the value can't be negative, and only the upper limit needs
    // checking.
    if (value > highest) return {};
    return static_cast<int>(value);
}

Outcome OutOfRange(const char* what, const std::string& text, int highest) {
    return Failure(ExitCode::BadInput,
                   Format(_("Ungültiger Wert für %s: %s (0 bis %d)"), what, text.c_str(), highest));
}

Outcome RunGet(Session& session, Output& out, const EepromOptions& options) {
    const auto first = ParseNumber(options.address, kEepromLastAddress);
    if (!first) return OutOfRange("ADDR", options.address, kEepromLastAddress);
    // Without TO, a single byte is read. A TO below ADDR is rejected.
    std::optional<int> last = first;
    if (!options.to.empty()) {
        last = ParseNumber(options.to, kEepromLastAddress);
        if (!last || *last < *first) return OutOfRange("TO", options.to, kEepromLastAddress);
    }
    if (Outcome connected = session.connect(); connected.failed()) return connected;
    const std::vector<EepromValue> values = ListEepromRange(
        session.adapters(), session.platform(), session.log(), session.handle(), *first, *last);
    Json json = Json::array();
    for (const EepromValue& v : values) {
        out.line(EepromListingLine(v.address, v.value));
        json.push_back(Json{{"address", v.address}, {"value", v.value}});
    }
    out.set("values", json);
    // A shortfall means some addresses gave no valid answer, and the values that did arrive are
    // still printed. For example, 16 to 31 asks for 16, and 14 answers report "2 von 16".
    if (static_cast<int>(values.size()) != *last - *first + 1)
        return Failure(
            ExitCode::NoAnswer,
            Format(_("%d von %d Adressen ohne gültige Antwort."),
                   *last - *first + 1 - static_cast<int>(values.size()), *last - *first + 1));
    return {};
}

Outcome RunSet(Session& session, Output& out, const EepromOptions& options) {
    // Writes use the lower writable limit, not the readable one that get allows.
    const auto address = ParseNumber(options.address, kEepromLastWritableAddress);
    if (!address) return OutOfRange("ADDR", options.address, kEepromLastWritableAddress);
    const auto value = ParseNumber(options.value, 0xFF);
    if (!value) return OutOfRange("VALUE", options.value, 0xFF);
    if (Outcome connected = session.connect(); connected.failed()) return connected;
    const auto a = static_cast<std::uint8_t>(*address);
    WriteEepromByte(session.adapters(), session.handle(), a, static_cast<std::uint8_t>(*value));
    // The unit does not answer a write; reading the byte back shows whether it took it.
    const EepromRead back = ReadEepromByte(session.adapters(), session.platform(), session.handle(),
                                           a, kEepromReadPauseMs);
    if (!back.valid()) return Failure(ExitCode::NoAnswer, NoAnswerText());
    out.line(EepromListingLine(a, back.first));
    out.set("address", *address);
    out.set("value", back.first);
    // A mismatched read-back is an operation failure, and the byte actually found is still printed
    // and set.
    if (back.first != *value)
        return Failure(ExitCode::OperationFailed,
                       Format(_("Adresse %d enthält %d statt %d."), *address, back.first, *value));
    return {};
}

}  // namespace

Command RegisterEeprom(CLI::App& app) {
    auto options = std::make_shared<EepromOptions>();
    CLI::App* sub = app.add_subcommand("eeprom", _("Einzelne Bytes des Geräte-EEPROMs"));
    sub->require_subcommand(1);
    CLI::App* get = sub->add_subcommand("get", _("Bytes ADDR bis TO lesen"));
    get->add_option("ADDR", options->address, _("Adresse 0-255"))->required();
    get->add_option("TO", options->to, _("Letzte Adresse (Vorgabe: ADDR)"));
    CLI::App* set = sub->add_subcommand("set", _("Ein Byte schreiben und zurücklesen"));
    set->add_option("ADDR", options->address, _("Adresse 0-253"))->required();
    set->add_option("VALUE", options->value, _("Wert 0-255"))->required();
    // require_subcommand(1) guarantees that get or set was given, so when `get` did not parse, set
    // did.
    return {sub, [options, get](Session& s, Output& out) {
                return get->parsed() ? RunGet(s, out, *options) : RunSet(s, out, *options);
            }};
}

}  // namespace ombrel::cli
