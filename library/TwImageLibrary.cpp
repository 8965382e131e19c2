/*
 * Keeps the photo library: a list of records (m_images) that mirrors library.xml, with full-size
 * copies and thumbnails in folders inside the library folder. The constructor creates or checks
 * those folders, then loadXMLFile reads the list. When there is no list it seeds the library with
 * sample content, and when the list cannot be read it rebuilds it from the full-size folder.
 * Imports run on one worker thread per batch: addImages starts runBatch, which calls addImage for
 * each request, posts notifications, syncs the file system and saves the list. m_lock guards the
 * list, the UID counter and the batch's state and results, and m_saveLock keeps writes of
 * library.xml apart.
 */
#include "TwImageLibrary.h"

#include "TwAtomicFile.h"
#include "TwDataFolder.h"
#include "TwLibraryFile.h"
#include "TwLibraryImageFiles.h"
#include "TwLibraryLog.h"
#include "TwLibraryNames.h"
#include "TwMd5.h"
#include "TwNotificationCenter.h"
#include "TwNotifications.h"
#include "TwPhotoFileTypes.h"
#include "TwResources.h"
#include "TwUtilities.h"
#include "TwVipsRuntime.h"

#include <algorithm>
#include <cctype>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// g_sharedLock guards creating and releasing the single shared library that g_shared owns.
std::mutex g_sharedLock;
std::unique_ptr<TwImageLibrary> g_shared;

// Stored as they are; every other accepted type is stored as a JPEG.
bool isWebType(const fs::path& path) {
    // An unknown type gives false, so it would be treated like a type that is converted to JPEG.
    const std::optional<TwPhotoFileType> type = TwPhotoFileTypeOf(path);
    return type && type->storedAsIs;
}

// "photo.heic" gives "HEIC", and a name with no extension gives an empty string. The cast to
// unsigned char keeps toupper defined for bytes above 127.
std::string upperExtension(const fs::path& path) {
    std::string extension = path.extension().string();
    if (!extension.empty()) extension.erase(0, 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return extension;
}

// What the user reads about a photo the decoder refused; the decoder's own
// words go to the log.
TwImportProblem decodeProblem(const fs::path& file, const TwDecodeProblem& why) {
    // The decoder's full detail is logged before the user's message is built from it.
    TwLogLibraryProblem("cannot decode " + file.string() + ": " + why.detail);
    switch (why.failure) {
    case TwDecodeFailure::Unreadable:
        return {file, "cannot read the file", TwImportProblemKind::Unreadable};
    case TwDecodeFailure::TooLarge: {
        // The decoders name the size after their own prefix ("BMP: 20000 × 20000 pixels").
        const std::size_t size = why.detail.find_first_of("0123456789");
        return {file,
                "the photo is too large (" + (size == std::string::npos ? "" : why.detail.substr(size) + "; ") +
                    "at most " + std::to_string(kTwMaxSourcePixels / 1'000'000) + " megapixels)",
                TwImportProblemKind::TooLarge};
    }
    case TwDecodeFailure::UnsupportedType:
        return {file, "the library cannot read this kind of " + upperExtension(file) + " file",
                TwImportProblemKind::CannotDecodeType};
    // None, Damaged and any unlisted value fall through to the damaged message after the switch.
    case TwDecodeFailure::None:
    case TwDecodeFailure::Damaged:
        break;
    }
    return {file, "the file is damaged or incomplete", TwImportProblemKind::Damaged};
}

// An empty file name also counts as hidden, so rebuildFromFolder skips it.
bool isHidden(const fs::path& path) {
    const std::string name = path.filename().string();
    return name.empty() || name.front() == '.';
}

// "IMG_0001.HEIC" is stored as "IMG_0001.jpg": the base name stays, since it
// is what the site shows for the photo.
wxString convertedName(const wxString& original) {
    // Find searches from the end, so "a.b.tiff" gives "a.b.jpg". The dot > 0 test keeps a
    // leading-dot name whole (".heic" gives ".heic.jpg"), and a name with no dot gets ".jpg"
    // appended.
    const int dot = original.Find('.', true);
    const wxString base = dot > 0 ? original.Left(static_cast<size_t>(dot)) : original;
    return base + ".jpg";
}

// The error_code overload turns a missing or inaccessible path into false instead of throwing.
bool isRegularFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

wxString lastComponent(const fs::path& path) { return wxString::FromUTF8(path.filename().string()); }

void postText(const char* name, const wxString& text, TwDelivery delivery) {
    TwNotification notification;
    notification.name = name;
    notification.text = text;
    TwNotificationCenter::defaultCenter().post(std::move(notification), delivery);
}

}  // namespace

