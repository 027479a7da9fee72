// The libusb-1.0 functions that libftdi1 and the adapter backend call, over emulated FTDI
// chips. Objects are never freed while the process runs: a context after libusb_exit, a
// handle after libusb_close and a device after its last reference stay known, so using
// one of them is reported as the broken rule it is instead of being undefined behaviour.
#include <libusb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "EmulatedChip.h"
#include "EnvironmentChips.h"
#include "UsbEmulator.h"

// Stays listed after libusb_exit with alive false, so later use is reported; defaultUsers counts
// libusb_init(nullptr) calls not yet matched by libusb_exit(nullptr).
struct libusb_context {
    bool alive = true;
    bool isDefault = false;
    int defaultUsers = 0;
};

// refs counts list entries, libusb_ref_device calls and open handles; at zero the object is dead
// and deviceFor never hands it out again. generation is the chip's generation when the object was
// made, compared by gone().
struct libusb_device {
    libusb_context* ctx = nullptr;
    ombrel::usbemu::EmulatedChip* chip = nullptr;
    unsigned generation = 0;
    int refs = 0;
};

// claimed holds the interfaces this handle owns; detachedForClaim those whose kernel driver
// claim() removed under autoDetach, so release() can attach it again.
struct libusb_device_handle {
    libusb_device* dev = nullptr;
    bool open = true;
    bool autoDetach = false;
    std::set<int> claimed;
    std::set<int> detachedForClaim;
};

namespace ombrel::usbemu {
namespace {

// One lock over the whole emulator, taken by every libusb function, so a program may call
// them from several threads at once (one context per thread, as libusb allows). A thread
// that waits on its chip's line lets the lock go meanwhile, so chips run side by side.
class EmulatorLock {
public:
    // Depth counts how often this thread holds the recursive mutex, which released() needs in
    // order to let it go completely.
    void lock() {
        mutex_.lock();
        ++Depth();
    }
    void unlock() {
        --Depth();
        mutex_.unlock();
    }
    // Runs `wait` with the lock let go, if this thread holds it, and takes it back after.
    template <class Wait>
    void released(Wait wait) {
        // In libusb_bulk_transfer the depth is 1: a line wait inside it unlocks once, sleeps, and
        // locks once, so other threads' calls run meanwhile. At depth 0 both loops are empty and
        // wait runs as called.
        const int held = Depth();
        for (int i = 0; i < held; ++i) unlock();
        wait();
        for (int i = 0; i < held; ++i) lock();
    }

private:
    static int& Depth() {
        thread_local int depth = 0;
        return depth;
    }
    std::recursive_mutex mutex_;
};

// Time is the process's steady clock; passing time means sleeping, done through released() so the
// emulator lock is free while a chip waits. Zero or negative durations return at once.
class RealClock final : public Clock {
public:
    explicit RealClock(EmulatorLock& lock) : lock_(lock) {}
    Duration now() const override {
        return std::chrono::duration_cast<Duration>(
            std::chrono::steady_clock::now().time_since_epoch());
    }

protected:
    void pass(Duration d) override {
        if (d > Duration::zero()) lock_.released([d] { std::this_thread::sleep_for(d); });
    }

private:
    EmulatorLock& lock_;
};

class EmulatorImpl final : public Emulator {
public:
    EmulatorLock& lock() { return lock_; }

