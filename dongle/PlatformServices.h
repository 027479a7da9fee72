#pragma once

#include <optional>
#include <string>

namespace ombrel {

struct LocalDate {
    int year = 2000;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
};

enum class Beep { Exclamation, Hand };

struct FileDialogSpec {
    std::string filter;            // "Name (*.ext)|*.ext" pairs separated by "|", as translated
    std::string defaultExtension;  // without the dot; "" for none
    std::string title;
};

// Everything a device operation or a handler needs from the desktop, behind one interface:
// the program uses Qt, tests a fake that scripts the answers and records what was shown.
// Nothing else in the program opens a message box or a file dialog.
class PlatformServices {
public:
    virtual ~PlatformServices() = default;
    // Waits; on the program's clock, so tests do not wait in real time.
    virtual void sleepMs(int ms) = 0;
    // Lets the window repaint once (no user input may reach a locked window meanwhile).
    virtual void processEvents() = 0;
    // The same, while the program waits on a unit: called at least every 50 ms of a wait,
    // so the window never looks hung. May skip a call that comes too soon after the last.
    virtual void repaintWhileWaiting() = 0;
    virtual LocalDate localDate() = 0;
    virtual void beep(Beep kind) = 0;
    // Yes/No box captioned "Info" with the exclamation icon, No as the default button.
    virtual bool askYesNo(const std::string& text) = 0;
    virtual std::optional<std::string> openFileName(const FileDialogSpec& spec) = 0;
    virtual std::optional<std::string> saveFileName(const FileDialogSpec& spec) = 0;
    virtual void errorBox(const std::string& text) = 0;
};

}  // namespace ombrel