// The first call creates the library from the application's photos folder, the shipped "sample"
// folder and sites.xml in the support folder. Later calls return the same object. A reference
// obtained earlier dangles after releaseSharedInstance.
TwImageLibrary& TwImageLibrary::sharedInstance() {
    std::lock_guard<std::mutex> guard(g_sharedLock);
    if (!g_shared) {
        g_shared = std::make_unique<TwImageLibrary>(TwDataFolder::getApplicatioPhotosDirectoryAsURL(),
                                                    TwResources::path("sample"),
                                                    TwDataFolder::getApplicationSupportDirectoryAsURL() / "sites.xml");
    }
    return *g_shared;
}

// Destroying the library cancels and joins any running batch. The next sharedInstance call builds
// a new library from disk.
void TwImageLibrary::releaseSharedInstance() {
    std::lock_guard<std::mutex> guard(g_sharedLock);
    g_shared.reset();
}

TwImageLibrary::TwImageLibrary(const fs::path& libraryFolder, const fs::path& sampleFolder, const fs::path& sitesFile)
    : m_folders(TwLibraryFolders::inside(libraryFolder)), m_sampleFolder(sampleFolder), m_sitesFile(sitesFile) {
    // Every folder is set up before loading, because loadXMLFile does nothing once any folder has
    // set m_readOnly or m_fatalError.
    setUpFolder(m_folders.library);
    setUpFolder(m_folders.fullSize);
    setUpFolder(m_folders.thumbnails);
    setUpFolder(m_folders.temp);
    loadXMLFile();
}

TwImageLibrary::~TwImageLibrary() {
    // Cancel first, so the worker stops after its current photo, then join, so runBatch never uses
    // a destroyed object.
    cancel();
    waitForWorker();
}

// A missing folder is created with its parents, and failing to create it is fatal. An existing
// path that is not a folder is fatal. A folder without the owner's write bit makes the library
// read-only, and a failed stat sets neither flag.
void TwImageLibrary::setUpFolder(const fs::path& folder) {
    std::error_code ec;
    if (!fs::exists(folder, ec)) {
        fs::create_directories(folder, ec);
        if (ec) {
            m_fatalError = true;
            TwLogLibraryProblem("cannot create the library folder " + folder.string() + ": " + ec.message());
        }
        return;
    }
    struct stat info {};
    // Only the owner write bit is tested, not whether this process may actually write.
    if (::stat(folder.c_str(), &info) != 0) return;
    if (!S_ISDIR(info.st_mode)) {
        m_fatalError = true;
        TwLogLibraryProblem("the library folder " + folder.string() + " is not a folder");
    } else if ((info.st_mode & S_IWUSR) == 0) {
        m_readOnly = true;
        TwLogLibraryProblem("the library folder " + folder.string() + " is read-only");
    }
}

bool TwImageLibrary::isLoading() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_isLoading;
}

// Both paths are the file name inside the full-size and thumbnail folders. The UID is the counter
// after incrementing, so UIDs start at "1" and are unique for this object's lifetime. The counter
// is taken under m_lock because the import thread also makes refs.
TwImageLibraryRef TwImageLibrary::makeRef(const wxString& fileName) {
    TwImageLibraryRef ref;
    ref.fileName = fileName;
    ref.fullSizePath = m_folders.fullSize / TwStringToPath(fileName);
    ref.thumbnailPath = m_folders.thumbnails / TwStringToPath(fileName);
    std::lock_guard<std::mutex> guard(m_lock);
    ref.UID = wxString::Format("%u", ++m_uidCounter);
    return ref;
}

