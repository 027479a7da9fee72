// The waits of the device operations in real time on the real adapter path (the backend
// and the real libftdi1 over the libusb stand-in's emulated FT232R), measured at the
// adapter library: every call is timed, and a wait is the idle stretch between the end of
// one call and the start of the next. Run twice side by side: through the window, whose
// waits repaint it (the real Qt platform services, offscreen unless a display is set), and
// through the core functions as `ombrel` calls them, with nothing to repaint. Ends with the
// wall time of a full 232-block firmware update both ways. Not a test: it prints figures.
//
//   LD_LIBRARY_PATH=build/usbemu build/bench/real_path_waits [--no-flash]
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/QtPlatformServices.h"
#include "app/TForm1.h"
#include "app/service/MainWindowLink.h"
#include "app/service/TForm2.h"
#include "app/widgets/UpDown.h"
#include "dongle/AdapterLayer.h"
#include "dongle/Connection.h"
#include "dongle/LibFtdiBackend.h"
#include "firmware/UpdateRun.h"
#include "service/EepromService.h"
#include "settings/ReadoutRun.h"
#include "settings/UnitIdentity.h"
#include "sim/usb/UsbEmulator.h"
#include "support/HexRecords.h"
#include "support/MemoryPreferenceStore.h"

namespace {

using namespace ombrel;
using Ms = std::chrono::duration<double, std::milli>;

// Every library call with its start and end, so the idle stretches between calls show.
class TimedLibrary final : public AdapterLibrary {
public:
    TimedLibrary(AdapterLibrary& inner, Clock& clock) : inner_(inner), clock_(clock) {}

    struct Call {
        const char* name;
        Clock::Duration start, end;
    };
    std::vector<Call> calls;

