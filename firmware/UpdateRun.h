#pragma once

#include <functional>
#include <optional>
#include <string>

#include "dongle/UnitLink.h"
#include "firmware/Bootloader.h"
#include "firmware/UpdateCommand.h"

namespace ombrel {

enum class UpdateResult {
    Programmed,
    Failed,           // a block was refused too often, or the run aborted
    NoAdapter,        // no adapter handle to switch the unit with
    SwitchFailed,     // the adapter library failed to read the unit's answer to the switch
    Cancelled,        // no file chosen; the unit waits in update mode
    NoImage,          // the file held no program to send; the unit waits in update mode
    NoUpdateAdapter,  // the run's own handle could not be opened
};

struct UpdateSteps {
    // The adapter handle to switch the unit with, opened if need be; 0 when none opens.
    std::function<FtHandle()> openAdapter;
    // The firmware file, asked for once the unit is in update mode; none cancels.
    std::function<std::optional<std::string>()> chooseFile;
    // Runs once the file is chosen, before it is read.
    std::function<void()> fileChosen;
};

// The firmware update: switches the unit into its bootloader, closes the caller's adapter
// handle (`handle` becomes 0), has the file chosen, flashes it on a handle of its own and
// finally opens `handle` again with `portId` at the update baud rate.
UpdateResult RunUpdate(AdapterLayer& adapters, PlatformServices& platform, Log& log,
                       FtHandle& handle, std::uint32_t portId, FlashView& view,
                       const UpdateSteps& steps);

}  // namespace ombrel