// ---- library.xml ----

void TwImageLibrary::loadXMLFile() {
    // A library that cannot be written keeps its list as it is, which is empty right after
    // construction.
    if (m_readOnly || m_fatalError) return;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_images.clear();
        m_loadProblems.clear();
    }
    // Seeding comes before the read, so a seeded list is read just below like any other.
    if (TwLibraryNeedsSeeding(m_folders)) {
        std::string error;
        if (!TwSeedLibrary(m_folders, m_sampleFolder, m_sitesFile, error))
            loadProblem("cannot seed the library with the sample content: " + error);
    }
    const TwLibraryFileRead read = TwReadLibraryFile(m_folders.xmlFile);
    // A readable file wins even when it reports a problem. Its entries are kept in file order and
    // no rebuild happens.
    if (read.readable) {
        if (!read.problem.empty()) loadProblem(read.problem);
        for (const TwLibraryEntry& entry : read.entries) {
            TwImageLibraryRef ref = makeRef(entry.fileName);
            ref.effect = entry.effect;
            ref.sourceSize = entry.sourceSize;
            ref.sourceMD5 = entry.sourceMD5;
            ref.metadata = entry.metadata;
            std::lock_guard<std::mutex> guard(m_lock);
            m_images.push_back(std::move(ref));
        }
        return;
    }

    // No list, but perhaps photos: the folder is the truth. The next save
    // writes a clean library.xml, so an unreadable one is kept beside it.
    std::string what;
    // The message about the unreadable file is built only when the file exists; for a missing file
    // it stays empty.
    if (read.exists) {
        std::string copyError;
        const fs::path copy = TwKeepUnreadableCopy(m_folders.xmlFile, &copyError);
        what = "library.xml cannot be read (" + read.problem + "); " +
               (copy.empty() ? "no copy of it could be kept (" + copyError + ")"
                             : "the file is kept as " + copy.string());
    }
    // The rebuild appends to m_images, which was cleared above, so found counts only rebuilt
    // records.
    const std::size_t leftOut = rebuildFromFolder();
    const std::size_t found = count();
    // An empty folder with no list is a new library and reports nothing. An unreadable list with
    // nothing to rebuild is still reported.
    if (found == 0 && leftOut == 0) {
        if (read.exists) loadProblem(what + "; starting with an empty library");
        return;
    }
    std::string text = (read.exists ? what + "; the library" : "library.xml is missing; the library") +
                       " was rebuilt from the " + std::to_string(found) + " photos in " +
                       m_folders.fullSize.string();
    if (leftOut > 0) text += " (" + std::to_string(leftOut) + " files there cannot be read and were left out)";
    std::string saveError;
    // The list is saved only when something was found. With no photos found but files left out,
    // the problem is reported and nothing is saved.
    if (found > 0 && !saveXMLFile(&saveError)) text += "; the rebuilt list could not be saved: " + saveError;
    loadProblem(text);
}

