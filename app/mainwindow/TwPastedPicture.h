// A picture pasted as image data (copied in an image editor or a browser)
// becomes a file the library can import: written into a folder of its own
// inside the data folder's temp folder, which goes once its batch ended.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

struct TwClipboardPicture;

inline constexpr const char* kTwPastedPictureName = "Pasted Photo";

// The file written; none (with the reason in error) when it could not be.
std::optional<std::filesystem::path> TwSavePastedPicture(const TwClipboardPicture& picture,
                                                         const std::filesystem::path& tempFolder, std::string& error);
