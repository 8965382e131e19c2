// A private scratch folder inside the library's temp folder for the
// conversions of one photo, made on first use and removed with everything
// in it at the end of its scope. Each photo of a batch gets its own, so a
// conversion never reads a file left by the previous one.
#pragma once

#include <filesystem>

class TwImportScratch {
public:
    explicit TwImportScratch(std::filesystem::path tempFolder) : m_tempFolder(std::move(tempFolder)) {}
    ~TwImportScratch();
    TwImportScratch(const TwImportScratch&) = delete;
    TwImportScratch& operator=(const TwImportScratch&) = delete;

    // A path for the named file in the scratch folder; empty when the
    // folder cannot be made.
    std::filesystem::path file(const char* name);

private:
    std::filesystem::path m_tempFolder;
    std::filesystem::path m_folder;
};