// Collects the visible, regular, non-link files of accepted photo types and sorts them oldest
// first, by path when the times are equal, so the order is repeatable. Returns how many of them
// were left out.
std::size_t TwImageLibrary::rebuildFromFolder() {
    struct Found {
        fs::file_time_type modified;
        fs::path path;
    };
    std::vector<Found> photos;
    std::error_code ec;
    // Iteration stops at the first error, keeping the photos found until then.
    for (fs::directory_iterator it(m_folders.fullSize, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code entryError;
        // is_regular_file follows links, so the separate is_symlink test drops links to files. An
        // entry whose status cannot be read counts as not regular and is skipped.
        if (isHidden(it->path()) || !it->is_regular_file(entryError) || it->is_symlink(entryError)) continue;
        if (!TwPhotoFileTypeOf(it->path())) continue;
        // With an error, last_write_time gives file_time_type::min(), which sorts that photo
        // first.
        photos.push_back({it->last_write_time(entryError), it->path()});
    }
    std::sort(photos.begin(), photos.end(), [](const Found& a, const Found& b) {
        return a.modified != b.modified ? a.modified < b.modified : a.path < b.path;
    });
    std::size_t leftOut = 0;
    for (const Found& photo : photos) {
        const wxString name = lastComponent(photo.path);
        // A name that cannot be stored, or whose conversion back to a path gives other bytes, is
        // left out. The record's paths must name the very file that was found.
        if (!TwIsUsableLibraryName(name) || TwStringToPath(name) != photo.path.filename()) {
            ++leftOut;
            continue;
        }
        const fs::path thumbnail = m_folders.thumbnails / photo.path.filename();
        // A missing thumbnail is made from the photo. If that fails the photo is left out of the
        // list, but its file stays in the folder.
        if (!isRegularFile(thumbnail)) {
            TwDecodeProblem why;
            const TwPlatformImage decoded = TwDecodeImageFile(photo.path, &why);
            const TwPlatformImage small = decoded.isNone() ? TwPlatformImage() : TwMakeLibraryThumbnail(decoded, why);
            std::string error;
            if (small.isNone() || !TwWriteLibraryThumbnail(small, thumbnail, error)) {
                // Usually only one of why.detail and error holds text, depending on which step
                // failed.
                TwLogLibraryProblem("cannot make a thumbnail of " + photo.path.string() + ": " + why.detail + error);
                ++leftOut;
                continue;
            }
        }
        TwImageLibraryRef ref = makeRef(name);
        // Metadata comes from the stored copy. sourceSize and sourceMD5 stay unset, so
        // storedCopyOf compares these records by the stored file's own size and digest.
        ref.metadata = TwReadPhotoMetadata(photo.path);
        std::lock_guard<std::mutex> guard(m_lock);
        m_images.push_back(std::move(ref));
    }
    return leftOut;
}

void TwImageLibrary::loadProblem(const std::string& problem) {
    // Logged now and kept for loadProblems.
    TwLogLibraryProblem(problem);
    std::lock_guard<std::mutex> guard(m_lock);
    m_loadProblems.push_back(problem);
}

std::vector<std::string> TwImageLibrary::loadProblems() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_loadProblems;
}

bool TwImageLibrary::saveXMLFile(std::string* error) {
    if (m_readOnly || m_fatalError) {
        if (error) *error = "the library folder cannot be written";
        return false;
    }
    // m_saveLock keeps two whole saves apart. The list is copied under m_lock and written outside
    // it, so readers are not held up by disk writes. Callers must not hold m_lock here.
    std::lock_guard<std::mutex> saving(m_saveLock);
    std::vector<TwLibraryEntry> entries;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        entries.reserve(m_images.size());
        for (const TwImageLibraryRef& ref : m_images)
            entries.push_back({ref.fileName, ref.effect, ref.sourceSize, ref.sourceMD5, ref.metadata});
    }
    // The file is written from the copy, so changes made during the write wait for the next save.
    const TwWriteResult written = TwPlistWriteFile(m_folders.xmlFile, TwLibraryFileContent(entries));
    if (!written) {
        TwLogLibraryProblem("cannot save library.xml: " + written.error);
        if (error) *error = written.error;
        return false;
    }
    return true;
}

// ---- lists ----

std::vector<TwImageLibraryRef> TwImageLibrary::getArrayOfImagesByFileName(const std::vector<wxString>& names) const {
    // Results follow the order of names. A name not in the list is skipped, a repeated name gives
    // repeated results, and for a list name held twice the first record wins.
    std::vector<TwImageLibraryRef> found;
    std::lock_guard<std::mutex> guard(m_lock);
    for (const wxString& name : names) {
        const auto it = std::find_if(m_images.begin(), m_images.end(),
                                     [&name](const TwImageLibraryRef& ref) { return ref.fileName == name; });
        if (it != m_images.end()) found.push_back(*it);
    }
    return found;
}

std::vector<TwImageLibraryRef> TwImageLibrary::getArrayOfAllImages() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_images;
}

