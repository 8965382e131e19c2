#include "TwImageLibrary.h"

#include "TwDataFolder.h"
#include "TwImageEncoder.h"
#include "TwImportScratch.h"
#include "TwLibraryFile.h"
#include "TwLibraryImageFiles.h"
#include "TwLibraryLog.h"
#include "TwLibraryNames.h"
#include "TwNotificationCenter.h"
#include "TwNotifications.h"
#include "TwResources.h"
#include "TwUtilities.h"


#include <algorithm>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::mutex g_sharedLock;
std::unique_ptr<TwImageLibrary> g_shared;

// Stored as they are; every other accepted type is stored as a JPEG.
bool isWebType(const fs::path& path) {
    const auto type = TwImageFileTypeFromExtension(path.extension().string());
    return type == TwImageFileType::PNG || type == TwImageFileType::GIF || type == TwImageFileType::BMP ||
           type == TwImageFileType::JPEG;
}

// "IMG_0001.HEIC" is stored as "IMG_0001.jpg": the base name stays, since it
// is what the site shows for the photo.
wxString convertedName(const wxString& original) {
    const int dot = original.Find('.', true);
    const wxString base = dot > 0 ? original.Left(static_cast<size_t>(dot)) : original;
    return base + ".jpg";
}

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

TwImageLibrary& TwImageLibrary::sharedInstance() {
    std::lock_guard<std::mutex> guard(g_sharedLock);
    if (!g_shared) {
        g_shared = std::make_unique<TwImageLibrary>(TwDataFolder::getApplicatioPhotosDirectoryAsURL(),
                                                    TwResources::path("sample"),
                                                    TwDataFolder::getApplicationSupportDirectoryAsURL() / "sites.xml");
    }
    return *g_shared;
}

void TwImageLibrary::releaseSharedInstance() {
    std::lock_guard<std::mutex> guard(g_sharedLock);
    g_shared.reset();
}

TwImageLibrary::TwImageLibrary(const fs::path& libraryFolder, const fs::path& sampleFolder, const fs::path& sitesFile)
    : m_folders(TwLibraryFolders::inside(libraryFolder)), m_sampleFolder(sampleFolder), m_sitesFile(sitesFile) {
    setUpFolder(m_folders.library);
    setUpFolder(m_folders.fullSize);
    setUpFolder(m_folders.thumbnails);
    setUpFolder(m_folders.temp);
    loadXMLFile();
}

TwImageLibrary::~TwImageLibrary() {
    cancel();
    waitForWorker();
}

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
    if (m_readOnly || m_fatalError) return;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_images.clear();
        m_loadProblems.clear();
    }
    if (TwLibraryNeedsSeeding(m_folders)) {
        std::string error;
        if (!TwSeedLibrary(m_folders, m_sampleFolder, m_sitesFile, error))
            loadProblem("cannot seed the library with the sample content: " + error);
    }
    const TwLibraryFileRead read = TwReadLibraryFile(m_folders.xmlFile);
    if (read.exists && !read.readable) keepUnreadableCopy(read.problem);
    else if (!read.problem.empty()) loadProblem(read.problem);
    for (const TwLibraryEntry& entry : read.entries) {
        TwImageLibraryRef ref = makeRef(entry.fileName);
        ref.effect = entry.effect;
        std::lock_guard<std::mutex> guard(m_lock);
        m_images.push_back(std::move(ref));
    }
}

// The library starts empty and leaves the photo folders alone; the next save
// writes a clean library.xml, so the unreadable one is kept beside it.
void TwImageLibrary::keepUnreadableCopy(const std::string& problem) {
    std::error_code ec;
    const fs::path copy = m_folders.xmlFile.string() + ".unreadable";
    fs::copy_file(m_folders.xmlFile, copy, fs::copy_options::overwrite_existing, ec);
    loadProblem("library.xml cannot be read (" + problem + "); starting with an empty library" +
                (ec ? std::string() : ", the file is kept as " + copy.string()));
}

void TwImageLibrary::loadProblem(const std::string& problem) {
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
    std::lock_guard<std::mutex> saving(m_saveLock);
    std::vector<TwLibraryEntry> entries;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        entries.reserve(m_images.size());
        for (const TwImageLibraryRef& ref : m_images) entries.push_back({ref.fileName, ref.effect});
    }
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
    for (const std::size_t index : indexes) {
        if (index < m_images.size()) found.push_back(m_images[index]);
    }
    return found;
}

std::size_t TwImageLibrary::count() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_images.size();
}

bool TwImageLibrary::moveItemsAtIndexes(const std::set<std::size_t>& indexes, std::size_t destination,
                                        std::string* error) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        std::vector<TwImageLibraryRef> moved;
        std::vector<TwImageLibraryRef> rest;
        std::size_t below = 0;
        for (std::size_t i = 0; i < m_images.size(); ++i) {
            if (indexes.count(i)) {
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

bool TwImageLibrary::deleteImagesAtIndexes(const std::set<std::size_t>& indexes, std::string* error) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        std::error_code ec;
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

bool TwImageLibrary::addImages(std::vector<TwThumbAndFullPaths> requests) {
    if (m_readOnly || m_fatalError) return false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_isLoading) return false;
        m_isLoading = true;
        m_cancel = false;
        m_problems.clear();
    }
    waitForWorker();  // the previous batch's thread has finished its work
    m_worker = std::thread([this, requests = std::move(requests)]() mutable { runBatch(std::move(requests)); });
    return true;
}

