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
        // With FILE_APPEND_DATA alone Windows puts every write whole at the file's end, but
        // Wine does not: two handles can write at the same end and one line is lost. A lock
        // on one byte far beyond any log's end lets one writer of any process in at a time.
        OVERLAPPED turn{};
        turn.Offset = 0xFFFFFFFEu;
        turn.OffsetHigh = 0x7FFFFFFFu;
        if (!LockFileEx(file_, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &turn)) return false;
        DWORD written = 0;
        const bool whole =
            WriteFile(file_, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) &&
            written == line.size();
        UnlockFileEx(file_, 0, 1, 0, &turn);
        return whole;
    }

private:
    HANDLE file_;
};

}  // namespace

std::unique_ptr<AppendOnlyFile> OpenAppendOnly(const std::string& path, std::string& error) {
    const HANDLE file =
        CreateFileW(Utf8Path(path).wstring().c_str(),
                    // Reading only so that the file can be locked.
                    FILE_APPEND_DATA | GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = "error " + std::to_string(GetLastError());
        return nullptr;
    }
    return std::make_unique<WindowsAppendFile>(file);
}

}  // namespace ombrel::cli