std::vector<TwImageLibraryRef> TwImageLibrary::imagesAtIndexes(const std::set<std::size_t>& indexes) const {
    std::vector<TwImageLibraryRef> found;
    std::lock_guard<std::mutex> guard(m_lock);
    // A std::set iterates in ascending order, so results follow list order. Indexes past the end
    // are skipped.
    for (const std::size_t index : indexes) {
        if (index < m_images.size()) found.push_back(m_images[index]);
    }
    return found;
}

std::size_t TwImageLibrary::count() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_images.size();
}

// destination is a position in the list before the move. For five items, indexes {1,3} and
// destination 4: moved=[1,3], below=2, rest=[0,2,4], at=min(4-2,3)=2, giving [0,2,1,3,4]. A
// destination past the end clamps to the end. The new order stays in memory even when saving
// fails.
bool TwImageLibrary::moveItemsAtIndexes(const std::set<std::size_t>& indexes, std::size_t destination,
                                        std::string* error) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        std::vector<TwImageLibraryRef> moved;
        std::vector<TwImageLibraryRef> rest;
        std::size_t below = 0;
        for (std::size_t i = 0; i < m_images.size(); ++i) {
            if (indexes.count(i)) {
                // The moved-from slots are never read; m_images is replaced wholesale below.
                moved.push_back(std::move(m_images[i]));
                if (i < destination) ++below;
            } else {
                rest.push_back(std::move(m_images[i]));
            }
        }
        const std::size_t at = std::min(destination - std::min(destination, below), rest.size());
        rest.insert(rest.begin() + static_cast<long>(at), std::make_move_iterator(moved.begin()),
                    std::make_move_iterator(moved.end()));
        m_images = std::move(rest);
    }
    return saveXMLFile(error);
}

// Removes the files and records for the given indexes, then saves the list.
bool TwImageLibrary::deleteImagesAtIndexes(const std::set<std::size_t>& indexes, std::string* error) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        std::error_code ec;
        // Erasing from the highest index down keeps the lower indexes still to be erased valid.
        // Out-of-range indexes are skipped.
        for (auto it = indexes.rbegin(); it != indexes.rend(); ++it) {
            if (*it >= m_images.size()) continue;
            const TwImageLibraryRef& ref = m_images[*it];
            // Paths are built from checked names, so they stay inside the folders.
            fs::remove(ref.fullSizePath, ec);
            fs::remove(ref.thumbnailPath, ec);
            m_images.erase(m_images.begin() + static_cast<long>(*it));
        }
    }
    return saveXMLFile(error);
}

// ---- import ----

bool TwImageLibrary::addImages(std::vector<TwThumbAndFullPaths> requests, std::size_t storeAtMost) {
    // Returns false without starting when the library cannot be written or a batch is running.
    // Setting m_isLoading under the lock lets only one caller start a batch, and the previous
    // batch's problems and stored results are cleared here.
    if (m_readOnly || m_fatalError) return false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_isLoading) return false;
        m_isLoading = true;
        m_cancel = false;
        m_problems.clear();
        m_stored.clear();
    }
    // runBatch clears m_isLoading before its last lines, so the old thread may still be running.
    // Assigning to a joinable std::thread calls std::terminate, so it is joined first.
    waitForWorker();  // the previous batch's thread has finished its work
    m_worker = std::thread([this, storeAtMost, requests = std::move(requests)]() mutable {
        runBatch(std::move(requests), storeAtMost);
    });
    return true;
}

// Only sets a flag, which runBatch reads after each photo, so the current photo finishes. A cancel
// while no batch runs is dropped, and addImages resets the flag.
void TwImageLibrary::cancel() {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_isLoading) m_cancel = true;
}

void TwImageLibrary::waitForWorker() {
    // Joining from the worker thread itself would throw, so that case is skipped.
    if (m_worker.joinable() && m_worker.get_id() != std::this_thread::get_id()) m_worker.join();
}