    // libusb_init and libusb_exit must not run in two threads at once (libusb's own rule:
    // they share process-wide state); the window they take is widened a little so a
    // program that races them is caught here rather than by chance on a real machine.
    void enterInitOrExit(const char* fn) {
        // fetch_add returns the count before this thread's increment, so anything above 0 means
        // another thread is inside libusb_init or libusb_exit right now; the emulator lock is
        // taken only to report.
        if (initOrExitRunning_.fetch_add(1) > 0) {
            const std::lock_guard<EmulatorLock> guard(lock_);
            broken(std::string(fn) +
                   ": called while another thread is in libusb_init or "
                   "libusb_exit");
        }
        // The sleep runs without the emulator lock, so a second thread entering during these 200
        // microseconds sees the counter raised.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    void leaveInitOrExit() { initOrExitRunning_.fetch_sub(1); }

    Chip& addChip(const ChipSetup& setup) override {
        const std::lock_guard<EmulatorLock> guard(lock_);
        // Every chip sits on bus 1; addresses count up from 2 in order of adding, so the third
        // chip added gets address 4.
        const auto address = static_cast<std::uint8_t>(2 + chips_.size());
        chips_.push_back(std::make_unique<EmulatedChip>(setup, clock_, 1, address));
        return *chips_.back();
    }
    std::size_t chipCount() const override { return chips_.size(); }
    Chip& chip(std::size_t i) override { return *chips_.at(i); }
    void removeAllChips() override {
        if (openHandles() > 0) broken("removeAllChips: handles are still open");
        // Device objects of other tests may still point at the chips; keep them alive.
        for (auto& c : chips_) {
            // Chips are pulled out and moved to retired_ rather than destroyed, so a device object
            // still pointing at one finds it gone through present() instead of dangling.
            c->pullOut();
            retired_.push_back(std::move(c));
        }
        chips_.clear();
    }
    void onRuleBroken(std::function<void(const std::string&)> handler) override {
        handler_ = std::move(handler);
    }
    const std::vector<std::string>& brokenRules() const override { return brokenRules_; }
    void clearBrokenRules() override { brokenRules_.clear(); }
    int liveContexts() const override {
        return static_cast<int>(std::count_if(contexts_.begin(), contexts_.end(),
                                              [](const auto& c) { return c->alive; }));
    }
    int openHandles() const override {
        return static_cast<int>(
            std::count_if(handles_.begin(), handles_.end(), [](const auto& h) { return h->open; }));
    }

    // Every broken rule is recorded. With a handler set, the call returns and the caller goes on
    // to its own error return; without one, the rule is printed and the process aborts.
    void broken(const std::string& rule) {
        brokenRules_.push_back(rule);
        if (handler_) {
            handler_(rule);
            return;
        }
        std::fprintf(stderr, "libusb stand-in: rule broken: %s\n", rule.c_str());
        std::abort();
    }

    libusb_context* newContext() {
        contexts_.push_back(std::make_unique<libusb_context>());
        return contexts_.back().get();
    }
    libusb_context* defaultContext() {
        // Made on first use and made anew once the previous one was exited, so
        // libusb_init(nullptr) after a full exit starts a fresh context with zero users.
        if (!default_ || !default_->alive) {
            default_ = newContext();
            default_->isDefault = true;
        }
        return default_;
    }
    libusb_context* contextFor(libusb_context* ctx, const char* fn) {
        // A null context means the default one. A dead context is reported but still returned, for
        // a handler that lets the call go on.
        if (!ctx) return defaultContext();
        if (!ctx->alive) broken(std::string(fn) + ": context used after libusb_exit");
        return ctx;
    }
    bool deviceUsable(libusb_device* dev, const char* fn) {
        // Checked in this order, so a null device never has its fields read and a device with no
        // references left is reported before its context.
        if (!dev) {
            broken(std::string(fn) + ": no device");
            return false;
        }
        if (dev->refs <= 0) {
            broken(std::string(fn) + ": device used after its last reference was dropped");
            return false;
        }
        if (!dev->ctx->alive) {
            broken(std::string(fn) + ": device used after its context was exited (libusb_exit)");
            return false;
        }
        return true;
    }
    bool handleUsable(libusb_device_handle* h, const char* fn) {
        if (!h) {
            broken(std::string(fn) + ": no handle");
            return false;
        }
        if (!h->open) {
            broken(std::string(fn) + ": handle used after libusb_close");
            return false;
        }
        return true;
    }
    static bool gone(const libusb_device* dev) {
        // A device goes stale when its chip is pulled out or was plugged in again since the object
        // was made: generation counts plug-ins, so an old object stays gone even while the chip is
        // back.
        return !dev->chip->present() || dev->chip->generation() != dev->generation;
    }

    // The context's device object for a chip, one per context as libusb keeps them.
    libusb_device* deviceFor(libusb_context* ctx, EmulatedChip* chip) {
        // Reuses the context's live object for the chip at its current generation; otherwise makes
        // one with zero references, which the caller raises.
        for (auto& d : devices_) {
            if (d->ctx == ctx && d->chip == chip && d->generation == chip->generation() &&
                d->refs > 0)
                return d.get();
        }
        devices_.push_back(std::make_unique<libusb_device>());
        libusb_device* d = devices_.back().get();
        d->ctx = ctx;
        d->chip = chip;
        d->generation = chip->generation();
        return d;
    }

    // Each present chip's device gains one reference per listing. Example: three chips, one pulled
    // out, give an array of three pointers (two devices and the null end) and a return of 2. The
    // array comes from new[], and libusb_free_device_list removes it with delete[].
    int list(libusb_context* ctx, libusb_device*** out) {
        std::vector<libusb_device*> found;
        for (auto& c : chips_) {
            if (!c->present()) continue;
            libusb_device* d = deviceFor(ctx, c.get());
            ++d->refs;
            found.push_back(d);
        }
        auto* array = new libusb_device*[found.size() + 1];
        std::copy(found.begin(), found.end(), array);
        array[found.size()] = nullptr;
        *out = array;
        return static_cast<int>(found.size());
    }

    void exitContext(libusb_context* ctx) {
        // Only handles of this context count; the context is marked dead after the report even
        // when some are still open.
        const int open =
            static_cast<int>(std::count_if(handles_.begin(), handles_.end(), [ctx](const auto& h) {
                return h->open && h->dev->ctx == ctx;
            }));
        if (open > 0)
            broken("libusb_exit: context exited with " + std::to_string(open) +
                   " handle(s) still open");
        ctx->alive = false;
    }

    libusb_device_handle* newHandle(libusb_device* dev) {
        handles_.push_back(std::make_unique<libusb_device_handle>());
        libusb_device_handle* h = handles_.back().get();
        h->dev = dev;
        // The handle holds a device reference until close(), so the device stays usable while open
        // even after the program unrefs its list.
        ++dev->refs;
        return h;
    }

    int claim(libusb_device_handle* h, int iface) {
        EmulatedChip& chip = *h->dev->chip;
        // Checks run in order: a gone chip, an interface out of range (0 or 1 on FT2232, 0
        // otherwise), a repeat claim by this handle (succeeds with nothing more), another program,
        // another handle, then a kernel driver, which only auto-detach removes.
        if (gone(h->dev)) return LIBUSB_ERROR_NO_DEVICE;
        if (iface < 0 || iface >= chip.interfaceCount()) return LIBUSB_ERROR_NOT_FOUND;
        if (h->claimed.count(iface)) return 0;
        if (chip.heldElsewhere()) return LIBUSB_ERROR_BUSY;
        if (chip.claimant(iface) != nullptr) return LIBUSB_ERROR_BUSY;
        if (chip.kernelDriverAttached(iface)) {
            if (!h->autoDetach) return LIBUSB_ERROR_BUSY;
            chip.setKernelDriver(iface, false);
            h->detachedForClaim.insert(iface);
        }
        chip.setClaimant(iface, h);
        h->claimed.insert(iface);
        return 0;
    }

    int release(libusb_device_handle* h, int iface) {
        // The handle forgets the interface before the gone check, so after a pull-out a later
        // close() has no claim left to clear.
        if (!h->claimed.count(iface)) return LIBUSB_ERROR_NOT_FOUND;
        h->claimed.erase(iface);
        EmulatedChip& chip = *h->dev->chip;
        if (gone(h->dev)) return LIBUSB_ERROR_NO_DEVICE;
        chip.setClaimant(iface, nullptr);
        // With automatic detaching, libusb gives the interface back to its kernel driver.
        if (h->autoDetach && h->detachedForClaim.erase(iface)) chip.setKernelDriver(iface, true);
        return 0;
    }

    void close(libusb_device_handle* h) {
        // Closing drops the claims without handing the interfaces back to a driver.
        if (!gone(h->dev)) {
            for (int iface : h->claimed) h->dev->chip->setClaimant(iface, nullptr);
        }
        h->claimed.clear();
        h->open = false;
        --h->dev->refs;
    }

private:
    EmulatorLock lock_;
    std::atomic<int> initOrExitRunning_{0};
    RealClock clock_{lock_};
    std::vector<std::unique_ptr<EmulatedChip>> chips_;
    // Owns chips taken out by removeAllChips, so chip pointers held by device objects stay valid.
    std::vector<std::unique_ptr<EmulatedChip>> retired_;
    std::vector<std::unique_ptr<libusb_context>> contexts_;
    std::vector<std::unique_ptr<libusb_device>> devices_;
    std::vector<std::unique_ptr<libusb_device_handle>> handles_;
    libusb_context* default_ = nullptr;
    std::function<void(const std::string&)> handler_;
    std::vector<std::string> brokenRules_;
};

EmulatorImpl& Instance() {
    static EmulatorImpl instance;
    // The lambda runs once, on the first call from any thread, as static initialization does;
    // chips from OMBREL_USBEMU_CHIPS are thus added before any libusb function reaches the
    // emulator. getenv gives null when the variable is unset.
    static const bool pluggedIn = [] {
        const std::string problems =
            PlugInChipsFromEnvironment(instance, std::getenv("OMBREL_USBEMU_CHIPS"));
        if (!problems.empty()) std::fprintf(stderr, "libusb stand-in: %s\n", problems.c_str());
        return true;
    }();
    (void)pluggedIn;
    return instance;
}

}  // namespace
}  // namespace ombrel::usbemu

using ombrel::usbemu::Instance;

namespace {

// The time a thread spends in libusb_init or libusb_exit, watched for a second thread.
class InitOrExitWindow {
public:
    InitOrExitWindow(ombrel::usbemu::EmulatorImpl& emu, const char* fn) : emu_(emu) {
        emu_.enterInitOrExit(fn);
    }
    // The destructor lowers the counter on every way out of libusb_init or libusb_exit, early
    // returns included.
    ~InitOrExitWindow() { emu_.leaveInitOrExit(); }
    InitOrExitWindow(const InitOrExitWindow&) = delete;
    InitOrExitWindow& operator=(const InitOrExitWindow&) = delete;

private:
    ombrel::usbemu::EmulatorImpl& emu_;
};

}  // namespace

extern "C" {

// Gives tests a C entry point to the emulator behind these functions, creating it and plugging in
// environment chips on the first call.
ombrel::usbemu::Emulator* ombrel_usbemu() {
    return &Instance();
}

int LIBUSB_CALL libusb_init(libusb_context** ctx) {
    auto& emu = Instance();
    // The window is entered before the emulator lock, so two racing threads can be inside it
    // together and the second is caught; taking the lock first would let them through one after
    // another unseen.
    const InitOrExitWindow window(emu, "libusb_init");
    const std::lock_guard<ombrel::usbemu::EmulatorLock> guard(emu.lock());
    // libusb_init(nullptr) shares one default context and adds a user to it. Example: two such
    // calls and one libusb_exit(nullptr) leave it alive with one user.
    if (!ctx) {
        ++emu.defaultContext()->defaultUsers;
        return 0;
    }
    *ctx = emu.newContext();
    return 0;
}

void LIBUSB_CALL libusb_exit(libusb_context* ctx) {
    auto& emu = Instance();
    const InitOrExitWindow window(emu, "libusb_exit");
    const std::lock_guard<ombrel::usbemu::EmulatorLock> guard(emu.lock());
    if (!ctx) {
        // Without an earlier libusb_init(nullptr), defaultContext makes a context here; its count
        // drops to -1 and it is exited at once.
        libusb_context* d = emu.defaultContext();
        if (--d->defaultUsers <= 0) emu.exitContext(d);
        return;
    }
    // Only explicit contexts can be exited twice; a dead default is replaced by defaultContext
    // instead.
    if (!ctx->alive) {
        emu.broken("libusb_exit: context exited twice");
        return;
    }
    emu.exitContext(ctx);
}

ssize_t LIBUSB_CALL libusb_get_device_list(libusb_context* ctx, libusb_device*** list) {
    const std::lock_guard<ombrel::usbemu::EmulatorLock> guard(Instance().lock());
    auto& emu = Instance();
    return emu.list(emu.contextFor(ctx, "libusb_get_device_list"), list);
}

void LIBUSB_CALL libusb_free_device_list(libusb_device** list, int unrefDevices) {
    const std::lock_guard<ombrel::usbemu::EmulatorLock> guard(Instance().lock());
    if (!list) return;
    if (unrefDevices) {
        // libusb_unref_device takes the lock again inside this one, which the recursive mutex
        // allows.
        for (libusb_device** d = list; *d; ++d) libusb_unref_device(*d);
    }
    delete[] list;
}

libusb_device* LIBUSB_CALL libusb_ref_device(libusb_device* dev) {
    const std::lock_guard<ombrel::usbemu::EmulatorLock> guard(Instance().lock());
    // Returns its argument even when the device is unusable.
    if (Instance().deviceUsable(dev, "libusb_ref_device")) ++dev->refs;
    return dev;
}

void LIBUSB_CALL libusb_unref_device(libusb_device* dev) {
    const std::lock_guard<ombrel::usbemu::EmulatorLock> guard(Instance().lock());
    if (!dev) return;
    // The unref that brings refs to 0 ends the object; a later listing makes a new one for the
    // same chip.
    if (Instance().deviceUsable(dev, "libusb_unref_device")) --dev->refs;
}

int LIBUSB_CALL libusb_get_device_descriptor(libusb_device* dev,
                                             struct libusb_device_descriptor* desc) {
    const std::lock_guard<ombrel::usbemu::EmulatorLock> guard(Instance().lock());
    if (!Instance().deviceUsable(dev, "libusb_get_device_descriptor"))
        return LIBUSB_ERROR_INVALID_PARAM;
    *desc = dev->chip->deviceDescriptor();
    return 0;
}

int LIBUSB_CALL libusb_get_config_descriptor(libusb_device* dev, uint8_t configIndex,
                                             struct libusb_config_descriptor** config) {
    const std::lock_guard<ombrel::usbemu::EmulatorLock> guard(Instance().lock());
    if (!Instance().deviceUsable(dev, "libusb_get_config_descriptor"))
        return LIBUSB_ERROR_INVALID_PARAM;
    // The chip has a single configuration; any index but 0 is not found.
    if (configIndex != 0) return LIBUSB_ERROR_NOT_FOUND;
    *config = dev->chip->newConfigDescriptor();
    return 0;
}

void LIBUSB_CALL libusb_free_config_descriptor(struct libusb_config_descriptor* config) {
    const std::lock_guard<ombrel::usbemu::EmulatorLock> guard(Instance().lock());
    if (config) ombrel::usbemu::EmulatedChip::FreeConfigDescriptor(config);
}

uint8_t LIBUSB_CALL libusb_get_bus_number(libusb_device* dev) {
    const std::lock_guard<ombrel::usbemu::EmulatorLock> guard(Instance().lock());
    if (!Instance().deviceUsable(dev, "libusb_get_bus_number")) return 0;
    return dev->chip->busNumber();
}

uint8_t LIBUSB_CALL libusb_get_device_address(libusb_device* dev) {
    const std::lock_guard<ombrel::usbemu::EmulatorLock> guard(Instance().lock());
    if (!Instance().deviceUsable(dev, "libusb_get_device_address")) return 0;
    return dev->chip->deviceAddress();
}

int LIBUSB_CALL libusb_open(libusb_device* dev, libusb_device_handle** handle) {
    const std::lock_guard<ombrel::usbemu::EmulatorLock> guard(Instance().lock());
    auto& emu = Instance();
    // Rule breaks first, then a gone chip, then refused access, so an unplugged chip reports no
    // device even while access is denied.
    if (!emu.deviceUsable(dev, "libusb_open")) return LIBUSB_ERROR_INVALID_PARAM;
    if (emu.gone(dev)) return LIBUSB_ERROR_NO_DEVICE;
    if (dev->chip->accessDenied()) return LIBUSB_ERROR_ACCESS;
    *handle = emu.newHandle(dev);
    return 0;
}

void LIBUSB_CALL libusb_close(libusb_device_handle* handle) {
    const std::lock_guard<ombrel::usbemu::EmulatorLock> guard(Instance().lock());
    auto& emu = Instance();
    // Closing null is quietly accepted; closing a handle twice is reported.
    if (!handle) return;
    if (!emu.handleUsable(handle, "libusb_close")) return;
    emu.close(handle);
}

int LIBUSB_CALL libusb_get_string_descriptor_ascii(libusb_device_handle* handle, uint8_t descIndex,
                                                   unsigned char* data, int length) {
    const std::lock_guard<ombrel::usbemu::EmulatorLock> guard(Instance().lock());
    auto& emu = Instance();
    if (!emu.handleUsable(handle, "libusb_get_string_descriptor_ascii"))
        return LIBUSB_ERROR_INVALID_PARAM;
    if (emu.gone(handle->dev)) return LIBUSB_ERROR_NO_DEVICE;
    const auto text = handle->dev->chip->stringDescriptor(descIndex);
    // Example: a text of 8 characters into a 5-byte buffer copies 4, ends with a zero and returns
    // 4. An index without text or a non-positive length gives INVALID_PARAM.
    if (!text || length <= 0) return LIBUSB_ERROR_INVALID_PARAM;
    const int n = std::min(static_cast<int>(text->size()), length - 1);
    std::memcpy(data, text->data(), static_cast<std::size_t>(n));
    data[n] = 0;
    return n;
}

int LIBUSB_CALL libusb_get_configuration(libusb_device_handle* handle, int* config) {
    const std::lock_guard<ombrel::usbemu::EmulatorLock> guard(Instance().lock());
    auto& emu = Instance();
    if (!emu.handleUsable(handle, "libusb_get_configuration")) return LIBUSB_ERROR_INVALID_PARAM;
    if (emu.gone(handle->dev)) return LIBUSB_ERROR_NO_DEVICE;
    *config = 1;
    return 0;
}

int LIBUSB_CALL libusb_set_configuration(libusb_device_handle* handle, int config) {
    const std::lock_guard<ombrel::usbemu::EmulatorLock> guard(Instance().lock());
    auto& emu = Instance();
    if (!emu.handleUsable(handle, "libusb_set_configuration")) return LIBUSB_ERROR_INVALID_PARAM;
    if (emu.gone(handle->dev)) return LIBUSB_ERROR_NO_DEVICE;
    // Nothing changes on success: configuration 1 may be set only while no interface is claimed or
    // bound to a kernel driver.
    if (config != 1) return LIBUSB_ERROR_NOT_FOUND;
    const auto& chip = *handle->dev->chip;
    for (int i = 0; i < chip.interfaceCount(); ++i) {
        if (chip.claimed(i) || chip.kernelDriverAttached(i)) return LIBUSB_ERROR_BUSY;
    }
    return 0;
}

int LIBUSB_CALL libusb_claim_interface(libusb_device_handle* handle, int interfaceNumber) {
    const std::lock_guard<ombrel::usbemu::EmulatorLock> guard(Instance().lock());
    auto& emu = Instance();
    if (!emu.handleUsable(handle, "libusb_claim_interface")) return LIBUSB_ERROR_INVALID_PARAM;
    return emu.claim(handle, interfaceNumber);
}

int LIBUSB_CALL libusb_release_interface(libusb_device_handle* handle, int interfaceNumber) {
    const std::lock_guard<ombrel::usbemu::EmulatorLock> guard(Instance().lock());
    auto& emu = Instance();
    if (!emu.handleUsable(handle, "libusb_release_interface")) return LIBUSB_ERROR_INVALID_PARAM;
    return emu.release(handle, interfaceNumber);
}

int LIBUSB_CALL libusb_detach_kernel_driver(libusb_device_handle* handle, int interfaceNumber) {
    const std::lock_guard<ombrel::usbemu::EmulatorLock> guard(Instance().lock());
    auto& emu = Instance();
    if (!emu.handleUsable(handle, "libusb_detach_kernel_driver")) return LIBUSB_ERROR_INVALID_PARAM;
    if (emu.gone(handle->dev)) return LIBUSB_ERROR_NO_DEVICE;
    auto& chip = *handle->dev->chip;
    if (interfaceNumber < 0 || interfaceNumber >= chip.interfaceCount())
        return LIBUSB_ERROR_NOT_FOUND;
    // An interface without a driver gives NOT_FOUND. A driver detached here is never given back by
    // release(), which restores only drivers claim() removed.
    if (!chip.kernelDriverAttached(interfaceNumber)) return LIBUSB_ERROR_NOT_FOUND;
    chip.setKernelDriver(interfaceNumber, false);
    return 0;
}

int LIBUSB_CALL libusb_set_auto_detach_kernel_driver(libusb_device_handle* handle, int enable) {
    const std::lock_guard<ombrel::usbemu::EmulatorLock> guard(Instance().lock());
    auto& emu = Instance();
    if (!emu.handleUsable(handle, "libusb_set_auto_detach_kernel_driver"))
        return LIBUSB_ERROR_INVALID_PARAM;
    // Read only by later claims and releases; an interface already claimed keeps what happened at
    // its claim.
    handle->autoDetach = enable != 0;
    return 0;
}

int LIBUSB_CALL libusb_control_transfer(libusb_device_handle* handle, uint8_t requestType,
                                        uint8_t request, uint16_t value, uint16_t index,
                                        unsigned char* data, uint16_t length,
                                        unsigned int /*timeout*/) {
    const std::lock_guard<ombrel::usbemu::EmulatorLock> guard(Instance().lock());
    auto& emu = Instance();
    if (!emu.handleUsable(handle, "libusb_control_transfer")) return LIBUSB_ERROR_INVALID_PARAM;
    // beginTransfer counts this transfer and may pull the chip out at this very one, as planned by
    // pullOutAtTransfer.
    if (emu.gone(handle->dev) || !handle->dev->chip->beginTransfer()) return LIBUSB_ERROR_NO_DEVICE;
    std::string unsupported;
    const int r =
        handle->dev->chip->control(requestType, request, value, index, data, length, unsupported);
    // With a handler set, the chip's result is still returned after the report.
    if (!unsupported.empty()) emu.broken("libusb_control_transfer: not emulated: " + unsupported);
    return r;
}

// A port reset: the chip starts again and reads its EEPROM; its descriptors stay as they
// were, so libusb keeps the handle (no re-enumeration).
int LIBUSB_CALL libusb_reset_device(libusb_device_handle* handle) {
    const std::lock_guard<ombrel::usbemu::EmulatorLock> guard(Instance().lock());
    auto& emu = Instance();
    if (!emu.handleUsable(handle, "libusb_reset_device")) return LIBUSB_ERROR_INVALID_PARAM;
    if (emu.gone(handle->dev) || !handle->dev->chip->beginTransfer()) return LIBUSB_ERROR_NO_DEVICE;
    handle->dev->chip->reset();
    return 0;
}

int LIBUSB_CALL libusb_bulk_transfer(libusb_device_handle* handle, unsigned char endpoint,
                                     unsigned char* data, int length, int* transferred,
                                     unsigned int /*timeout*/) {
    const std::lock_guard<ombrel::usbemu::EmulatorLock> guard(Instance().lock());
    auto& emu = Instance();
    int moved = 0;
    // Zeroed first, so every early return reports no bytes moved.
    if (transferred) *transferred = 0;
    if (!emu.handleUsable(handle, "libusb_bulk_transfer")) return LIBUSB_ERROR_INVALID_PARAM;
    auto& chip = *handle->dev->chip;
    const int iface = chip.interfaceOfEndpoint(endpoint);
    if (iface < 0) return LIBUSB_ERROR_NOT_FOUND;
    // A transfer on an unclaimed interface is a broken rule, found before beginTransfer, so such a
    // call does not advance a planned pull-out.
    if (!handle->claimed.count(iface)) {
        emu.broken("libusb_bulk_transfer: endpoint " + std::to_string(endpoint) + " of interface " +
                   std::to_string(iface) + ", which was not claimed");
        return LIBUSB_ERROR_NOT_FOUND;
    }
    if (emu.gone(handle->dev) || !chip.beginTransfer()) return LIBUSB_ERROR_NO_DEVICE;
    // The IN bit of the endpoint address picks the direction: set reads from the chip, clear
    // writes to it.
    const int r = (endpoint & LIBUSB_ENDPOINT_IN) ? chip.bulkIn(data, length, moved)
                                                  : chip.bulkOut(data, length, moved);
    if (transferred) *transferred = moved;
    return r;
}

// libftdi's asynchronous transfers; nothing on the program's paths uses them.
struct libusb_transfer* LIBUSB_CALL libusb_alloc_transfer(int) {
    // Each asynchronous call is a broken rule; with a handler set it returns null or
    // NOT_SUPPORTED.
    const std::lock_guard<ombrel::usbemu::EmulatorLock> guard(Instance().lock());
    Instance().broken("libusb_alloc_transfer: asynchronous transfers are not emulated");
    return nullptr;
}

int LIBUSB_CALL libusb_submit_transfer(struct libusb_transfer*) {
    const std::lock_guard<ombrel::usbemu::EmulatorLock> guard(Instance().lock());
    Instance().broken("libusb_submit_transfer: asynchronous transfers are not emulated");
    return LIBUSB_ERROR_NOT_SUPPORTED;
}

int LIBUSB_CALL libusb_cancel_transfer(struct libusb_transfer*) {
    const std::lock_guard<ombrel::usbemu::EmulatorLock> guard(Instance().lock());
    Instance().broken("libusb_cancel_transfer: asynchronous transfers are not emulated");
    return LIBUSB_ERROR_NOT_SUPPORTED;
}

void LIBUSB_CALL libusb_free_transfer(struct libusb_transfer* transfer) {
    const std::lock_guard<ombrel::usbemu::EmulatorLock> guard(Instance().lock());
    // Only a non-null transfer is reported; freeing null does nothing.
    if (transfer)
        Instance().broken("libusb_free_transfer: asynchronous transfers are not emulated");
}

int LIBUSB_CALL libusb_handle_events_timeout(libusb_context*, struct timeval*) {
    // Event handling exists only for asynchronous transfers, so it is reported the same way.
    const std::lock_guard<ombrel::usbemu::EmulatorLock> guard(Instance().lock());
    Instance().broken("libusb_handle_events_timeout: asynchronous transfers are not emulated");
    return LIBUSB_ERROR_NOT_SUPPORTED;
}

int LIBUSB_CALL libusb_handle_events_timeout_completed(libusb_context*, struct timeval*, int*) {
    const std::lock_guard<ombrel::usbemu::EmulatorLock> guard(Instance().lock());
    Instance().broken(
        "libusb_handle_events_timeout_completed: asynchronous transfers are not emulated");
    return LIBUSB_ERROR_NOT_SUPPORTED;
}

}  // extern "C"
