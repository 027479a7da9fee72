// libFuzzer target for what the program makes of a unit's answers. Each input is what the
// line delivers after a command frame, through the adapter layer as the program reads it:
// the 42-byte read-out answer, the 5-byte answer of the handshake and of the version
// command, an EEPROM byte's pair and the bootloader's set-up and block answers. The first
// byte chooses the command and how the reads come back (whole, in pieces, or failing); the
// rest is the line. What the decoding says is compared with a plain reading of the answer
// tables.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "dongle/AdapterLayer.h"
#include "dongle/Exchange.h"
#include "dongle/UnitCommands.h"
#include "settings/Readout.h"
#include "settings/ReadoutReply.h"

namespace {

using ombrel::FtHandle;
using ombrel::FtStatus;

[[noreturn]] void Fail() {
    std::abort();
}

class NoClock final : public ombrel::Clock {
public:
    Duration now() const override { return now_; }

protected:
    void pass(Duration d) override { now_ += d; }

private:
    Duration now_{0};
};

class NoDesktop final : public ombrel::PlatformServices {
public:
    void sleepMs(int) override {}
    void processEvents() override {}
    void repaintWhileWaiting() override {}
    ombrel::LocalDate localDate() override { return {}; }
    void beep(ombrel::Beep) override {}
    bool askYesNo(const std::string&) override { return false; }
    std::optional<std::string> openFileName(const ombrel::FileDialogSpec&) override { return {}; }
    std::optional<std::string> saveFileName(const ombrel::FileDialogSpec&) override { return {}; }
    void errorBox(const std::string&) override {}
};

class Collect final : public ombrel::Log {
public:
    void AppendLog(const std::string& line) override { lines.push_back(line); }
    void ClearLog() override { lines.clear(); }
    std::vector<std::string> lines;
};

// One adapter whose line holds the fuzz bytes. Every read takes what it asks for as far as
// the bytes go, at most `piece` at a time; the read numbered `failAt` fails in the library.
class Line final : public ombrel::AdapterLibrary {
public:
    Line(const std::uint8_t* data, std::size_t size, unsigned piece, int failAt)
        : data_(data), size_(size), piece_(piece), failAt_(failAt) {}

    // What each read delivered, in order, and whether it failed.
    std::vector<std::vector<std::uint8_t>> served;
    std::vector<bool> failed;