void TwImageLibrary::cancel() {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_isLoading) m_cancel = true;
}

void TwImageLibrary::waitForWorker() {
    if (m_worker.joinable() && m_worker.get_id() != std::this_thread::get_id()) m_worker.join();
}

std::vector<TwImportProblem> TwImageLibrary::lastBatchProblems() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_problems;
}

void TwImageLibrary::runBatch(std::vector<TwThumbAndFullPaths> requests) {
    postText(TW_BEGAN_ADDING_IMAGES_TO_LIBRARY_NOTIFICATION, kBeganText, TwDelivery::Soon);
    bool storedAny = false;
    for (TwThumbAndFullPaths& request : requests) {
        if (!request.fullPath.empty()) {
            postText(TW_ADDING_IMAGE_TO_LIBRARY_NOTIFICATION, lastComponent(request.fullPath), TwDelivery::Now);
            std::string problem;
            const wxString stored = addImage(request.fullPath, request.thumbPath, problem);
            if (!stored.empty()) {
                storedAny = true;
                request.savedImageName = stored;
                TwNotification added;
                added.name = TW_ADDED_IMAGE_TO_LIBRARY_NOTIFICATION;
                added.payload = std::make_shared<const TwThumbAndFullPaths>(request);
                TwNotificationCenter::defaultCenter().post(std::move(added), TwDelivery::Now);
            } else {
                TwLogLibraryProblem("cannot import " + request.fullPath.string() + ": " + problem);
                std::lock_guard<std::mutex> guard(m_lock);
                m_problems.push_back({request.fullPath, problem});
            }
        }
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_cancel) break;
    }
    if (storedAny) syncLibraryFiles();
    std::string saveError;
    if (!saveXMLFile(&saveError)) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_problems.push_back({m_folders.xmlFile, "the library's list could not be saved: " + saveError});
    }
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_isLoading = false;
    }
    postText(TW_FINISHED_ADDING_IMAGES_TO_LIBRARY_NOTIFICATION, wxString(), TwDelivery::Soon);
}

// Photos and thumbnails are written without a sync each; one sync of the
// file system before library.xml names them makes the whole batch durable.
void TwImageLibrary::syncLibraryFiles() const {
    const int fd = ::open(m_folders.library.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    if (::syncfs(fd) != 0) TwLogLibraryProblem("cannot flush the library's new files to disk");
    ::close(fd);
}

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

std::optional<std::string> TwImageLibrary::checkImportable(const fs::path& file) {
    std::error_code ec;
    if (!fs::exists(file, ec)) return "the file does not exist";
    if (!isRegularFile(file)) return "not a file";
    if (!TwUtilities::isAllowedFileType(TwPathToString(file))) return "not a photo type the library accepts";
    const wxString name = lastComponent(file);
    if (name.empty() || !TwIsUsableLibraryName(name)) return "the file name cannot be stored (not valid UTF-8)";
    std::string problem;
    if (!TwCanDecodeImage(file, problem)) return problem;
    return std::nullopt;
}

wxString TwImageLibrary::addImage(const fs::path& fullPath, const fs::path& thumbPath, std::string& problem) {
    if (m_readOnly || m_fatalError) {
        problem = "the library folder cannot be written";
        return {};
    }
    if (const std::optional<std::string> refused = checkImportable(fullPath)) {
        problem = *refused;
        return {};
    }
    std::error_code ec;
    const wxString originalName = lastComponent(fullPath);

    TwImportScratch scratch(m_folders.temp);
    fs::path source = fullPath;
    wxString name = originalName;
    const std::string noScratch = "cannot create a temporary folder in " + m_folders.temp.string();
    if (!isWebType(fullPath)) {
        source = scratch.file("tempfullsize.jpg");
        if (source.empty()) {
            problem = noScratch;
            return {};
        }
        if (!TwConvertToJpeg(fullPath, source, problem)) return {};
        name = convertedName(originalName);
    }
    fs::path thumbSource = source;
    if (!thumbPath.empty()) {
        fs::path thumb = thumbPath;
        if (!isWebType(thumbPath)) {
            thumb = scratch.file("tempthumbnail.jpg");
            if (thumb.empty()) {
                problem = noScratch;
                return {};
            }
            if (!TwConvertToJpeg(thumbPath, thumb, problem)) {
                problem = "the thumbnail: " + problem;
                return {};
            }
        }
        if (isRegularFile(thumb) && TwUtilities::isAllowedFileType(TwPathToString(thumb))) thumbSource = thumb;
    }

    name = TwUniqueLibraryName(name, [this](const wxString& candidate) { return nameTaken(candidate); });
    const fs::path storedFull = m_folders.fullSize / TwStringToPath(name);
    const fs::path storedThumb = m_folders.thumbnails / TwStringToPath(name);
    fs::copy_file(source, storedFull, fs::copy_options::none, ec);
    if (ec) {
        problem = "cannot copy into the library: " + ec.message();
        if (ec != std::errc::file_exists) fs::remove(storedFull, ec);
        return {};
    }
    if (!TwWriteLibraryThumbnail(thumbSource, storedThumb, problem)) {
        fs::remove(storedFull, ec);  // no photo without its thumbnail
        return {};
    }
    TwImageLibraryRef ref = makeRef(name);
    std::lock_guard<std::mutex> guard(m_lock);
    m_images.push_back(std::move(ref));
    return name;
}
