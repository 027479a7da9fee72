#include <windows.h>

#include "DynamicLibrary.h"

namespace ombrel {
namespace {

std::wstring Widened(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    return wide;
}

std::string SystemMessage(DWORD code) {
    char* text = nullptr;
    const DWORD n = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = n && text ? std::string(text, n) : "error " + std::to_string(code);
    if (text) LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
        message.pop_back();
    return message;
}

}  // namespace

DynamicLibrary::DynamicLibrary(const std::string& fileOrPath) {
    handle_ = reinterpret_cast<void*>(LoadLibraryW(Widened(fileOrPath).c_str()));
    if (!handle_) error_ = fileOrPath + ": " + SystemMessage(GetLastError());
}

DynamicLibrary::~DynamicLibrary() {
    if (handle_) FreeLibrary(static_cast<HMODULE>(handle_));
}

void* DynamicLibrary::symbol(const char* name) {
    if (!handle_) return nullptr;
    void* address = reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
    if (!address) error_ = std::string(name) + ": " + SystemMessage(GetLastError());
    return address;
}

std::string DynamicLibrary::PlatformFileName(const std::string& base) {
    return base + ".dll";
}

}  // namespace ombrel
