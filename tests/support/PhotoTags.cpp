/*
 * Runs the exiv2 and exiftool command-line tools through the shell. Writes pass each modify
 * command to exiv2's "mo" action as a quoted -M option. Reads capture exiftool's stdout and stderr
 * together through a pipe.
 */
#include "PhotoTags.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace testing_support {

namespace {

// Single-quotes text for the shell and writes each embedded quote as '\'' (close, escaped quote,
// reopen), so it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

bool writePhotoTags(const std::filesystem::path& file, const std::vector<std::string>& commands) {
    std::string command = "exiv2 -q";
    for (const std::string& modify : commands) command += " -M" + quoted(modify);
    command += " mo " + quoted(file.string());
    // Zero only when the shell ran and exiv2 exited with status 0.
    return std::system(command.c_str()) == 0;
}

bool insertPhotoThumbnail(const std::filesystem::path& file) {
    const std::string command = "exiv2 -q -it " + quoted(file.string());
    return std::system(command.c_str()) == 0;
}

std::string readPhotoTags(const std::filesystem::path& file) {
    const std::string command = "exiftool -a -u -G1 -s " + quoted(file.string()) + " 2>&1";
    const std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), &pclose);
    std::string output;
    // If popen fails, the result is an empty string rather than an error.
    if (!pipe) return output;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe.get())) output += buffer;
    return output;
}

}  // namespace testing_support
