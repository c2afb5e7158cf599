#include "cli/file_roles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "cli/exit_codes.h"

namespace corvale::sim::cli {

namespace {

namespace fs = std::filesystem;

struct Role {
    const char *what;  // "the firmware image", "--vcd"
    const std::string *path;
    bool output;
};

// Who a path is: device and inode when it exists, otherwise its absolute form (two outputs not
// yet created can still be one file). Character devices (/dev/null) may be shared by outputs.
struct Identity {
    std::optional<std::pair<dev_t, ino_t>> inode;
    std::string name;
    bool shareable = false;

    bool same(const Identity &other) const {
        if (inode || other.inode) return inode == other.inode;
        return name == other.name;
    }
};

Identity identify(const std::string &path) {
    Identity id;
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) {
        id.inode = std::make_pair(info.st_dev, info.st_ino);
        id.shareable = S_ISCHR(info.st_mode);
        return id;
    }
    std::error_code ec;
    const fs::path absolute = fs::weakly_canonical(fs::absolute(path, ec), ec);
    id.name = ec ? path : absolute.lexically_normal().string();
    return id;
}

}  // namespace

void check_file_roles(const CliOptions &o) {
    const Role roles[] = {{"the firmware image", &o.elf, false},
                          {"--scenario", &o.scenario, false},
                          {"--png", &o.png, true},
                          {"--vcd", &o.vcd, true},
                          {"--trace", &o.trace, true},
                          {"--uart", &o.uart, true},
                          {"--flash-image", &o.flash_image, true},
                          {"--junit", &o.junit, true}};
    std::vector<std::pair<const Role *, Identity>> seen;
    // stdout gets the console (without --uart) and the summary: an output naming it too would
    // write over them (/dev/stdout with stdout redirected to a file).
    static const std::string kStdoutName = "/dev/stdout";
    static const Role kStdout{"stdout", &kStdoutName, true};
    struct stat out {};
    if (fstat(STDOUT_FILENO, &out) == 0) {
        seen.emplace_back(
            &kStdout, Identity{std::make_pair(out.st_dev, out.st_ino), "", S_ISCHR(out.st_mode)});
    }
    for (const Role &role : roles) {
        if (role.path->empty()) continue;
        const Identity id = identify(*role.path);
        for (const auto &[earlier, earlier_id] : seen) {
            if (!role.output && !earlier->output) continue;  // reading one file twice is fine
            if (id.shareable && earlier_id.shareable) continue;
            if (!id.same(earlier_id)) continue;
            if (earlier == &kStdout) {
                const bool uart = role.path == &o.uart;
                throw CliError(
                    kExitOutputError,
                    fmt::format("{} {} is stdout, which gets the console and the "
                                "summary{}",
                                role.what, *role.path,
                                uart ? ": leave out --uart to have the console there" : ""));
            }
            const bool input = !earlier->output;
            throw CliError(kExitOutputError,
                           fmt::format("{} {} is the same file as {} {}: {}", role.what, *role.path,
                                       earlier->what, *earlier->path,
                                       input ? "an output would overwrite an input"
                                             : "two outputs would write into one file"));
        }
        seen.emplace_back(&role, id);
    }
}

}  // namespace corvale::sim::cli