    FtStatus createDeviceInfoList(unsigned& count) override {
        count = 1;
        return FtStatus::Ok;
    }
    FtStatus getDeviceInfoDetail(unsigned, ombrel::FtDeviceInfo& info) override {
        info.type = ombrel::FtDeviceType::FT232R;
        return FtStatus::Ok;
    }
    FtStatus open(unsigned, FtHandle& handle) override {
        handle = 1;
        return FtStatus::Ok;
    }
    FtStatus close(FtHandle) override { return FtStatus::Ok; }
    FtStatus readEeprom(FtHandle, unsigned, std::uint16_t& value) override {
        value = 0;
        return FtStatus::Ok;
    }
    FtStatus setBaudRate(FtHandle, unsigned) override { return FtStatus::Ok; }
    FtStatus setDataCharacteristics(FtHandle, std::uint8_t, std::uint8_t, std::uint8_t) override {
        return FtStatus::Ok;
    }
    FtStatus setFlowControl(FtHandle, std::uint16_t, std::uint8_t, std::uint8_t) override {
        return FtStatus::Ok;
    }
    FtStatus setTimeouts(FtHandle, unsigned, unsigned) override { return FtStatus::Ok; }
    FtStatus getStatus(FtHandle, unsigned& rx, unsigned& tx, unsigned& events) override {
        rx = static_cast<unsigned>(size_ - at_);
        tx = 0;
        events = 0;
        return FtStatus::Ok;
    }
    FtStatus write(FtHandle, const std::uint8_t*, unsigned n, unsigned& written) override {
        written = n;
        return FtStatus::Ok;
    }
    FtStatus read(FtHandle, std::uint8_t* buffer, unsigned n, unsigned& got) override {
        got = 0;
        const bool fail = reads_++ == failAt_;
        failed.push_back(fail);
        if (fail) {
            served.emplace_back();
            return FtStatus::IoError;
        }
        const std::size_t take = std::min<std::size_t>({n, piece_, size_ - at_});
        std::memcpy(buffer, data_ + at_, take);
        served.emplace_back(data_ + at_, data_ + at_ + take);
        at_ += take;
        got = static_cast<unsigned>(take);
        return FtStatus::Ok;
    }
    FtStatus purge(FtHandle, unsigned) override { return FtStatus::Ok; }
    FtStatus getBitMode(FtHandle, std::uint8_t& pins) override {
        pins = 0;
        return FtStatus::Ok;
    }
    FtStatus setBitMode(FtHandle, std::uint8_t, std::uint8_t) override { return FtStatus::Ok; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
    unsigned piece_;
    int failAt_;
    int reads_ = 0;
};

unsigned Word(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] << 8 | b[at + 1];
}

unsigned Sum(const std::vector<std::uint8_t>& b, std::size_t n) {
    unsigned s = 0;
    for (std::size_t i = 0; i < n; ++i) s += b[i];
    return s & 0xFF;
}

// The read-out answer as its table lays it out: where each field stands, how many bytes it
// takes (high byte first) and what the decoded reply says it holds.
struct ReplyField {
    std::size_t offset;
    std::size_t width;
    std::uint32_t (*value)(const ombrel::ReadoutReply&);
};

template <std::size_t I>
std::uint32_t SettingsByte(const ombrel::ReadoutReply& r) {
    return r.Settings()[I];
}
template <std::size_t... I>
constexpr std::array<ReplyField, sizeof...(I)> SettingsFields(std::index_sequence<I...>) {
    return {ReplyField{I, 1, &SettingsByte<I>}...};
}

const std::array<ReplyField, 16> kSettingsFields = SettingsFields(std::make_index_sequence<16>());
const ReplyField kOtherFields[] = {
    {16, 2, [](const ombrel::ReadoutReply& r) -> std::uint32_t { return r.Reference(0); }},
    {18, 2, [](const ombrel::ReadoutReply& r) -> std::uint32_t { return r.Reference(1); }},
    {20, 2, [](const ombrel::ReadoutReply& r) -> std::uint32_t { return r.Reference(2); }},
    {22, 4, [](const ombrel::ReadoutReply& r) -> std::uint32_t { return r.Counter(); }},
    {26, 2, [](const ombrel::ReadoutReply& r) -> std::uint32_t { return r.T(); }},
    {28, 2, [](const ombrel::ReadoutReply& r) -> std::uint32_t { return r.TK(); }},
    {30, 2, [](const ombrel::ReadoutReply& r) -> std::uint32_t { return r.Temp(); }},
    {32, 2, [](const ombrel::ReadoutReply& r) -> std::uint32_t { return r.Ton(); }},
    {34, 2, [](const ombrel::ReadoutReply& r) -> std::uint32_t { return r.Toff(); }},
    {36, 1, [](const ombrel::ReadoutReply& r) -> std::uint32_t { return r.Status(); }},
    {37, 1, [](const ombrel::ReadoutReply& r) -> std::uint32_t { return r.FirmwareVersion(); }},
    {38, 2, [](const ombrel::ReadoutReply& r) -> std::uint32_t { return r.UnitId(); }},
    {40, 1,
     [](const ombrel::ReadoutReply& r) -> std::uint32_t { return r.RequiredManagerVersion(); }},
    {41, 1, [](const ombrel::ReadoutReply& r) -> std::uint32_t { return r.Checksum(); }},
};

// Every decoded field, written back where the table puts it, gives the answer again; and
// the table covers the 42 bytes once each.
void CheckLayout(const ombrel::ReadoutReply& r, const std::vector<std::uint8_t>& answer) {
    std::vector<std::uint8_t> rebuilt(42, 0);
    std::vector<int> covered(42, 0);
    auto put = [&](const ReplyField& f) {
        const std::uint32_t v = f.value(r);
        for (std::size_t i = 0; i < f.width; ++i) {
            rebuilt.at(f.offset + i) = static_cast<std::uint8_t>(v >> (8 * (f.width - 1 - i)));
            ++covered.at(f.offset + i);
        }
    };
    for (const ReplyField& f : kSettingsFields) put(f);
    for (const ReplyField& f : kOtherFields) put(f);
    if (rebuilt != answer || std::count(covered.begin(), covered.end(), 1) != 42) Fail();
}

void CheckReadout(ombrel::AdapterLayer& layer, Line& line) {
    const ombrel::ReadoutAttempt attempt = ombrel::RunReadoutAttempt(layer, 1);
    const std::vector<std::uint8_t>& answer = line.served.at(1);  // after the echo
    if (attempt.received != static_cast<int>(answer.size())) Fail();
    if (!std::equal(answer.begin(), answer.end(), attempt.bytes.begin())) Fail();
    if (attempt.complete() != (answer.size() == 42)) Fail();
    if (!attempt.complete()) return;

    const ombrel::ReadoutReply r = attempt.reply();
    const auto& b = answer;
    CheckLayout(r, b);
    // The check byte is the sum of the 41 bytes before it.
    if (r.ChecksumOk() != (Sum(b, 41) == b[41])) Fail();
    // The unit's own reaction speed (byte 15) picks its reference; a speed above 2, which no
    // unit reports, takes the last of the three.
    const std::size_t k = b[15] > 2 ? 2 : b[15];
    if (r.Tref() != r.Reference(k)) Fail();
    // Any 0xFF among the six reference bytes means "not calibrated".
    const bool uncalibrated = std::find(b.begin() + 16, b.begin() + 22, 0xFF) != b.begin() + 22;
    if (r.NeedsCalibration() != uncalibrated) Fail();
    const std::vector<std::string> raw = ombrel::RawByteLines(attempt.bytes.data(), 41);
    if (raw.size() != 41) Fail();
    for (std::size_t j = 0; j < raw.size(); ++j) {
        char expected[32];
        std::snprintf(expected, sizeof expected, "#%zu -> 0x%02X (%u)", j,
                      static_cast<unsigned>(b[j]), static_cast<unsigned>(b[j]));
        if (raw[j] != expected) Fail();
    }
}

void CheckIdentity(ombrel::AdapterLayer& layer, Line& line, std::uint8_t command) {
    const ombrel::IdentityAnswer a = ombrel::RequestIdentity(layer, 1, command);
    const std::vector<std::uint8_t>& answer = line.served.at(1);
    if (a.received != static_cast<int>(answer.size())) Fail();
    if (!std::equal(answer.begin(), answer.end(), a.bytes.begin())) Fail();
    if (a.complete() != (answer.size() == 5)) Fail();
    if (!a.complete()) return;
    if (a.checksumOk() != (Sum(answer, 4) == answer[4])) Fail();
    if (a.firmwareVersion() != answer[0] || a.unitId() != Word(answer, 1) ||
        a.requiredManagerVersion() != answer[3])
        Fail();
}

// The byte at 0xF0 is asked for with F0 FE EE. It counts only when both answer bytes came
// and agree, and only behind that frame's own echo: a late answer to an earlier request
// would otherwise pass for this address's value.
void CheckEepromByte(ombrel::AdapterLayer& layer, Line& line) {
    NoDesktop desktop;
    const ombrel::EepromRead r = ombrel::ReadEepromByte(layer, desktop, 1, 0xF0, 250);
    const std::vector<std::uint8_t>& echo = line.served.at(0);
    const std::vector<std::uint8_t>& answer = line.served.at(1);
    if (r.received != static_cast<int>(answer.size())) Fail();
    const bool ownEcho = echo == std::vector<std::uint8_t>{0xF0, 0xFE, 0xEE};
    if (r.valid() != (ownEcho && answer.size() == 2 && answer[0] == answer[1])) Fail();
    if (r.valid() && r.first != answer[0]) Fail();
}

void CheckBootloaderAnswers(ombrel::AdapterLayer& layer, Line& line) {
    Collect log;
    const ombrel::Link link{layer, log};
    const int pair = ombrel::ExpectPair(link, "Antwort", 1, 0xB3, 0xC4);
    // Two reads of one byte each; a failed one counts -1, and the trace shows as many of
    // the bytes received as the two counts add up to.
    std::vector<std::uint8_t> got;
    int sum = 0;
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& s = line.served.at(i);
        got.insert(got.end(), s.begin(), s.end());
        sum += line.failed.at(i) ? -1 : static_cast<int>(s.size());
    }
    if ((pair == 0) != (sum == 2 && got == std::vector<std::uint8_t>{0xB3, 0xC4})) Fail();
    got.resize(static_cast<std::size_t>(std::max(sum, 0)));
    if (log.lines.size() != 2 || log.lines[0] != "Antwort" ||
        log.lines[1] != ombrel::HexByteLine(got.data(), static_cast<int>(got.size())))
        Fail();
    std::uint8_t answer = 0x00;
    const int block = ombrel::ExpectByte(link, "Warte auf Blockprogrammierung:", 1, answer);
    const auto& s = line.served.at(2);
    if ((block == 0) != (s.size() == 1 && s[0] == 0x00)) Fail();
    if (s.size() == 1 && answer != s[0]) Fail();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t control = data[0];
    // Bits 0-2: the command. Bits 3-4: reads whole, or in pieces of 1, 7 or 20 bytes.
    // Bits 5-7: none, or the read (1-7) that fails in the library.
    static constexpr unsigned kPieces[] = {1000, 1, 7, 20};
    const unsigned piece = kPieces[(control >> 3) & 3];
    const int failAt = (control >> 5) == 0 ? -1 : (control >> 5) - 1;
    Line line(data + 1, size - 1, piece, failAt);
    NoClock clock;
    ombrel::AdapterLayer layer(line, clock);

    switch (control & 7) {
        case 0:
        case 1:
            CheckReadout(layer, line);
            break;
        case 2:
            CheckIdentity(layer, line, 0xF0);  // handshake
            break;
        case 3:
            CheckIdentity(layer, line, 0x02);  // version command
            break;
        case 4:
            CheckEepromByte(layer, line);
            break;
        case 5:
            CheckBootloaderAnswers(layer, line);
            break;
        default: {
            // Any number of bytes offered as a read-out reply: only exactly 42 make one.
            const auto reply =
                ombrel::ReadoutReply::FromBytes(std::span<const std::uint8_t>(data + 1, size - 1));
            if (reply.has_value() != (size - 1 == ombrel::ReadoutReply::kSize)) Fail();
            if (reply && reply->bytes()[41] != data[42]) Fail();
            break;
        }
    }
    return 0;
}
