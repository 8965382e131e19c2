/*
 * Checks and uses paths that must stay inside given folders. A name check for single components, a
 * containment test that compares paths both lexically and with links resolved, a delete that is
 * limited to the data folder's roots, and a recursive copy that skips links and reports the first
 * failure.
 */
#include "TwSafePaths.h"

#include "TwDataFolder.h"

#include <system_error>

namespace fs = std::filesystem;

bool TwIsSinglePathComponent(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (const char c : name) {
        // Both separators are refused, so a name like "a\\b" is rejected on every platform.
        if (c == '/' || c == '\\' || c == '\0') return false;
    }
    return true;
}

namespace {

bool lexicallyInside(const fs::path& child, const fs::path& parent) {
    const fs::path c = child.lexically_normal();
    const fs::path p = parent.lexically_normal();
    // The relative path is empty when the two cannot be related, for example with different roots,
    // and "." when they are equal; neither counts as inside.
    const fs::path rel = c.lexically_relative(p);
    if (rel.empty() || rel == ".") return false;
    // For /d/Sites/../x against /d/Sites, normalisation gives /d/x, the relative path is "../x"
    // and the first component ".." rejects it.
    const std::string first = rel.begin()->string();
    return first != ".." && first != ".";
}

// Resolves links in the existing part of the path, keeps the rest as is.
fs::path resolvedParent(const fs::path& path) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    // The last component itself is not followed: a link is judged by where it lies.
    const fs::path folder = fs::weakly_canonical(absolute.parent_path(), ec);
    if (ec) return absolute.lexically_normal();
    return folder / absolute.filename();
}

}  // namespace

bool TwIsStrictlyInside(const fs::path& child, const fs::path& parent) {
    if (child.empty() || parent.empty()) return false;
    std::error_code ec;
    const fs::path absChild = fs::absolute(child, ec).lexically_normal();
    const fs::path absParent = fs::absolute(parent, ec).lexically_normal();
    // The cheap lexical test rejects "..", escapes first, before any filesystem access.
    if (!lexicallyInside(absChild, absParent)) return false;
    // The parent is resolved too, so a parent that is itself a link is compared in the same
    // resolved form as the child.
    const fs::path realParent = fs::weakly_canonical(absParent, ec);
    if (ec) return false;
    // A link in the child's folders that points outside the parent fails here even though the
    // lexical test passed.
    return lexicallyInside(resolvedParent(absChild), realParent);
}

bool TwRemoveTreeInsideDataFolder(const fs::path& target, std::string* error) {
    const fs::path roots[] = {
        TwDataFolder::getApplicatioSitesDirectoryAsURL(),
        TwDataFolder::getApplicatioPhotosDirectoryAsURL(),
        TwDataFolder::getApplicationTempDirectoryAsURL(),
        TwDataFolder::getApplicationResourcesDirectoryAsURL(),
    };
    bool allowed = false;
    // Short-circuits: once one root accepts the target, the remaining roots are not tested.
    for (const fs::path& root : roots) allowed = allowed || TwIsStrictlyInside(target, root);
    // The resources folder itself is replaced at every launch.
    std::error_code ec;
    // The resources folder equals its root, so it is not strictly inside any root; it is allowed
    // only when its resolved parent is the resolved support folder.
    if (!allowed && fs::absolute(target, ec).lexically_normal() ==
                        fs::absolute(TwDataFolder::getApplicationResourcesDirectoryAsURL(), ec).lexically_normal()) {
        allowed = fs::weakly_canonical(target.parent_path(), ec) ==
                  fs::weakly_canonical(TwDataFolder::getApplicationSupportDirectoryAsURL(), ec);
    }
    if (!allowed) {
        if (error) *error = "Refusing to delete \"" + target.string() + "\": it is not inside the data folder";
        return false;
    }
    // remove_all deletes a link itself and not what it points to.
    fs::remove_all(target, ec);
    if (ec) {
        if (error) *error = "Cannot delete \"" + target.string() + "\": " + ec.message();
        return false;
    }
    return true;
}

bool TwCopyTreeSkippingLinks(const fs::path& from, const fs::path& to, std::string* error) {
    // Every step has its own error code and the first failure is the one
    // reported; nothing throws (the generator copies on a worker thread).
    auto failed = [error](std::string text) {
        if (error) *error = std::move(text);
        return false;
    };
    try {
        std::error_code ec;
        // symlink_status is used so that a link to a folder is refused as a source rather than
        // followed.
        if (!fs::is_directory(fs::symlink_status(from, ec)))
            return failed("\"" + from.string() + "\" is not a folder");
        fs::create_directories(to, ec);
        if (ec) return failed("Cannot create \"" + to.string() + "\": " + ec.message());
        fs::directory_iterator it(from, ec);
        if (ec) return failed("Cannot read \"" + from.string() + "\": " + ec.message());
        bool ok = true;
        std::string first;
        // increment(ec) ends the loop on a read error; that error is reported after the loop.
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            std::error_code entryError;
            // With symlink_status, links are neither folders nor regular files, so they fall
            // through the branches below and are skipped, as are fifos and sockets.
            const fs::file_status status = it->symlink_status(entryError);
            const fs::path dest = to / it->path().filename();
            std::string why;
            if (entryError) {
                why = "Cannot read \"" + it->path().string() + "\": " + entryError.message();
            } else if (fs::is_directory(status)) {
                // A failed subfolder does not stop the loop; the remaining entries are still
                // copied.
                TwCopyTreeSkippingLinks(it->path(), dest, &why);  // sets why when it fails
            } else if (fs::is_regular_file(status)) {
                fs::copy_file(it->path(), dest, fs::copy_options::overwrite_existing, entryError);
                if (entryError) why = "Cannot copy \"" + it->path().string() + "\": " + entryError.message();
            }
            if (!why.empty()) {
                ok = false;
                // Only the first failure text is kept; later ones are dropped.
                if (first.empty()) first = std::move(why);
            }
        }
        if (ec) return failed("Cannot read \"" + from.string() + "\": " + ec.message());
        return ok ? true : failed(first);
    } catch (const std::exception& exception) {
        return failed("Cannot copy \"" + from.string() + "\": " + exception.what());
    }
}
