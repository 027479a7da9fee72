// clang-format off
#include <windows.h>
// clang-format on

#include <string>

#include "cli/StationLog.h"
#include "dongle/Utf8Path.h"

namespace ombrel::cli {
namespace {

class WindowsAppendFile final : public AppendOnlyFile {
public:
    explicit WindowsAppendFile(HANDLE file) : file_(file) {}
    ~WindowsAppendFile() override { CloseHandle(file_); }
    WindowsAppendFile(const WindowsAppendFile&) = delete;
    WindowsAppendFile& operator=(const WindowsAppendFile&) = delete;

    bool appendLine(const std::string& line) override {
        // Opened with FILE_APPEND_DATA only: every write lands whole at the file's end.
        DWORD written = 0;
        return WriteFile(file_, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) &&
               written == line.size();
    }

private:
    HANDLE file_;
};

}  // namespace

std::unique_ptr<AppendOnlyFile> OpenAppendOnly(const std::string& path, std::string& error) {
    const HANDLE file = CreateFileW(Utf8Path(path).wstring().c_str(), FILE_APPEND_DATA,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = "error " + std::to_string(GetLastError());
        return nullptr;
    }
    return std::make_unique<WindowsAppendFile>(file);
}

}  // namespace ombrel::cli
