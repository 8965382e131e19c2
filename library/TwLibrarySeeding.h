// First-run seeding of the image library from the shipped sample content.
// Seeding never deletes or replaces anything: it runs only when library.xml
// is missing and both photo folders are empty, and it never overwrites an
// existing sites store.
#pragma once

#include <filesystem>
#include <string>

struct TwLibraryFolders {
    std::filesystem::path library;    // "Photo Library"
    std::filesystem::path fullSize;
    std::filesystem::path thumbnails;
    std::filesystem::path temp;
    std::filesystem::path xmlFile;    // library.xml

    static TwLibraryFolders inside(const std::filesystem::path& libraryFolder);
};

// True when library.xml is missing and fullSize and thumbnails hold nothing.
bool TwLibraryNeedsSeeding(const TwLibraryFolders& folders);

// Copies sample/fullSize, sample/thumbnails and sample/library.xml into the
// library, and sample/sites.xml to sitesFile unless a file is already there.
// False with the reason when a step failed (the library may then be partly
// seeded; its library.xml is only written when the photos were copied).
bool TwSeedLibrary(const TwLibraryFolders& folders, const std::filesystem::path& sampleFolder,
                   const std::filesystem::path& sitesFile, std::string& error);
