/*
 * Turns a HEX file into the update's memory image and sends its program region to the unit. An
 * UpdateImage is built erased, SummariseUpdateImage fills it through hex2bin and judges the
 * program region, and FlashFile then flashes that region on an adapter handle opened for the run
 * alone. ProgramImageBytes rebuilds the same region from the block frames, without any adapter.
 */
#include "firmware/UpdateCommand.h"

#include <algorithm>
#include <fstream>

#include "dongle/Text.h"
#include "dongle/Utf8Path.h"
#include "firmware/Hex2Bin.h"

namespace ombrel {

bool SwitchToUpdateMode(AdapterLayer& adapters, FtHandle handle) {
    // The unit's echo of the frame is skipped first, so the byte read next is its answer.
    SendFrameAndSkipEcho(adapters, handle, CommandFrame(kUpdateModeCommand, kFrameCommand));
    std::uint8_t answer = 0;
    return adapters.ReadBytes(handle, &answer, 1) >= 0;
}

UpdateImage::UpdateImage() {
    // With a mask of all ones every address passes unchanged.
    InitRegion(0x0000, kRegionSplit - 1, 0xFFFFFFFF, 0xFF, regions[kProgram]);
    // With kRegionSplit 0x3A00 and kImageEnd 0x4000, the program region spans 0x0000..0x39FF
    // (0x3A00 bytes) and the upper one 0x3A00..0x3FFF (0x600 bytes).
    InitRegion(kRegionSplit, kImageEnd - 1, 0xFFFFFFFF, 0xFF, regions[kUpper]);
}

UpdateImage::~UpdateImage() {
    for (HexRegion& r : regions) FreeRegion(r);
}

ImageSummary SummariseUpdateImage(const std::string& fileName, UpdateImage& image) {
    ImageSummary summary;
    std::ifstream in(Utf8Path(fileName));
    // A file that will not open leaves the summary at its default, CannotOpen.
    if (!in.is_open()) return summary;
    std::vector<std::string> messages;
    // The drop counts are filled even when reading stops at an error.
    const int result = hex2bin(in, image.regions, &messages, &summary.dropped);
    in.close();
    if (result != 0) {
        summary.read = ImageRead::NotHex;
        // Only the first message is kept; hex2bin stops at its first error.
        if (!messages.empty()) summary.hexError = messages.front();
        return summary;
    }
    // An untouched region keeps its lowest mark at its end and its highest at its start.
    const HexRegion& program = image.program();
    // A region whose buffer could not be had counts as holding no program data, as does one
    // nothing was written to.
    if (!program.HasBuffer() || program.lowest > program.highest) {
        summary.read = ImageRead::NoProgramData;
        return summary;
    }
    summary.read = ImageRead::Ok;
    summary.highestAddress = program.highest;
    summary.blocks = BlockCount(program);
    return summary;
}

ImageRead ReadUpdateImage(const std::string& fileName, UpdateImage& image) {
    return SummariseUpdateImage(fileName, image).read;
}

std::vector<std::uint8_t> ProgramImageBytes(const UpdateImage& image) {
    // Built from the frames the update sends, so it shows what the unit would be given.
    std::vector<std::uint8_t> bytes(kRegionSplit, 0xFF);
    // Capped at the blocks that fit into kRegionSplit bytes, so no copy runs past the end of
    // `bytes`.
    const int blocks =
        std::min(BlockCount(image.program()), static_cast<int>(kRegionSplit / kBlockSize));
    for (int block = 0; block < blocks; ++block) {
        const BlockFrame frame = MakeBlockFrame(image.program(), block);
        // Each frame minus its first two bytes and its last one gives the block's bytes, placed at
        // block * kBlockSize.
        std::copy(frame.begin() + 2, frame.end() - 1, bytes.begin() + block * kBlockSize);
    }
    return bytes;
}

namespace {

// Logs why no image was sent and that the unit still waits; on Ok it logs nothing at all.
void ReportNoImage(Log& log, ImageRead problem, const std::string& fileName) {
    switch (problem) {
        case ImageRead::CannotOpen:
            log.AppendLog(_("Fehler: kann Datei nicht öffnen"));
            break;
        case ImageRead::NotHex:
            log.AppendLog(
                Format(_("Fehler: Datei %s ist kein gueltges Hex-File\n"), fileName.c_str()));
            break;
        case ImageRead::NoProgramData:
            log.AppendLog(Format(_("Fehler: Datei %s enthält keine Daten für den Programmbereich"),
                                 fileName.c_str()));
            break;
        case ImageRead::Ok:
            return;
    }
    // Nothing was sent: the bootloader still waits, as after a cancelled file choice.
    log.AppendLog(_("ABBRUCH des Updatevorganges!"));
    log.AppendLog(_("Gerät ist noch im Updatemodus! Verlassen durch Ausschalten!"));
}

}  // namespace

FlashFileOutcome FlashFile(const FlashTools& tools, std::uint32_t portId,
                           const std::string& fileName) {
    // A fresh image per call, so nothing from an earlier file is left in its regions.
    UpdateImage image;
    if (const ImageRead read = ReadUpdateImage(fileName, image); read != ImageRead::Ok) {
        ReportNoImage(tools.link.log, read, fileName);
        return FlashFileOutcome::NoImage;
    }
    AdapterLayer& adapters = tools.link.adapters;
    const FtHandle handle = adapters.OpenAdapter(portId, kUpdateBaud);
    // Handle 0 means the adapter did not open; the unit stays in update mode without a message.
    if (handle == 0) return FlashFileOutcome::NoAdapter;
    const FlashOutcome outcome = FlashImage(tools, handle, image.program());
    // Closed whatever FlashImage returned, before the outcome is mapped.
    adapters.CloseAdapter(handle);
    switch (outcome) {
        case FlashOutcome::Programmed:
            return FlashFileOutcome::Programmed;
        case FlashOutcome::Failed:
            return FlashFileOutcome::Failed;
        case FlashOutcome::Aborted:
            break;
    }
    // Reached for Aborted and for any value the switch does not name.
    return FlashFileOutcome::Aborted;
}

}  // namespace ombrel
