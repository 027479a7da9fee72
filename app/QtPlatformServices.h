#pragma once

#include <QString>
#include <chrono>

#include "dongle/Clock.h"
#include "dongle/PlatformServices.h"

class QWidget;

namespace ombrel {

// The desktop behind the platform-services seam: Qt message boxes and file dialogs, the
// system beep, waits on the program's clock.
class QtPlatformServices final : public PlatformServices {
public:
    explicit QtPlatformServices(Clock& clock) : clock_(clock) {}
    // The window the boxes and dialogs belong to.
    void setParentWindow(QWidget* parent) { parent_ = parent; }

    void sleepMs(int ms) override;
    void processEvents() override;
    void repaintWhileWaiting() override;
    LocalDate localDate() override;
    void beep(Beep kind) override;
    bool askYesNo(const std::string& text) override;
    std::optional<std::string> openFileName(const FileDialogSpec& spec) override;
    std::optional<std::string> saveFileName(const FileDialogSpec& spec) override;
    void errorBox(const std::string& text) override;

private:
    Clock& clock_;
    QWidget* parent_ = nullptr;
    std::chrono::steady_clock::time_point lastRepaint_{};
};

// "Name (*.ext)|*.ext|…" pairs as Qt's name filters "Name (*.ext);;…".
QString QtNameFilters(const std::string& pairs);

}  // namespace ombrel
