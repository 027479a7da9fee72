#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <QWidget>
#include <memory>
#include <ostream>

#include "app/TForm1.h"
#include "dongle/AdapterLayer.h"
#include "sim/SimAdapterLibrary.h"
#include "sim/VirtualClock.h"
#include "support/FakePlatform.h"
#include "support/MemoryPreferenceStore.h"
#include "support/QtPrinters.h"

namespace ombrel::testing {

// The real main window on simulated adapters, a virtual clock, scripted boxes and
// in-memory preferences. Adapters are added before the window is made (`makeWindow`).
class WindowTest : public ::testing::Test {
protected:
    sim::VirtualClock clock;
    sim::SimAdapterLibrary lib{clock};
    AdapterLayer adapters{lib, clock};
    FakePlatform platform{clock};
    MemoryPreferenceStore preferences;
    QWidget eepromWindow;
    std::unique_ptr<TForm1> form;

    // The window's query timer runs on the virtual clock: a repaint delivers a due tick.
    WindowTest();
    // Timer1 fires now, as the event loop fires it when its time has come; false when it
    // does not run.
    bool fireTimer1() { return platform.fireTimer(timer1_); }

    // Constructs the window (start-up up to FormCreate).
    TForm1& makeWindow();
    // Constructs and shows it (FormShow: caption, port search).
    TForm1& showWindow();
    // Closing the window as the user does.
    void closeWindow();

    template <typename T = QWidget>
    T* control(const char* name) {
        T* w = form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    bool enabled(const char* name) { return control(name)->isEnabled(); }
    bool visible(const char* name) { return !control(name)->isHidden(); }
    // Types text into the log key by key, as a user does.
    void type(const QString& text);
    void pressEnter();
    QStringList log() const { return form->logLines(); }

private:
    std::size_t timer1_;
};

}  // namespace ombrel::testing
