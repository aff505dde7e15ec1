#pragma once

#include <string>
#include <string_view>

namespace lc::trace {

// A directory whose files are written whole or not at all: each goes to a new
// temporary file beside its name, every write checked, synced and closed, then
// renamed over the name. Whatever had that name before (a file, a link) is
// replaced, never written through. Errors name the file and give the system's
// reason; the directory's path is shown escaped and cut short.
class OutputDirectory {
public:
    explicit OutputDirectory(std::string path) : path_(std::move(path)) {}

    // Creates the directory and its parents if need be and checks that a file
    // can be made in it. On failure returns false and sets error.
    bool prepare(std::string& error) const;
    // Replaces the file name in the directory by bytes. On failure returns false,
    // sets error, and leaves no temporary file and the old file as it was.
    bool write(const std::string& name, std::string_view bytes, std::string& error) const;

    const std::string& path() const { return path_; }

private:
    int createTemporary(const std::string& name, std::string& tmpPath) const;
    std::string shown() const;

    std::string path_;
};

} // namespace lc::trace
