// Where an output is written while the run goes: a hidden file beside its final place, moved over
// it (one rename) only when the run has completed, so a run that fails part-way leaves whatever
// was there before untouched, never half a file. A device or FIFO (/dev/null, a pipe) is written
// in place: there is nothing to replace and renaming over it would remove it. A symbolic link is
// followed: the file it points at is replaced, the link stays.
#pragma once

#include <string>

namespace corvale::sim::cli {

class OutputFile {
  public:
    // Creates the hidden file. Throws CliError(kExitOutputError) naming `path`.
    explicit OutputFile(const std::string &path);
    ~OutputFile();  // removes the hidden file unless committed
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    const std::string &path() const { return path_; }  // as the user named it
    const std::string &write_path() const { return write_path_; }
    // Moves the written file into place. Throws CliError(kExitOutputError).
    void commit();

  private:
    std::string path_;
    std::string target_;      // the file to replace: path_, or what its link points at
    std::string write_path_;  // the hidden file, or target_ for a device
    bool pending_ = false;    // a hidden file exists and has not been moved
};

// Writes one whole file through an OutputFile: `write(path)` fills it, then it is moved in place.
template <typename Write>
void write_replacing(const std::string &path, Write &&write) {
    OutputFile file(path);
    write(file.write_path());
    file.commit();
}

}  // namespace corvale::sim::cli
