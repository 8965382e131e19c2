/*
 * Walks a folder tree depth first and turns it into rows of photo-source nodes. One FolderWalk
 * holds the state of a walk: the photo store that every row's list points into, the device and
 * inode pairs already entered, and the folder count checked against the limits. TwWalkPhotoFolders
 * starts the walk at depth 0, handles an unreadable root, and turns the top row into the source's
 * root. TwDescribeUnreadableFolder turns a listing error into the report's reason and detail.
 */
#include "TwPhotoFolderWalk.h"

#include "TwAlbumMap.h"
#include "TwDataFolder.h"
#include "TwPhotoFolder.h"

#include <wx/translation.h>

#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <utility>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxDepth = 16;
constexpr std::size_t kMaxFolders = 5000;

// Folders that other sources read as catalogues.
bool isCatalogueFolder(const fs::path& folder) {
    const std::string name = folder.filename().native();
    return name == "iPhoto Library" || name == "Photo Booth Library" || folder.extension() == ".aplibrary";
}

bool isInside(const fs::path& path, const fs::path& folder) {
    // Compares path components, so /p/a lies inside /p. A folder also counts as inside itself,
    // because mismatch then reaches the end of folder.
    const auto [end, _] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return end == folder.end();
}

class FolderWalk {
public:
    FolderWalk(const fs::path& root, TwPhotoSourceKind kind, const TwCancelCheck& cancelled,
               TwSourceReadReport& report)
        : m_prefix(TwPhotoSourceInfoOf(kind).uidPrefix), m_cancelled(cancelled), m_report(report) {
        std::error_code ec;
        // Linked targets are compared against the canonical root; when the root cannot be
        // resolved, the given path is used.
        m_root = fs::canonical(root, ec);
        if (ec) m_root = root;
        struct stat info{};
        // The root is marked as seen, so a link or mount that leads back to it is not entered
        // again.
        if (::stat(root.c_str(), &info) == 0) m_seen.emplace(info.st_dev, info.st_ino);
    }

    // The folder's row, none when nothing below it holds photos; error is
    // set when the folder cannot be listed.
    std::shared_ptr<TwPhotoLibraryTreeNode> walk(const fs::path& folder, std::size_t depth, std::error_code& error) {
        TwFolderListing listing;
        error = TwListPhotoFolder(folder, listing);
        if (error) return nullptr;
        m_report.watchedFolders.push_back(folder);
        std::vector<std::uint32_t> positions;
        for (const fs::path& file : listing.photos) {
            TwPhotoLibraryRef ref;
            ref.fullSizePath = file.native();
            ref.uidPrefix = m_prefix;
            // Numbers come from the store's size before the push, so they run 0, 1, 2 across the
            // whole walk, and each number is also the photo's position in the store.
            ref.uidNumber = static_cast<std::uint32_t>(m_store->size());
            positions.push_back(ref.uidNumber);
            m_store->push_back(std::move(ref));
            if (m_cancelled()) return nullptr;
        }
        std::vector<std::shared_ptr<const TwPhotoLibraryTreeNode>> children;
        // Real folders first, so a link never takes the place of the folder it leads to.
        for (const auto* list : {&listing.subFolders, &listing.linkedFolders}) {
            const bool linked = list == &listing.linkedFolders;
            for (const fs::path& sub : *list) {
                if (m_cancelled()) return nullptr;
                // enter gets the child's depth. The root is 0, so folders up to 16 levels below it
                // are walked and the 17th level is refused.
                if (!enter(sub, linked, depth + 1)) continue;
                std::error_code ignored;  // an unreadable folder below is simply not an album
                if (auto child = walk(sub, depth + 1, ignored)) children.push_back(std::move(child));
            }
        }
        // The root is kept even when empty, so the caller can still name the source; deeper
        // folders with nothing below them give no row.
        if (m_cancelled() || (positions.empty() && children.empty() && depth > 0)) return nullptr;
        std::stable_sort(children.begin(), children.end(),
                         [](const auto& a, const auto& b) { return TwNameLess(a->name, b->name); });
        auto node = TwPhotoLibraryTreeNode::nodeDataWithName(TwPathToString(folder.filename()));
        node->dataPointer = TwPhotoList(m_store, std::move(positions));
        node->editable = node->acceptsDragDrop = false;
        node->container = node->expandable = !children.empty();
        // A folder that only holds folders makes no site.
        node->canShowSubMenu = !node->dataPointer.empty();
        node->image = TwPhotoSourceInfoOf(TwPhotoSourceKind::Pictures).albumIcon;
        node->children = std::move(children);
        return node;
    }

