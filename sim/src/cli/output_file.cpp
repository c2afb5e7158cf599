#include "cli/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "cli/exit_codes.h"

namespace corvale::sim::cli {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void cannot_write(const std::string &path, int error) {
    throw CliError(kExitOutputError,
                   fmt::format("cannot write {}: {}", path, std::strerror(error)));
}

// The permissions a file created with open(0666) would get.
mode_t default_mode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

bool is_standard_stream(const struct stat &file) {
    for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat stream {};
        if (fstat(fd, &stream) == 0 && stream.st_dev == file.st_dev && stream.st_ino == file.st_ino)
            return true;
    }
    return false;
}

}  // namespace

OutputFile::OutputFile(const std::string &path) : path_(path), target_(path) {
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) cannot_write(path, EISDIR);
        if (!S_ISREG(info.st_mode) || is_standard_stream(info)) {
            // A device or FIFO, or this program's own stdout or stderr (/dev/stdout > file):
            // written where it is, as replacing it would cut the stream off from its file.
            write_path_ = path;
            return;
        }
        // Renaming would replace a file its owner made read-only; writing it in place would not.
        if (access(path.c_str(), W_OK) != 0) cannot_write(path, errno);
        std::error_code ec;
        const fs::path resolved = fs::canonical(path, ec);
        if (!ec) target_ = resolved.string();
    }
    const fs::path target(target_);
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string pattern = (dir / ("." + target.filename().string() + ".corvale-XXXXXX")).string();
    const int fd = mkstemp(pattern.data());
    if (fd < 0) cannot_write(path, errno);
    fchmod(fd,
           info.st_mode != 0 && S_ISREG(info.st_mode) ? (info.st_mode & 07777) : default_mode());
    close(fd);
    write_path_ = pattern;
    pending_ = true;
}

OutputFile::~OutputFile() {
    if (pending_) std::remove(write_path_.c_str());
}

void OutputFile::commit() {
    if (!pending_) return;
    if (std::rename(write_path_.c_str(), target_.c_str()) != 0) cannot_write(path_, errno);
    pending_ = false;
}

}  // namespace corvale::sim::cli