// Copies, meant to be read after the finished notification. The next addImages clears them.
std::vector<TwImportProblem> TwImageLibrary::lastBatchProblems() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_problems;
}

std::vector<TwThumbAndFullPaths> TwImageLibrary::lastBatchStored() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_stored;
}

// Runs on the worker thread. Empty requests are skipped silently, and requests past storeAtMost
// are recorded as OverLimit without being read. storeAtMost counts reused copies as well as new
// photos.
void TwImageLibrary::runBatch(std::vector<TwThumbAndFullPaths> requests, std::size_t storeAtMost) {
    postText(TW_BEGAN_ADDING_IMAGES_TO_LIBRARY_NOTIFICATION, kBeganText, TwDelivery::Soon);
    std::size_t stored = 0;
    bool wroteFiles = false;
    for (TwThumbAndFullPaths& request : requests) {
        if (request.fullPath.empty()) continue;
        if (stored >= storeAtMost) {
            std::lock_guard<std::mutex> guard(m_lock);
            m_problems.push_back({request.fullPath, "not added: the photo limit was reached",
                                  TwImportProblemKind::OverLimit});
            continue;
        }
        postText(TW_ADDING_IMAGE_TO_LIBRARY_NOTIFICATION, lastComponent(request.fullPath), TwDelivery::Now);
        TwImportProblem problem;
        const std::size_t before = count();
        const wxString name = addImage(request, problem);
        if (!name.empty()) {
            ++stored;
            // A reused stored copy adds no record, so the count is unchanged and nothing new needs
            // syncing.
            wroteFiles = wroteFiles || count() != before;
            request.savedImageName = name;
            {
                std::lock_guard<std::mutex> guard(m_lock);
                // The caption comes from the record of that name, whether it is new or reused.
                const auto record = std::find_if(m_images.begin(), m_images.end(),
                                                 [&name](const TwImageLibraryRef& ref) { return ref.fileName == name; });
                if (record != m_images.end()) request.fileCaption = wxString::FromUTF8(record->metadata.captionText());
                m_stored.push_back(request);
            }
            TwNotification added;
            added.name = TW_ADDED_IMAGE_TO_LIBRARY_NOTIFICATION;
            added.payload = std::make_shared<const TwThumbAndFullPaths>(request);
            TwNotificationCenter::defaultCenter().post(std::move(added), TwDelivery::Now);
        } else {
            TwLogLibraryProblem("cannot import " + request.fullPath.string() + ": " + problem.message);
            std::lock_guard<std::mutex> guard(m_lock);
            m_problems.push_back(std::move(problem));
        }
        // The cancel flag is checked after each photo that was tried; requests passed over by
        // continue above do not reach this check.
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_cancel) break;
    }
    // The sync comes before the save, so library.xml never names files that are not yet on disk.
    if (wroteFiles) syncLibraryFiles();
    std::string saveError;
    // The list is saved even when nothing was stored or the batch was cancelled.
    if (!saveXMLFile(&saveError)) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_problems.push_back({m_folders.xmlFile, "the library's list could not be saved: " + saveError,
                              TwImportProblemKind::NotStored});
    }
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Cleared before the finished notification, so a listener may start the next batch; that
        // addImages joins this thread first.
        m_isLoading = false;
    }
    postText(TW_FINISHED_ADDING_IMAGES_TO_LIBRARY_NOTIFICATION, wxString(), TwDelivery::Soon);
}

// Photos and thumbnails are written without a sync each; one sync of the
// file system before library.xml names them makes the whole batch durable.
void TwImageLibrary::syncLibraryFiles() const {
    // syncfs flushes the whole file system that holds the library folder. If the folder cannot be
    // opened, the sync is skipped without a message.
    const int fd = ::open(m_folders.library.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    if (::syncfs(fd) != 0) TwLogLibraryProblem("cannot flush the library's new files to disk");
    ::close(fd);
}

// A name is taken when a record holds it or when anything, even a dangling link, sits under that
// name in either folder.
bool TwImageLibrary::nameTaken(const wxString& name) const {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (const TwImageLibraryRef& ref : m_images) {
            if (ref.fileName == name) return true;
        }
    }
    // Files that are not (or no longer) in the list are never replaced; on a
    // file system that ignores case this also catches names that differ
    // only in case.
    std::error_code ec;
    const fs::path file = TwStringToPath(name);
    return fs::exists(fs::symlink_status(m_folders.fullSize / file, ec)) ||
           fs::exists(fs::symlink_status(m_folders.thumbnails / file, ec));
}

