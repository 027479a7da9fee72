#include <dlfcn.h>

#include "DynamicLibrary.h"

namespace ombrel {

DynamicLibrary::DynamicLibrary(const std::string& fileOrPath) {
    // Local binding: the library's symbols are reached through symbol() only and cannot
    // stand in for anything else the process uses.
    handle_ = dlopen(fileOrPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* why = dlerror();
        error_ = why ? why : fileOrPath + ": cannot be loaded";
    }
}

DynamicLibrary::~DynamicLibrary() {
    if (handle_) dlclose(handle_);
}

void* DynamicLibrary::symbol(const char* name) {
    if (!handle_) return nullptr;
    dlerror();
    void* address = dlsym(handle_, name);
    if (!address) {
        const char* why = dlerror();
        error_ = why ? why : std::string(name) + ": not found";
    }
    return address;
}

std::string DynamicLibrary::PlatformFileName(const std::string& base) {
    return "lib" + base + ".so";
}

}  // namespace ombrel