    // Tells the user when the walk left folders out.
    void reportLimits() const {
        if (!m_stoppedAtLimit) return;
        m_report.reason = _("Some folders left out");
        m_report.detail = "the folder " + m_root.string() + " holds more than " + std::to_string(kMaxFolders) +
                          " folders, or folders more than " + std::to_string(kMaxDepth) +
                          " levels deep; those are not shown";
    }

private:
    bool enter(const fs::path& folder, bool linked, std::size_t depth) {
        // Catalogue folders are skipped without marking the walk as limited.
        if (isCatalogueFolder(folder)) return false;
        if (depth > kMaxDepth || m_entered >= kMaxFolders) {
            m_stoppedAtLimit = true;
            return false;
        }
        if (linked) {
            std::error_code ec;
            const fs::path target = fs::canonical(folder, ec);
            // A link whose target lies inside the root, or contains it, would repeat photos or
            // loop, so only links that lead out of the tree are entered.
            if (ec || isInside(target, m_root) || isInside(m_root, target)) return false;
        }
        struct stat info{};
        if (::stat(folder.c_str(), &info) != 0) return false;
        // stat follows links, so a folder reached both by a real path and by a link, or twice
        // through mounts, has one device and inode pair and is entered only the first time.
        if (!m_seen.emplace(info.st_dev, info.st_ino).second) return false;
        ++m_entered;
        return true;
    }

    const char* m_prefix;
    const TwCancelCheck& m_cancelled;
    TwSourceReadReport& m_report;
    fs::path m_root;
    std::shared_ptr<TwPhotoStore> m_store = std::make_shared<TwPhotoStore>();
    std::set<std::pair<dev_t, ino_t>> m_seen;
    std::size_t m_entered = 0;
    bool m_stoppedAtLimit = false;
};

}  // namespace

void TwDescribeUnreadableFolder(const fs::path& folder, const std::error_code& error, TwSourceReadReport& report) {
    if (error == std::errc::permission_denied) report.reason = _("No permission to read");
    else if (error == std::errc::not_a_directory) report.reason = _("Not a folder");
    else report.reason = _("Cannot be read");
    report.detail = "the folder " + folder.string() + " cannot be read: " + error.message();
}

TwPhotoSourceTree TwWalkPhotoFolders(const fs::path& root, TwPhotoSourceKind kind, const TwCancelCheck& cancelled,
                                     TwSourceReadReport& report) {
    FolderWalk walk(root, kind, cancelled, report);
    std::error_code error;
    std::shared_ptr<TwPhotoLibraryTreeNode> tree = walk.walk(root, 0, error);
    if (error) {
        // Still watched: the source comes back once it can be read.
        report.watchedFolders.push_back(root);
        TwDescribeUnreadableFolder(root, error, report);
        return nullptr;
    }
    // At depth 0, walk returns no row only when cancelled.
    if (!tree || cancelled()) return nullptr;
    walk.reportLimits();
    const TwPhotoSourceInfo& info = TwPhotoSourceInfoOf(kind);
    tree->name = wxString::FromUTF8(info.rootName);
    tree->image.clear();
    // A folder's own photos make a site too; its sub-folders, when it has
    // any, open below it.
    tree->canShowSubMenu = true;
    tree->dontShowArrow = tree->children.empty();
    return tree;
}
