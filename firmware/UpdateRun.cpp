/*
 * Runs the firmware update from the switch into the bootloader to the reopened caller handle. The
 * steps object supplies the switching handle, the file choice and an optional hook; FlashFile does
 * the reading and flashing. Every result after the switch leaves `handle` reopened.
 */
#include "firmware/UpdateRun.h"

#include "dongle/Text.h"

namespace ombrel {

UpdateResult RunUpdate(AdapterLayer& adapters, PlatformServices& platform, Log& log,
                       FtHandle& handle, std::uint32_t portId, FlashView& view,
                       const UpdateSteps& steps) {
    log.AppendLog(_("-> schalte Gerät in den Updatemodus !"));
    const FtHandle switching = steps.openAdapter();
    if (switching == 0) return UpdateResult::NoAdapter;
    if (!SwitchToUpdateMode(adapters, switching)) {
        log.AppendLog(_("-> AUFRUF Updatemodus FEHLGESCHLAGEN!"));
        platform.beep(Beep::Exclamation);
        return UpdateResult::SwitchFailed;
    }
    adapters.CloseAdapter(switching);
    // Zeroed after the switching handle is closed, whether or not openAdapter returned the
    // caller's own handle.
    handle = 0;
    log.AppendLog("");
    log.AppendLog(_("Gerät ist im Updatemodus!"));

    const std::optional<std::string> file = steps.chooseFile();
    if (!file) {
        log.AppendLog(_("ABBRUCH des Updatevorganges!"));
        log.AppendLog(_("Gerät ist noch im Updatemodus! Verlassen durch Ausschalten!"));
        return UpdateResult::Cancelled;
    }
    log.AppendLog("");
    log.AppendLog(*file);
    log.AppendLog("");
    // The hook is optional; an empty one is skipped.
    if (steps.fileChosen) steps.fileChosen();
    const FlashFileOutcome flashed =
        FlashFile(FlashTools{{adapters, log}, platform, view}, portId, *file);
    // Reopened whatever FlashFile returned, NoAdapter included; a failed open leaves `handle` 0.
    handle = adapters.OpenAdapter(portId, kUpdateBaud);
    switch (flashed) {
        case FlashFileOutcome::Programmed:
            return UpdateResult::Programmed;
        case FlashFileOutcome::NoImage:
            return UpdateResult::NoImage;
        case FlashFileOutcome::NoAdapter:
            return UpdateResult::NoUpdateAdapter;
        case FlashFileOutcome::Failed:
        // Both outcomes end as Failed; the caller cannot tell a refused block from an aborted run.
        case FlashFileOutcome::Aborted:
            break;
    }
    return UpdateResult::Failed;
}

}  // namespace ombrel
