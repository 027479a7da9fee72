#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "ChipEeprom.h"
#include "SimUnit.h"
#include "dongle/AdapterLibrary.h"
#include "dongle/Clock.h"

namespace ombrel::sim {

struct WireByte {
    enum class From { Host, Unit };
    Clock::Duration time;  // when the byte was complete on the line
    From from;
    std::uint8_t byte;
};

struct PinChange {
    Clock::Duration time;
    std::uint8_t mask;    // as passed to the library: directions high, levels low nibble
    std::uint8_t levels;  // CBUS0..3 after the change, in the low nibble
};

// What goes wrong with the unit's next answer.
struct AnswerFault {
    enum class Kind { None, NoAnswer, Short, WrongChecksum, CorruptByte, Delay };
    Kind kind = Kind::None;
    // Short: bytes kept (a negative value: that many bytes fewer than the whole answer);
    // CorruptByte: index; Delay: ms
    int value = 0;
};

struct SimAdapterConfig {
    FtDeviceType type = FtDeviceType::FT232R;
    std::uint16_t usbProduct = 0x6001;
    std::uint16_t eepromWord43 = 0x1234;
    std::uint16_t eepromWord44 = 0x5678;
    bool withUnit = true;
    std::uint8_t initialCbusLevels = 0x04;  // unit powered, operating mode
    // What the chip's pin read gives before CBUS bit-bang has been switched on since it
    // powered up. FTDI describes that read as the instantaneous value of the chip's data
    // bus and leaves open whether the CBUS levels are in it before CBUS bit-bang; unset, the
    // simulated chip returns the CBUS levels, set, this value (its UART lines, which idle
    // high: 0xFF). Once CBUS bit-bang is on, the read returns the CBUS levels either way.
    std::optional<std::uint8_t> pinReadBeforeCbusBitbang = std::nullopt;
    // The chip's own EEPROM: set up for the unit unless a test says otherwise.
    ChipEepromSetup eeprom = {};
};

// One virtual adapter on the line to its unit. Every byte written comes back as an echo;
// every byte on the line, echo or answer, takes 10 bit times at the set baud rate.
class SimAdapter {
public:
    SimAdapter(const SimAdapterConfig& config, Clock& clock);

    const SimAdapterConfig& config() const { return config_; }
    SimUnit* unit() { return unit_.get(); }

    // Pulling the adapter out: it disappears from listings and every call on an open
    // handle fails like a vanished USB device. Plugging it back makes it listable again.
    void unplug() { plugged_ = false; }
    void plug() { plugged_ = true; }
    bool plugged() const { return plugged_; }

    // Pulling the adapter out as it happens on a desk: besides vanishing as with unplug(),
    // the unit behind it loses its power, whatever was on its way in is lost, and a handle
    // that was open stays dead, even once the adapter is back, until the program closes it.
    // Plugging it back in starts the pins at their power-on levels, which power the unit as
    // the configuration says.
    void pullOut();
    void plugIn();
    // The n-th library call from now that touches this adapter (1: the next one) finds it
    // pulled out. A read that waits is touched again at the end of its wait, so this can
    // also strike in the middle of a read.
    void pullOutAtCall(int n) { pullOutAt_ = libraryCalls_ + n; }
    // Library calls that touched this adapter so far (opening it, and every call on its
    // handle; a read twice).
    int libraryCalls() const { return libraryCalls_; }

    // Faults for the unit's next answers, in order, one per answer.
    void queueAnswerFaults(AnswerFault fault, int count = 1);
    // The next write accepts only this many bytes.
    void limitNextWrite(unsigned accepted) { writeLimits_ = {accepted}; }
    // The next writes, one entry each: how many bytes each accepts (nullopt: all).
    void limitWrites(std::deque<std::optional<unsigned>> limits) {
        writeLimits_ = std::move(limits);
    }
    // Every write accepts all its bytes but the last, while set.
    void shortenWrites(bool on) { shortenWrites_ = on; }
    // Every library call fails (as if the driver broke) while set.
    void failLibraryCalls(bool fail) { failCalls_ = fail; }
    // Drops every injection that is still waiting or set: answer faults, write limits and
    // shortening, failing calls, a pull-out still to come.
    void clearFaults();
    // The transmit queue never reports empty (a stuck adapter).
    void stickTransmitQueue(bool stuck) { txStuck_ = stuck; }

