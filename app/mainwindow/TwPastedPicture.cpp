/*
 * Checks the clipboard picture, then writes its bytes into a fresh uniquely named folder under the
 * temp folder as "Pasted Photo.<extension>", reporting any failure through error.
 */
#include "TwPastedPicture.h"

#include "TwAtomicFile.h"
#include "TwPlatformServices.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace fs = std::filesystem;

std::optional<fs::path> TwSavePastedPicture(const TwClipboardPicture& picture, const fs::path& tempFolder,
                                            std::string& error) {
    const std::string& ext = picture.extension;
    // The extension becomes part of the file name, so it must be 1 to 5 letters or digits; "jpeg"
    // passes, while "tar.gz" or an empty one is treated as no picture.
    if (picture.bytes.empty() || ext.empty() || ext.size() > 5 ||
        !std::all_of(ext.begin(), ext.end(), [](unsigned char c) { return std::isalnum(c); })) {
        error = "the clipboard holds no picture";
        return std::nullopt;
    }
    std::error_code ec;
    // A failure here is not checked itself; mkdtemp then fails and reports it.
    fs::create_directories(tempFolder, ec);
    std::string folder = (tempFolder / "pasted-XXXXXX").string();
    if (!::mkdtemp(folder.data())) {
        error = std::string("cannot make a temporary folder: ") + std::strerror(errno);
        return std::nullopt;
    }
    const fs::path file = fs::path(folder) / (std::string(kTwPastedPictureName) + "." + ext);
    const TwWriteResult written = TwWriteFileAtomically(file, picture.bytes);
    if (!written) {
        error = written.error;
        fs::remove(folder, ec);  // empty: the write leaves no part behind
        return std::nullopt;
    }
    return file;
}
