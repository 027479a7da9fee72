#pragma once

#include <string>

namespace ombrel {

// A shared library loaded at run time, released again when this object goes. One small file
// per platform implements it (dlopen on POSIX, LoadLibraryW on Windows).
class DynamicLibrary {
public:
    // Loads the library: a bare file name is searched on the system's library path, a path
    // (UTF-8) is taken as it is.
    explicit DynamicLibrary(const std::string& fileOrPath);
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    bool loaded() const { return handle_ != nullptr; }
    // Why loading or the last symbol look-up failed, in the system's words.
    const std::string& error() const { return error_; }
    // The address of an exported symbol, or nullptr.
    void* symbol(const char* name);

    // The platform's file name of a library called `base`: "base.dll" on Windows,
    // "libbase.so" elsewhere.
    static std::string PlatformFileName(const std::string& base);

private:
    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace ombrel