    // The transcript, the pin changes and the write sizes are for tests; a program that runs
    // for hours turns them off, or they grow with every byte.
    void keepRecords(bool on) { keepRecords_ = on; }
    const std::vector<WireByte>& transcript() const { return transcript_; }
    // The transcript's bytes of one side, in order: what the host sent (From::Host) or what
    // the unit answered.
    std::vector<std::uint8_t> bytesFrom(WireByte::From from) const;
    const std::vector<PinChange>& pinChanges() const { return pinChanges_; }
    void clearTranscript() {
        transcript_.clear();
        pinChanges_.clear();
    }
    std::uint8_t cbusLevels() const { return levels_; }
    // The pin read as the chip answers it, in CBUS bit-bang or before it (see the
    // configuration).
    std::uint8_t pinRead(bool cbusBitbang) const;
    bool cbusBitbang() const { return cbusBitbang_; }
    unsigned baud() const { return baud_; }
    unsigned readTimeoutMs() const { return readTimeoutMs_; }
    int openCount() const { return openCount_; }
    int closeCount() const { return closeCount_; }
    // How many bytes each write so far asked to send, in order.
    const std::vector<unsigned>& writeSizes() const { return writeSizes_; }
    // How many answers the unit gave so far, counted before any fault touched them.
    int answers() const { return answers_; }

    // Library side, called by SimAdapterLibrary. Every call of usable() is one library
    // call touching the adapter.
    bool usable();
    void opened() { ++openCount_; }
    void closed() {
        ++closeCount_;
        handleLost_ = false;
    }
    FtStatus readEeprom(unsigned wordOffset, std::uint16_t& value) const;
    void writeEeprom(unsigned wordOffset, std::uint16_t value) { eeprom_.write(wordOffset, value); }
    // A USB reset: the chip starts again as after plugging in, with its EEPROM read anew,
    // while the handle the program holds stays usable.
    void resetChip();
    const ChipEeprom& eeprom() const { return eeprom_; }
    void setBaud(unsigned baud) { baud_ = baud; }
    // 8 data bits, no parity, one stop bit: the only frame format the unit reads.
    void setFrameFormat8N1(bool on) { format8N1_ = on; }
    void setReadTimeout(unsigned ms) { readTimeoutMs_ = ms; }
    unsigned write(const std::uint8_t* data, unsigned n);
    unsigned read(std::uint8_t* buffer, unsigned n);
    void purge(unsigned mask);
    unsigned rxQueued() const;
    unsigned txQueued() const;
    // CBUS bit-bang with this mask: directions in the high nibble, levels in the low one.
    void setPins(std::uint8_t mask);
    // Any other bit mode: the CBUS pins are no longer driven by bit-bang.
    void leaveCbusBitbang() { cbusBitbang_ = false; }

private:
    Clock::Duration byteTime() const;
    Clock::Duration putOnLine(Clock::Duration earliest, std::uint8_t byte, WireByte::From from);
    void answer(const UnitAnswer& a, Clock::Duration after);
    // The unit lost its power: what was still on its way over the line, an answer the unit
    // had not finished or an echo queued behind it, never arrives, and the line is free.
    void dropBytesInFlight();
    void powerUpPins();

    SimAdapterConfig config_;
    Clock& clock_;
    std::unique_ptr<SimUnit> unit_;
    bool plugged_ = true;
    bool handleLost_ = false;
    bool failCalls_ = false;
    bool txStuck_ = false;
    bool shortenWrites_ = false;
    int libraryCalls_ = 0;
    std::optional<int> pullOutAt_;
    std::deque<std::optional<unsigned>> writeLimits_;
    std::vector<unsigned> writeSizes_;
    int answers_ = 0;
    std::deque<AnswerFault> faults_;
    unsigned baud_ = 9600;
    bool format8N1_ = true;
    bool keepRecords_ = true;
    unsigned readTimeoutMs_ = 0;
    ChipEeprom eeprom_;
    std::uint8_t levels_;
    bool cbusBitbang_ = false;  // since the chip last powered up
    Clock::Duration lineBusyUntil_{0};
    struct LineByte {
        Clock::Duration time;  // complete at the adapter
        std::uint8_t byte;
        WireByte::From from;
    };
    std::deque<LineByte> rx_;
    std::vector<Clock::Duration> hostBytesDone_;
    std::vector<WireByte> transcript_;
    std::vector<PinChange> pinChanges_;
    int openCount_ = 0;
    int closeCount_ = 0;
};

}  // namespace ombrel::sim
