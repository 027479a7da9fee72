/*
 * Opens the station log on POSIX with O_APPEND and writes each record with one write() call,
 * behind the AppendOnlyFile interface.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/StationLog.h"

namespace ombrel::cli {
namespace {

class PosixAppendFile final : public AppendOnlyFile {
public:
    explicit PosixAppendFile(int fd) : fd_(fd) {}
    ~PosixAppendFile() override { ::close(fd_); }
    PosixAppendFile(const PosixAppendFile&) = delete;
    PosixAppendFile& operator=(const PosixAppendFile&) = delete;

    bool appendLine(const std::string& line) override {
        // One write: with O_APPEND the kernel puts it whole at the file's end.
        ssize_t written;
        // Retried only when a signal interrupts before any byte is written; a short write is not
        // finished with a second write, which could land after another writer's line, but reported
        // as false.
        do {
            written = ::write(fd_, line.data(), line.size());
        } while (written < 0 && errno == EINTR);
        return written == static_cast<ssize_t>(line.size());
    }

private:
    int fd_;
};

}  // namespace

std::unique_ptr<AppendOnlyFile> OpenAppendOnly(const std::string& path, std::string& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    return std::make_unique<PosixAppendFile>(fd);
}

}  // namespace ombrel::cli
