/*
 * Replaces a file on POSIX by writing a hidden temporary in the target's folder, giving it the
 * target's permissions, syncing it and renaming it over the target. The folder is synced
 * afterwards. FinalName picks which file is replaced when the path is a link. Any failure before
 * the rename removes the temporary and reports strerror's text.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "AtomicFile.h"

namespace ombrel {
namespace {

bool Fail(std::string* error, int code) {
    if (error) *error = std::strerror(code);
    return false;
}

// Loops because write may take fewer bytes than asked. An interrupted call is retried, and a zero
// count is treated as failure so the loop cannot spin forever.
bool WriteAll(int fd, std::string_view contents) {
    while (!contents.empty()) {
        const ssize_t n = ::write(fd, contents.data(), contents.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        contents.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// A link is followed to the file it names, so the link itself survives the rename.
std::string FinalName(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(path, ec)) return path;
    // weakly_canonical resolves the link chain; if that fails the link's own path is used.
    const std::filesystem::path target = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : target.string();
}

// umask can only be read by setting it, so it is set to 0 and put back at once.
mode_t CurrentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

}  // namespace

bool ReplaceFileAtomically(const std::string& path, std::string_view contents, std::string* error) {
    const std::string target = FinalName(path);
    const std::filesystem::path folder = std::filesystem::path(target).parent_path();
    // The temporary sits in the target's own folder, so the rename stays on one file system;
    // /etc/app.conf gives /etc/.app.conf.XXXXXX, whose Xs mkstemp fills in.
    std::string pattern = (folder.empty() ? std::string(".") : folder.string()) + "/." +
                          std::filesystem::path(target).filename().string() + ".XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return Fail(error, errno);

    struct stat existing {};
    // mkstemp creates the file with mode 0600, so the mode is set explicitly: the existing file's
    // permission bits, or 0666 less the umask for a new file (umask 022 gives 0644).
    const mode_t mode = ::stat(target.c_str(), &existing) == 0
                            ? existing.st_mode & 07777
                            : static_cast<mode_t>(0666 & ~CurrentUmask());
    // The fsync makes the contents durable before any name points at them, and errno is saved
    // before close can overwrite it.
    bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, contents) && ::fsync(fd) == 0;
    int code = errno;
    // close can report a deferred write error; it replaces the saved code only when nothing failed
    // earlier.
    if (::close(fd) != 0 && ok) {
        ok = false;
        code = errno;
    }
    if (ok && ::rename(pattern.c_str(), target.c_str()) != 0) {
        ok = false;
        code = errno;
    }
    if (!ok) {
        ::unlink(pattern.c_str());
        return Fail(error, code);
    }
    // The rename itself lasts only once the folder's entry is on the disk.
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace ombrel
