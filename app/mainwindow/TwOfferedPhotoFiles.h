// The photo files among what the user offered (chosen, pasted or dropped):
// files of a photo type as they are, and every photo inside an offered
// folder and its subfolders (hidden ones and links to folders left out),
// each folder's photos in name order. A file offered by name that is no
// photo type, and a folder that cannot be read, are refused with the reason.
#pragma once

#include "TwImportReport.h"

#include <filesystem>
#include <vector>

struct TwOfferedPhotoFiles {
    std::vector<std::filesystem::path> photos;  // each once, in the order offered
    std::vector<TwRefusedPhoto> refused;
};

TwOfferedPhotoFiles TwFindOfferedPhotoFiles(const std::vector<std::filesystem::path>& offered);
