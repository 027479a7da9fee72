/*
 * Replaces a file on Windows by writing a hidden, randomly suffixed file beside the target,
 * flushing it and moving it over the target with a write-through move. Any failure deletes the
 * temporary and reports the system's message for the error code.
 */
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <system_error>

#include "AtomicFile.h"
#include "Utf8Path.h"

namespace ombrel {
namespace {

bool Fail(std::string* error, const std::string& reason) {
    if (error) *error = reason;
    return false;
}

std::string SystemMessage(DWORD code) {
    return std::system_category().message(static_cast<int>(code));
}

}  // namespace

bool ReplaceFileAtomically(const std::string& path, std::string_view contents, std::string* error) {
    namespace fs = std::filesystem;
    const fs::path target = Utf8Path(path);
    std::random_device random;
    // The suffix is a random number below 2^24.
    const fs::path temporary = target.parent_path() / (L"." + target.filename().wstring() + L"." +
                                                       std::to_wstring(random() & 0xFFFFFF));

    // CREATE_NEW fails instead of overwriting when that name already exists, and share mode 0
    // keeps the file exclusive while it is written.
    const HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return Fail(error, SystemMessage(GetLastError()));
    bool ok = true;
    DWORD code = 0;
    std::string_view rest = contents;
    while (ok && !rest.empty()) {
        DWORD written = 0;
        // Writes are capped at 1 MiB so each size fits a DWORD; 3 MiB of contents take three
        // calls.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(rest.size(), 1 << 20));
        ok = WriteFile(file, rest.data(), chunk, &written, nullptr) && written > 0;
        if (ok) rest.remove_prefix(written);
    }
    ok = ok && FlushFileBuffers(file);
    if (!ok) code = GetLastError();
    CloseHandle(file);
    // MOVEFILE_WRITE_THROUGH makes the call return only once the move is flushed to disk.
    if (ok && !MoveFileExW(temporary.c_str(), target.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ok = false;
        code = GetLastError();
    }
    if (!ok) {
        DeleteFileW(temporary.c_str());
        return Fail(error, SystemMessage(code));
    }
    return true;
}

}  // namespace ombrel