    FtStatus createDeviceInfoList(unsigned& count) override {
        return timed("list", [&] { return inner_.createDeviceInfoList(count); });
    }
    FtStatus getDeviceInfoDetail(unsigned index, FtDeviceInfo& info) override {
        return timed("detail", [&] { return inner_.getDeviceInfoDetail(index, info); });
    }
    FtStatus open(unsigned index, FtHandle& handle) override {
        return timed("open", [&] { return inner_.open(index, handle); });
    }
    FtStatus close(FtHandle handle) override {
        return timed("close", [&] { return inner_.close(handle); });
    }
    FtStatus readEeprom(FtHandle handle, unsigned word, std::uint16_t& value) override {
        return timed("readEE", [&] { return inner_.readEeprom(handle, word, value); });
    }
    FtStatus setBaudRate(FtHandle handle, unsigned baud) override {
        return timed("baud", [&] { return inner_.setBaudRate(handle, baud); });
    }
    FtStatus setDataCharacteristics(FtHandle handle, std::uint8_t w, std::uint8_t s,
                                    std::uint8_t p) override {
        return timed("data", [&] { return inner_.setDataCharacteristics(handle, w, s, p); });
    }
    FtStatus setFlowControl(FtHandle handle, std::uint16_t f, std::uint8_t on,
                            std::uint8_t off) override {
        return timed("flow", [&] { return inner_.setFlowControl(handle, f, on, off); });
    }
    FtStatus setTimeouts(FtHandle handle, unsigned r, unsigned w) override {
        return timed("timeouts", [&] { return inner_.setTimeouts(handle, r, w); });
    }
    FtStatus getStatus(FtHandle handle, unsigned& rx, unsigned& tx, unsigned& ev) override {
        return timed("status", [&] { return inner_.getStatus(handle, rx, tx, ev); });
    }
    FtStatus write(FtHandle handle, const std::uint8_t* d, unsigned n, unsigned& w) override {
        return timed("write", [&] { return inner_.write(handle, d, n, w); });
    }
    FtStatus read(FtHandle handle, std::uint8_t* b, unsigned n, unsigned& got) override {
        return timed("read", [&] { return inner_.read(handle, b, n, got); });
    }
    FtStatus purge(FtHandle handle, unsigned mask) override {
        return timed("purge", [&] { return inner_.purge(handle, mask); });
    }
    FtStatus getBitMode(FtHandle handle, std::uint8_t& pins) override {
        return timed("getBitMode", [&] { return inner_.getBitMode(handle, pins); });
    }
    FtStatus setBitMode(FtHandle handle, std::uint8_t mask, std::uint8_t mode) override {
        return timed("setBitMode", [&] { return inner_.setBitMode(handle, mask, mode); });
    }

private:
    FtStatus timed(const char* name, const std::function<FtStatus()>& call) {
        const Clock::Duration start = clock_.now();
        const FtStatus status = call();
        calls.push_back({name, start, clock_.now()});
        return status;
    }
    AdapterLibrary& inner_;
    Clock& clock_;
};

// The window's desktop with its dialogs answered: the real repaint, the real waits.
class AnsweringPlatform final : public PlatformServices {
public:
    AnsweringPlatform(QtPlatformServices& real, std::string file) : real_(real), file_(file) {}
    void sleepMs(int ms) override { real_.sleepMs(ms); }
    void processEvents() override { real_.processEvents(); }
    void repaintWhileWaiting() override { real_.repaintWhileWaiting(); }
    LocalDate localDate() override { return real_.localDate(); }
    void beep(Beep) override {}
    bool askYesNo(const std::string&) override { return true; }
    std::optional<std::string> openFileName(const FileDialogSpec&) override { return file_; }
    std::optional<std::string> saveFileName(const FileDialogSpec&) override { return {}; }
    void errorBox(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }

private:
    QtPlatformServices& real_;
    std::string file_;
};

// `ombrel`'s desktop: waits, nothing to repaint.
class PlainPlatform final : public PlatformServices {
public:
    explicit PlainPlatform(Clock& clock) : clock_(clock) {}
    void sleepMs(int ms) override { clock_.sleepMs(ms); }
    void processEvents() override {}
    void repaintWhileWaiting() override {}
    LocalDate localDate() override { return {2026, 12, 13}; }
    void beep(Beep) override {}
    bool askYesNo(const std::string&) override { return true; }
    std::optional<std::string> openFileName(const FileDialogSpec&) override { return {}; }
    std::optional<std::string> saveFileName(const FileDialogSpec&) override { return {}; }
    void errorBox(const std::string&) override {}

private:
    Clock& clock_;
};

// Keeps the last line, so a run that failed says so.
class LastLineLog final : public Log {
public:
    void AppendLog(const std::string& line) override { last = line; }
    void ClearLog() override {}
    std::string last;
};

class NoFlashView final : public FlashView {
public:
    void ShowProgress(int, Rgb) override {}
    void SetProgress(int) override {}
    void SetWarningBackground(Rgb) override {}
    void RestoreAdapterColours() override {}
    void HideProgress(Rgb) override {}
};

// The idle stretches of 20 ms or more between calls, in order: the operation's waits.
std::vector<double> Waits(const std::vector<TimedLibrary::Call>& calls, std::size_t from) {
    std::vector<double> waits;
    for (std::size_t i = from + 1; i < calls.size(); ++i) {
        const double gap = Ms(calls[i].start - calls[i - 1].end).count();
        if (gap >= 20.0) waits.push_back(gap);
    }
    return waits;
}

std::string Joined(const std::vector<double>& waits) {
    std::string text;
    char number[32];
    for (double w : waits) {
        std::snprintf(number, sizeof number, "%s%.1f", text.empty() ? "" : " ", w);
        text += number;
    }
    return text;
}

usbemu::Chip& AddUnitChip(usbemu::Emulator& emulator) {
    emulator.removeAllChips();
    usbemu::ChipSetup setup;
    setup.kind = usbemu::ChipKind::FT232R;
    setup.line.eepromWord43 = 0x1234;
    setup.line.eepromWord44 = 0x5678;
    setup.line.initialCbusLevels = 0x04;
    usbemu::Chip& chip = emulator.addChip(setup);
    chip.line().keepRecords(false);
    chip.line().unit()->identity = {0x35, 5001, 0x00};
    return chip;
}

std::string FirmwareFile() {
    std::vector<std::uint8_t> bytes(232 * 64);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    const std::string path =
        (std::filesystem::temp_directory_path() / "ombrel-real-path-waits.hex").string();
    std::ofstream(path, std::ios::binary) << testing::HexFile(bytes);
    return path;
}

struct Step {
    const char* name;
    std::function<void()> run;
};

void Report(const char* side, TimedLibrary& timed, const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        const std::size_t from = timed.calls.size();
        const auto start = std::chrono::steady_clock::now();
        step.run();
        const double wall = Ms(std::chrono::steady_clock::now() - start).count();
        std::printf("%-7s %-11s wall %9.1f ms  waits: %s\n", side, step.name, wall,
                    Joined(Waits(timed.calls, from)).c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const bool flash = !(argc > 1 && std::strcmp(argv[1], "--no-flash") == 0);
    QApplication app(argc, argv);
    usbemu::Emulator& emulator = *ombrel_usbemu();
    const std::string firmware = FirmwareFile();

    SteadyClock clock;
    LibFtdiBackend backend(clock);
    TimedLibrary timed(backend, clock);
    AdapterLayer adapters(timed, clock);

    {  // The window.
        AddUnitChip(emulator);
        QtPlatformServices qt(clock);
        AnsweringPlatform platform(qt, firmware);
        testing::MemoryPreferenceStore preferences;
        TForm2 eeprom;
        TForm1 form(Environment{adapters, clock, platform, preferences, &eeprom});
        eeprom.attach(MainWindowLink(form));
        form.show();
        QApplication::processEvents();
        std::vector<Step> steps = {
            {"connect", [&] { form.bbConnectClick(); }},
            {"read-out", [&] { form.bbReadClick(); }},
            {"version", [&] { form.bbReadVersionClick(); }},
            {"eeprom 0-3",
             [&] {
                 eeprom.udAdrStart->setPosition(0);
                 eeprom.udAdrEnd->setPosition(3);
                 eeprom.bReadClick();
             }},
            {"disconnect", [&] { form.bbDisconnectClick(); }},
        };
        if (flash) {
            // The update starts from a connected unit, whose bootloader it calls.
            steps.push_back({"connect", [&] { form.bbConnectClick(); }});
            steps.push_back({"flash", [&] { form.bbUpdateClick(); }});
        }
        Report("window", timed, steps);
        std::printf("window  last log line: %s\n",
                    form.logLines().isEmpty() ? "" : form.logLines().last().toUtf8().constData());
        form.close();
    }
    {  // The core functions, as `ombrel` calls them.
        AddUnitChip(emulator);
        PlainPlatform platform(clock);
        LastLineLog log;
        FtHandle handle = 0;
        const auto link = [&] { return UnitLink{adapters, platform, log, handle}; };
        const std::vector<AdapterEntry> listed = adapters.ListAdapters(50, nullptr);
        const std::uint32_t portId = listed.empty() ? 0 : listed.front().portId;
        std::vector<Step> steps = {
            {"connect",
             [&] {
                 if (handle == 0) handle = adapters.OpenAdapter(portId, 2400);
                 ConnectUnit(link(), false);
             }},
            {"read-out", [&] { ReadOutSettings(link(), {}); }},
            {"version", [&] { ReadUnitVersion(link()); }},
            {"eeprom 0-3", [&] { ListEepromRange(adapters, platform, log, handle, 0, 3); }},
            {"disconnect", [&] { DisconnectUnit(link()); }},
        };
        NoFlashView view;
        UpdateSteps update;
        update.openAdapter = [&] { return handle; };
        update.chooseFile = [&] { return std::optional<std::string>(firmware); };
        if (flash) steps.push_back(steps.front());
        if (flash)
            steps.push_back({"flash", [&] {
                                 RunUpdate(adapters, platform, log, handle, portId, view, update);
                             }});
        Report("core", timed, steps);
        std::printf("core    last log line: %s\n", log.last.c_str());
        if (handle != 0) adapters.CloseAdapter(handle);
    }
    std::filesystem::remove(firmware);
    emulator.removeAllChips();
    return 0;
}