// A photo holds the file's content when it was imported from a file of the
// same size and MD5, or (for records of older versions, which kept no
// digest) when its full-size copy is such a file: photos of the web types
// are stored unchanged.
std::optional<wxString> TwImageLibrary::storedCopyOf(std::uint64_t size, const std::string& md5) const {
    // A copy of the list lets the hashing below run without holding m_lock.
    const std::vector<TwImageLibraryRef> photos = getArrayOfAllImages();
    for (const TwImageLibraryRef& photo : photos) {
        std::error_code ec;
        // Records whose photo or thumbnail is missing are never reused.
        if (!fs::is_regular_file(photo.fullSizePath, ec) || !fs::exists(photo.thumbnailPath, ec)) continue;
        // A record with a digest is compared only by the source's size and MD5 and is never
        // re-hashed.
        if (!photo.sourceMD5.empty()) {
            if (photo.sourceSize == size && photo.sourceMD5 == md5) return photo.fileName;
            continue;
        }
        // A failed file_size sets ec, so an unreadable copy is skipped.
        if (fs::file_size(photo.fullSizePath, ec) != size || ec) continue;
        std::string stored;
        if (TwMd5OfFile(photo.fullSizePath, stored) == TwMd5Result::Ok && stored == md5) return photo.fileName;
    }
    return std::nullopt;
}

// Checks in order and returns the first problem: exists, is a regular file, has an accepted type
// by name, has a storable name, opens for reading. It reads no content beyond the open.
std::optional<TwImportProblem> TwImageLibrary::checkFile(const fs::path& file) {
    std::error_code ec;
    if (!fs::exists(file, ec)) return TwImportProblem{file, "the file does not exist", TwImportProblemKind::Unreadable};
    if (!isRegularFile(file)) return TwImportProblem{file, "not a file", TwImportProblemKind::Unreadable};
    if (!TwUtilities::isAllowedFileType(TwPathToString(file)))
        return TwImportProblem{file, "not a photo type the library accepts", TwImportProblemKind::NotPhotoType};
    const wxString name = lastComponent(file);
    if (name.empty() || !TwIsUsableLibraryName(name))
        return TwImportProblem{file, "the file name cannot be stored (not valid UTF-8)", TwImportProblemKind::Unreadable};
    if (!std::ifstream(file, std::ios::binary).is_open())
        return TwImportProblem{file, "cannot read the file", TwImportProblemKind::Unreadable};
    return std::nullopt;
}

// Decodes the whole photo, so this costs as much as a real import. Returns the user's message, or
// none when the file can be imported.
std::optional<std::string> TwImageLibrary::checkImportable(const fs::path& file) {
    if (std::optional<TwImportProblem> refused = checkFile(file)) return refused->message;
    TwDecodeProblem why;
    if (TwDecodeImageFile(file, &why).isNone()) return decodeProblem(file, why).message;
    return std::nullopt;
}

