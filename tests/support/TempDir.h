#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "dongle/Utf8Path.h"

namespace ombrel::testing {

// A fresh folder for one test, removed (with everything in it) afterwards, also when the
// test made parts of it read-only.
class TempDir {
public:
    TempDir() {
        // A name nobody else has taken, made here and now (what mkdtemp does on POSIX).
        std::random_device random;
        for (int attempt = 0; attempt < 100; ++attempt) {
            root_ = std::filesystem::temp_directory_path() /
                    ("ombrel-test-" + std::to_string(random()));
            std::error_code error;
            if (std::filesystem::create_directory(root_, error)) return;
        }
        ADD_FAILURE() << "no fresh temporary folder";
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::permissions(root_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(root_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder, or a file in it, as the program's file names are: UTF-8 text.
    std::string path(const std::string& name = "") const {
        return Utf8String(name.empty() ? root_ : root_ / Utf8Path(name));
    }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(root_ / Utf8Path(name), std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(root_ / Utf8Path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::filesystem::path root_;
};

}  // namespace ombrel::testing
