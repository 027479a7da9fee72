#include "RealBackend.h"

#include <cstdlib>

#include "D2xxBackend.h"
#include "Text.h"

namespace ombrel {
namespace {

constexpr char kBackendVariable[] = "OMBREL_BACKEND";
constexpr char kD2xxLibraryVariable[] = "OMBREL_D2XX_LIBRARY";

// A backend for a library this build does not have: finds nothing, fails every call.
class MissingBackend final : public AdapterLibrary {
public:
    FtStatus createDeviceInfoList(unsigned& count) override {
        count = 0;
        return FtStatus::NotSupported;
    }
    FtStatus getDeviceInfoDetail(unsigned, FtDeviceInfo&) override {
        return FtStatus::NotSupported;
    }
    FtStatus open(unsigned, FtHandle& handle) override {
        handle = 0;
        return FtStatus::NotSupported;
    }
    FtStatus close(FtHandle) override { return FtStatus::NotSupported; }
    FtStatus readEeprom(FtHandle, unsigned, std::uint16_t&) override {
        return FtStatus::NotSupported;
    }
    FtStatus setBaudRate(FtHandle, unsigned) override { return FtStatus::NotSupported; }
    FtStatus setDataCharacteristics(FtHandle, std::uint8_t, std::uint8_t, std::uint8_t) override {
        return FtStatus::NotSupported;
    }
    FtStatus setFlowControl(FtHandle, std::uint16_t, std::uint8_t, std::uint8_t) override {
        return FtStatus::NotSupported;
    }
    FtStatus setTimeouts(FtHandle, unsigned, unsigned) override { return FtStatus::NotSupported; }
    FtStatus getStatus(FtHandle, unsigned&, unsigned&, unsigned&) override {
        return FtStatus::NotSupported;
    }
    FtStatus write(FtHandle, const std::uint8_t*, unsigned, unsigned& written) override {
        written = 0;
        return FtStatus::NotSupported;
    }
    FtStatus read(FtHandle, std::uint8_t*, unsigned, unsigned& got) override {
        got = 0;
        return FtStatus::NotSupported;
    }
    FtStatus purge(FtHandle, unsigned) override { return FtStatus::NotSupported; }
    FtStatus getBitMode(FtHandle, std::uint8_t&) override { return FtStatus::NotSupported; }
    FtStatus setBitMode(FtHandle, std::uint8_t, std::uint8_t) override {
        return FtStatus::NotSupported;
    }
};

}  // namespace

std::optional<BackendKind> ParseBackendKind(const std::string& name) {
    if (name == "libftdi") return BackendKind::LibFtdi;
    if (name == "d2xx") return BackendKind::D2xx;
    return std::nullopt;
}

std::optional<BackendKind> ChooseBackend(const std::string& requested, std::string& error) {
    std::string name = requested;
    if (name.empty()) {
        const char* fromEnvironment = std::getenv(kBackendVariable);
        if (!fromEnvironment || !*fromEnvironment) return PlatformDefaultBackend();
        name = fromEnvironment;
    }
    const std::optional<BackendKind> kind = ParseBackendKind(name);
    if (!kind)
        error =
            Format(_("Unbekanntes Adapter-Backend \"%s\" (möglich: libftdi, d2xx)."), name.c_str());
    return kind;
}

RealBackend MakeRealBackend(BackendKind kind, Clock& clock) {
    RealBackend made;
    if (kind == BackendKind::LibFtdi) {
        made.library = MakeLibFtdiBackend(clock);
        if (!made.library) {
            made.library = std::make_unique<MissingBackend>();
            made.problem =
                N_("Diese Ausgabe des Programms enthält kein libftdi; bitte d2xx wählen.");
        }
        return made;
    }
    const char* path = std::getenv(kD2xxLibraryVariable);
    auto d2xx = std::make_unique<D2xxBackend>(
        path && *path ? std::string(path) : DynamicLibrary::PlatformFileName("ftd2xx"));
    if (!d2xx->available())
        made.problem =
            N_("Der FTDI-D2XX-Treiber ist nicht installiert (erhältlich bei "
               "https://ftdichip.com/drivers/d2xx-drivers/).");
    made.library = std::move(d2xx);
    return made;
}

}  // namespace ombrel