// Steps in order: check, size and MD5, possible reuse, full decode, JPEG encode for non-web types,
// thumbnail, unique name, write photo, write thumbnail, add record. Returns the stored name, or an
// empty name with problem filled.
wxString TwImageLibrary::addImage(const TwThumbAndFullPaths& request, TwImportProblem& problem) {
    const fs::path& fullPath = request.fullPath;
    if (m_readOnly || m_fatalError) {
        problem = {fullPath, "the library folder cannot be written", TwImportProblemKind::NotStored};
        return {};
    }
    if (std::optional<TwImportProblem> refused = checkFile(fullPath)) {
        problem = std::move(*refused);
        return {};
    }
    std::error_code ec;
    // The source's size and MD5 are what the record keeps for later reuse checks.
    const std::uint64_t size = fs::file_size(fullPath, ec);
    std::string md5;
    if (ec || TwMd5OfFile(fullPath, md5) != TwMd5Result::Ok) {
        problem = {fullPath, "cannot read the file", TwImportProblemKind::Unreadable};
        return {};
    }
    if (request.reuseStoredCopy) {
        // A reused copy returns before any decode: no new files and no new record.
        if (std::optional<wxString> stored = storedCopyOf(size, md5)) return *stored;
    }

    // Every pixel is read before anything is stored, so a photo cut off
    // after its header is refused instead of stored with grey rows.
    TwDecodeProblem why;
    const TwPlatformImage photo = TwDecodeImageFile(fullPath, &why);
    if (photo.isNone()) {
        problem = decodeProblem(fullPath, why);
        return {};
    }
    // Web types are stored by copying the source's bytes, and other types by encoding the decoded
    // pixels as JPEG.
    const bool asIs = isWebType(fullPath);
    std::string converted;
    if (!asIs && !TwEncodeLibraryJpeg(photo, fullPath, converted, why)) {
        problem = decodeProblem(fullPath, why);
        return {};
    }
    TwPlatformImage thumbnail = TwMakeLibraryThumbnail(photo, why);
    if (thumbnail.isNone()) {
        problem = decodeProblem(fullPath, why);
        return {};
    }
    // A source's ready-made thumbnail saves nothing now that the photo is
    // read anyway, but it is what the source shows; one that cannot be read
    // is replaced by the photo's own.
    if (!request.thumbPath.empty() && isRegularFile(request.thumbPath) &&
        TwUtilities::isAllowedFileType(TwPathToString(request.thumbPath))) {
        TwDecodeProblem thumbWhy;
        const TwPlatformImage ready = TwDecodeImageFile(request.thumbPath, &thumbWhy);
        const TwPlatformImage readySmall = ready.isNone() ? TwPlatformImage() : TwMakeLibraryThumbnail(ready, thumbWhy);
        if (!readySmall.isNone()) thumbnail = readySmall;
    }

    const wxString original = lastComponent(fullPath);
    // nameTaken is the test TwUniqueLibraryName uses to pick a free candidate.
    const wxString name = TwUniqueLibraryName(asIs ? original : convertedName(original),
                                              [this](const wxString& candidate) { return nameTaken(candidate); });
    const fs::path storedFull = m_folders.fullSize / TwStringToPath(name);
    const fs::path storedThumb = m_folders.thumbnails / TwStringToPath(name);
    std::string error;
    if (asIs) {
        // copy_options::none fails when the target exists, so an existing file is never
        // overwritten.
        fs::copy_file(fullPath, storedFull, fs::copy_options::none, ec);
        if (ec) {
            error = "cannot copy into the library: " + ec.message();
            // On file_exists the file there belongs to another photo and stays. Any other failure
            // may leave a partial copy, which is removed.
            if (ec != std::errc::file_exists) fs::remove(storedFull, ec);
        }
    } else {
        TwWriteNewLibraryFile(storedFull, converted, error);
    }
    if (!error.empty()) {
        problem = {fullPath, error, TwImportProblemKind::NotStored};
        return {};
    }
    // The thumbnail is written after the photo, and failing to write it removes the photo.
    if (!TwWriteLibraryThumbnail(thumbnail, storedThumb, error)) {
        fs::remove(storedFull, ec);  // no photo without its thumbnail
        problem = {fullPath, error, TwImportProblemKind::NotStored};
        return {};
    }
    // The record is added last, so the list only names photos whose photo and thumbnail were both
    // written. Its metadata is read from the source file.
    TwImageLibraryRef ref = makeRef(name);
    ref.sourceSize = size;
    ref.sourceMD5 = md5;
    ref.metadata = TwReadPhotoMetadata(fullPath);
    std::lock_guard<std::mutex> guard(m_lock);
    m_images.push_back(std::move(ref));
    return name;
}
