// The application's own store of imported photos (one per process). Each
// photo is copied unchanged (or, when a browser cannot show its format, as
// a JPEG conversion) into "fullSize", gets a thumbnail of at most 300 pixels
// on its longer side in "thumbnails" under the same unique name, and a
// record in library.xml. Sites refer to library photos by that name.
//
// Imports run on one worker thread per batch. Its notifications (began,
// adding, added, finished) are queued for the main thread in that order;
// "added" ones are never coalesced, so every one reaches its observers.
#pragma once

#include "TwImageLibraryRef.h"
#include "TwLibrarySeeding.h"
#include "TwThumbAndFullPaths.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

// Why a file of a batch was not stored, in groups a window can show.
enum class TwImportProblemKind {
    NotPhotoType,      // not a photo type the library takes
    Damaged,           // of a type it takes, but damaged, cut off or not what its name says
    TooLarge,          // over the decoder's pixel limit
    CannotDecodeType,  // a kind of file this system has no decoder for (a camera LibRaw does not know, ...)
    Unreadable,        // missing, not a file, cannot be read, or a name that cannot be stored
    OverLimit,         // not imported: the batch had stored as many photos as it was allowed
    NotStored,         // the library could not store it (its folder, the disk, library.xml)
};

// A photo of a batch that was not stored, and why.
struct TwImportProblem {
    std::filesystem::path file;
    std::string message;
    TwImportProblemKind kind = TwImportProblemKind::NotStored;
};

class TwImageLibrary {
public:
    static constexpr const char* kBeganText = "Adding images...";

    // The one library over the data folder's "Photo Library", created and
    // loaded (seeded on the first run) on first use.
    static TwImageLibrary& sharedInstance();
    // Ends the one library (a running batch stops after its current photo);
    // the next sharedInstance() opens the data folder afresh.
    static void releaseSharedInstance();

    // A library over libraryFolder; first-run seeding copies sampleFolder and
    // places the sample sites store at sitesFile.
    TwImageLibrary(const std::filesystem::path& libraryFolder, const std::filesystem::path& sampleFolder,
                   const std::filesystem::path& sitesFile);
    ~TwImageLibrary();  // stops a running batch after its current photo
    TwImageLibrary(const TwImageLibrary&) = delete;
    TwImageLibrary& operator=(const TwImageLibrary&) = delete;

    bool isFatalError() const { return m_fatalError; }  // a folder could not be created
    bool isReadOnly() const { return m_readOnly; }      // a folder is not writable by its owner
    bool isLoading() const;
    const TwLibraryFolders& folders() const { return m_folders; }

    static constexpr std::size_t kNoLimit = static_cast<std::size_t>(-1);

    // Starts a batch on a new worker thread and returns at once. False (and
    // nothing done) while a batch runs or when the library is refused. Once
    // storeAtMost photos are stored the rest of the batch is not imported
    // (each reported as OverLimit), so files that cannot be read take no
    // place under a site's limit.
    bool addImages(std::vector<TwThumbAndFullPaths> requests, std::size_t storeAtMost = kNoLimit);
    // Asks a running batch to stop after its current photo.
    void cancel();
    // Waits for the worker of the last batch to end (its notifications may
    // still be on their way to the main thread).
    void waitForWorker();
    // The files the last batch could not store, with the reasons (and
    // library.xml when it could not be saved at the end).
    std::vector<TwImportProblem> lastBatchProblems() const;
    // The requests of the last batch that were stored, in order, each with
    // its savedImageName (the ones the "added" notifications carried).
    std::vector<TwThumbAndFullPaths> lastBatchStored() const;

    // Why a file cannot be imported (missing, not a file, not readable, a
    // type the library does not take, a name it cannot store); none when it
    // can. Looks only at the file system and the name.
    static std::optional<TwImportProblem> checkFile(const std::filesystem::path& file);
    // checkFile's reason, else why the image cannot be opened. Reads only the
    // header of the libvips types (BMP and camera raw files are decoded
    // whole), so a file cut off further on passes here and fails in a batch.
    static std::optional<std::string> checkImportable(const std::filesystem::path& file);

    std::vector<TwImageLibraryRef> getArrayOfImagesByFileName(const std::vector<wxString>& names) const;
    std::vector<TwImageLibraryRef> getArrayOfAllImages() const;
    std::vector<TwImageLibraryRef> imagesAtIndexes(const std::set<std::size_t>& indexes) const;
    std::size_t count() const;

    // Moves the photos at indexes as one block so that it starts where the
    // destination was among the others; then saves (false when the save failed).
    [[nodiscard]] bool moveItemsAtIndexes(const std::set<std::size_t>& indexes, std::size_t destination,
                                          std::string* error = nullptr);
    // Deletes the photos' files from both folders and their records; then
    // saves (false when the save failed).
    [[nodiscard]] bool deleteImagesAtIndexes(const std::set<std::size_t>& indexes, std::string* error = nullptr);

    // Writes library.xml atomically; false when refused or the write failed
    // (the list in memory is unchanged either way).
    [[nodiscard]] bool saveXMLFile(std::string* error = nullptr);
    // Reads library.xml, seeding first on the first run. When library.xml
    // is missing or unreadable while photos are in "fullSize", the library
    // is rebuilt from them (thumbnails made where missing) and saved.
    void loadXMLFile();
    // What the last load found wrong (an unreadable library.xml kept aside,
    // naming the kept copy; a rebuild from the folder; dropped entries; a
    // failed seeding), for the user to read.
    std::vector<std::string> loadProblems() const;

private:
    void setUpFolder(const std::filesystem::path& folder);
    TwImageLibraryRef makeRef(const wxString& fileName);
    void runBatch(std::vector<TwThumbAndFullPaths> requests, std::size_t storeAtMost);
    // Stores one photo (or finds it stored already); its stored name, or
    // empty with the reason in problem.
    wxString addImage(const TwThumbAndFullPaths& request, TwImportProblem& problem);
    std::optional<wxString> storedCopyOf(std::uint64_t size, const std::string& md5) const;
    bool nameTaken(const wxString& name) const;
    void syncLibraryFiles() const;
    // Records for the photos in "fullSize" (oldest first), with thumbnails
    // made where missing; how many were left out because they cannot be read.
    std::size_t rebuildFromFolder();
    void loadProblem(const std::string& problem);

    TwLibraryFolders m_folders;
    std::filesystem::path m_sampleFolder;
    std::filesystem::path m_sitesFile;
    bool m_fatalError = false;  // set while constructing, read-only afterwards
    bool m_readOnly = false;

    mutable std::mutex m_lock;  // guards everything below
    std::vector<TwImageLibraryRef> m_images;
    bool m_isLoading = false;
    bool m_cancel = false;
    std::uint32_t m_uidCounter = 1;
    std::vector<TwImportProblem> m_problems;
    std::vector<TwThumbAndFullPaths> m_stored;
    std::vector<std::string> m_loadProblems;

    std::mutex m_saveLock;      // one library.xml write at a time, newest list last
    std::thread m_worker;       // touched by the main thread only
};
