#include "firmware/Bootloader.h"

#include <string>

#include "dongle/Text.h"

namespace ombrel {

int BlockCount(const HexRegion& program) {
    return static_cast<int>(program.highest / kBlockSize) + 1;
}

BlockFrame MakeBlockFrame(const HexRegion& program, int block) {
    BlockFrame frame{};
    frame[0] = static_cast<std::uint8_t>(block & 0xFF);
    frame[1] = static_cast<std::uint8_t>((block >> 8) & 0xFF);
    const std::uint64_t first = std::uint64_t{static_cast<unsigned>(block)} * kBlockSize;
    for (int i = 0; i < kBlockSize; ++i) {
        const std::uint64_t address = first + static_cast<unsigned>(i);
        std::uint8_t byte = 0xFF;
        if (address >= program.start && address - program.start < program.buffer.size())
            byte = program.buffer[address - program.start];
        frame[static_cast<std::size_t>(2 + i)] = byte;
    }
    frame[kBlockFrameSize - 1] = Sum8(frame.data(), kBlockFrameSize - 1);
    return frame;
}

namespace {

FlashOutcome Abort(const FlashTools& tools, const std::string& reason) {
    tools.link.log.AppendLog(Format(_("Fehler: %s"), reason.c_str()));
    return FlashOutcome::Aborted;
}

}  // namespace

FlashOutcome FlashImage(const FlashTools& tools, FtHandle handle, const HexRegion& program) {
    Log& log = tools.link.log;
    AdapterLayer& adapters = tools.link.adapters;
    bool firstTry = true;

    SendTraced(tools.link, _("Verbindungsaufbau"), handle, &kBootloaderHello, 1);
    if (ExpectPair(tools.link, _("Antwort"), handle, kBootloaderHello, kBootloaderReady) != 0)
        return Abort(tools, _("Ungültige oder keine Antwort beim Verbindungsaufbau"));

    const int count = BlockCount(program);
    tools.view.ShowProgress(count, kBarRunning);

    const std::string waitLabel = _("Warte auf Blockprogrammierung:");
    std::string label;
    std::uint8_t echo[kBlockFrameSize];
    int block = 0;
    int faultyAnswers = 0;
    while (block < count) {
        tools.view.SetProgress(block);
        tools.platform.processEvents();
        tools.view.SetWarningBackground(block % 2 == 1 ? kOddBlockWarning : kEvenBlockWarning);

        const BlockFrame frame = MakeBlockFrame(program, block);
        label = Format(_("Block %d von %d"), block, count);
        SendTraced(tools.link, label, handle, frame.data(), kBlockFrameSize);
        adapters.ReadBytes(handle, echo, kBlockFrameSize);

        std::uint8_t answer = kBlockAccepted;
        if (ExpectByte(tools.link, waitLabel, handle, answer) == 0) {
            log.AppendLog(_("Block ok"));
            ++block;
            faultyAnswers = 0;
            continue;
        }
        firstTry = false;
        // ExpectByte leaves `answer` at 0x00 when nothing came: that is no 0xFF either.
        if (answer != kBlockFaulty) return Abort(tools, "Unbekannte Blockantwort");
        log.AppendLog(_("Block fehlerhaft!"));
        if (++faultyAnswers >= kMaxFaultyAnswersPerBlock) {
            Abort(tools, Format(_("Block %d auch nach %d Versuchen fehlerhaft"), block,
                                kMaxFaultyAnswersPerBlock));
            log.AppendLog(_("Gerät ist noch im Updatemodus! Verlassen durch Ausschalten!"));
            return FlashOutcome::Aborted;
        }
    }

    // The end marker goes out under the last block's label; only its echo comes back.
    SendTraced(tools.link, label, handle, kEndMarker.data(), static_cast<int>(kEndMarker.size()));
    adapters.ReadBytes(handle, echo, static_cast<int>(kEndMarker.size()));

    log.ClearLog();
    std::string result;
    if (firstTry) {
        result = _("Programmierung erfolgreich!\nBitte neu verbinden!");
        tools.view.RestoreAdapterColours();
        tools.platform.beep(Beep::Exclamation);
    } else {
        result = _("Programmierung fehlgeschlagen!");
        tools.platform.beep(Beep::Hand);
    }
    log.AppendLog(result);
    tools.view.HideProgress(kBarIdle);
    return firstTry ? FlashOutcome::Programmed : FlashOutcome::Failed;
}

}  // namespace ombrel
