/*
 * Creates the scratch folder only on the first file() call, under a unique mkdtemp name, and
 * empties and removes it on destruction.
 */
#include "TwImportScratch.h"

#include <cstdlib>
#include <string>
#include <system_error>

std::filesystem::path TwImportScratch::file(const char* name) {
    if (m_folder.empty()) {
        std::string pattern = (m_tempFolder / "import-XXXXXX").string();
        // When mkdtemp fails, m_folder stays empty, so this call returns an empty path and the
        // next one tries again.
        if (!::mkdtemp(pattern.data())) return {};
        m_folder = pattern;
    }
    return m_folder / name;
}

TwImportScratch::~TwImportScratch() {
    if (m_folder.empty()) return;
    // Only the files this import wrote are in it; nothing is followed.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder, ec))
        std::filesystem::remove(entry.path(), ec);
    std::filesystem::remove(m_folder, ec);
}
