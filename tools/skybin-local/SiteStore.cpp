/*
 * Stores each site as a folder below sites and each transaction's uploads in a folder below
 * staging, both under one root so files can be renamed between them. Stage writes uploads into
 * staging. Publish builds a copy of the live site from hard links under a ".new-" name, moves the
 * staged files into it and swaps it in with one exchanging rename. Stat is the gate for reads and
 * edits: it refuses any path with a symbolic link in it and anything that is neither a folder nor
 * a regular file. Prepare clears what an interrupted run left.
 */
#include "SiteStore.h"

#include "Crypto.h"
#include "JsonFiles.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace skybin_local {

namespace {

// Hard links keep the copy cheap; the live tree is never written to.
bool LinkTree(const fs::path& from, const fs::path& to, std::string& error) {
    std::error_code ec;
    fs::create_directories(to, ec);
    if (ec) {
        error = "cannot create " + to.string();
        return false;
    }
    for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        // symlink_status keeps links from being followed; entries that are neither folders nor
        // regular files, links included, are skipped and never reach the copy.
        const fs::file_status status = it->symlink_status(ec);
        if (ec) break;
        const fs::path target = to / it->path().filename();
        if (fs::is_directory(status)) {
            if (!LinkTree(it->path(), target, error)) return false;
        } else if (fs::is_regular_file(status)) {
            fs::create_hard_link(it->path(), target, ec);
            // A hard link fails across file systems, among other cases; a full copy is the
            // fallback.
            if (ec) fs::copy_file(it->path(), target, ec);
            if (ec) {
                error = "cannot copy " + it->path().string();
                return false;
            }
        }
    }
    if (ec) {
        error = "cannot read " + from.string();
        return false;
    }
    return true;
}

int64_t TreeBytes(const fs::path& dir) {
    int64_t total = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, fs::directory_options::none, ec), end; !ec && it != end;
         it.increment(ec)) {
        // Links are not followed, and a read error ends the walk, which leaves a partial total
        // rather than a failure.
        const fs::file_status status = it->symlink_status(ec);
        if (!ec && fs::is_regular_file(status)) total += static_cast<int64_t>(it->file_size(ec));
    }
    return total;
}

}  // namespace

SiteStore::SiteStore(const fs::path& root) : m_sites(root / "sites"), m_staging(root / "staging") {}

bool SiteStore::Prepare(std::string& error) {
    std::error_code ec;
    fs::create_directories(m_sites, ec);
    if (!ec) fs::create_directories(m_staging, ec);
    if (ec) {
        error = "cannot create the folders below " + m_sites.parent_path().string();
        return false;
    }
    // Transactions live only in memory, so staged uploads from an earlier run can never be closed
    // and are removed; errors here are ignored and Prepare still succeeds.
    for (fs::directory_iterator it(m_staging, ec), end; !ec && it != end; it.increment(ec)) fs::remove_all(it->path(), ec);
    ec.clear();
    for (fs::directory_iterator it(m_sites, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().rfind(".new-", 0) == 0) fs::remove_all(it->path(), ec);
    return true;
}

std::optional<FileInfo> SiteStore::Stat(const std::string& slug, const std::string& rel) const {
    const fs::path path = rel.empty() ? SiteDir(slug) : SiteDir(slug) / rel;
    // Every component is checked so a link planted on disk is not followed.
    fs::path walk = SiteDir(slug);
    std::error_code ec;
    // For an empty rel the loop does nothing; the lstat below still refuses a site folder that is
    // itself a link, since lstat then reports a link, not a folder.
    for (const auto& part : fs::path(rel)) {
        walk /= part;
        if (fs::is_symlink(fs::symlink_status(walk, ec))) return std::nullopt;
    }
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) return std::nullopt;
    // mtime is in whole seconds since the epoch.
    return FileInfo{S_ISDIR(st.st_mode), static_cast<int64_t>(st.st_size), static_cast<int64_t>(st.st_mtime)};
}

std::string SiteStore::Md5Of(const std::string& slug, const std::string& rel) const {
    const auto info = Stat(slug, rel);
    std::string bytes;
    if (!info || info->isDir || !ReadWholeFile(SiteDir(slug) / rel, bytes)) return {};
    return Md5Hex(bytes);
}

int64_t SiteStore::SiteBytes(const std::string& slug) const { return TreeBytes(SiteDir(slug)); }

bool SiteStore::List(const std::string& slug, const std::string& rel, bool withHash, Json::Value& files,
                     std::string& error) const {
    files = Json::Value(Json::arrayValue);
    const auto info = Stat(slug, rel);
    // The root is not checked, so a site with no folder yet lists as empty instead of failing: the
    // iterator below errors and the loop simply ends.
    if (!rel.empty() && (!info || !info->isDir)) {
        error = "No such folder.";
        return false;
    }
    const fs::path dir = rel.empty() ? SiteDir(slug) : SiteDir(slug) / rel;
    std::error_code ec;
    std::vector<std::string> names;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    // Sorted by byte value so listings come out in a stable order.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string child = rel.empty() ? name : rel + "/" + name;
        const auto childInfo = Stat(slug, child);
        // Links and special files fail Stat and are left out without an error.
        if (!childInfo) continue;
        Json::Value entry;
        entry["name"] = name;
        entry["type"] = childInfo->isDir ? "dir" : "file";
        entry["size"] = Json::Int64(childInfo->isDir ? 0 : childInfo->size);
        entry["mtime"] = Json::Int64(childInfo->mtime);
        entry["permissions"] = childInfo->isDir ? "0755" : "0644";
        if (withHash) entry["hash"] = childInfo->isDir ? "" : Md5Of(slug, child);
        files.append(entry);
    }
    return true;
}

bool SiteStore::ReadFile(const std::string& slug, const std::string& rel, std::string& bytes) const {
    const auto info = Stat(slug, rel);
    return info && !info->isDir && ReadWholeFile(SiteDir(slug) / rel, bytes);
}

bool SiteStore::Stage(const std::string& key, const std::string& rel, const std::string& bytes, std::string& error) {
    const fs::path target = m_staging / key / rel;
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    // A folder already sitting at the file's path is refused.
    if (ec || fs::is_directory(fs::symlink_status(target, ec))) {
        error = "cannot stage " + rel;
        return false;
    }
    return WriteFileAtomically(target, bytes, error);
}

void SiteStore::DiscardStaging(const std::string& key) {
    std::error_code ec;
    fs::remove_all(m_staging / key, ec);
}

bool SiteStore::Publish(const std::string& slug, const std::string& key, const std::vector<std::string>& rels,
                        std::string& error) {
    const fs::path live = SiteDir(slug);
    // A random name beside the live site keeps the new tree on the same file system, which the
    // renames and the exchange below need.
    const fs::path fresh = m_sites / (".new-" + RandomToken(8));
    std::error_code ec;
    const bool hasLive = fs::is_directory(fs::symlink_status(live, ec));
    auto fail = [&](const std::string& text) {
        fs::remove_all(fresh, ec);
        error = text;
        return false;
    };
    // With a live site the new tree starts as hard links to it; otherwise it starts empty.
    if (hasLive ? !LinkTree(live, fresh, error) : !fs::create_directories(fresh, ec)) return fail("cannot prepare " + slug);
    for (const std::string& rel : rels) {
        const fs::path target = fresh / rel;
        fs::create_directories(target.parent_path(), ec);
        if (ec || fs::is_directory(fs::symlink_status(target, ec))) return fail("a folder is in the way of " + rel);
        // Removing the hard link only unlinks it from the new tree; the live file keeps its data
        // until the swap.
        fs::remove(target, ec);
        // Each staged file is moved, not copied, out of staging.
        if (::rename((m_staging / key / rel).c_str(), target.c_str()) != 0) return fail("cannot move " + rel);
    }
    if (hasLive) {
        // RENAME_EXCHANGE swaps the two names in one step, so readers see either the whole old
        // site or the whole new one.
        if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, live.c_str(), RENAME_EXCHANGE) != 0)
            return fail("cannot swap in the new site");
        fs::remove_all(fresh, ec);  // now the old tree
    } else if (::rename(fresh.c_str(), live.c_str()) != 0) {
        return fail("cannot publish the new site");
    }
    // Staging is discarded here only after a successful publish.
    DiscardStaging(key);
    return true;
}

bool SiteStore::Delete(const std::string& slug, const std::string& rel, bool recursive, std::string& error) {
    const auto info = Stat(slug, rel);
    if (rel.empty() || !info) {
        error = rel.empty() ? "The site's root cannot be deleted." : "No such file or folder.";
        return false;
    }
    const fs::path path = SiteDir(slug) / rel;
    std::error_code ec;
    // A file or an empty folder is removed whatever recursive says.
    if (info->isDir && !recursive && !fs::is_empty(path, ec)) {
        error = "The folder is not empty.";
        return false;
    }
    fs::remove_all(path, ec);
    if (ec) error = "Could not delete.";
    return !ec;
}

bool SiteStore::Move(const std::string& slug, const std::string& from, const std::string& to, std::string& error) {
    if (from.empty() || to.empty() || !Stat(slug, from)) {
        error = "No such file or folder.";
        return false;
    }
    // Appending "/" to both makes this a component-wise prefix test: "a" to "a/b" is refused
    // ("a/b/" starts with "a/"), while "a" to "ab" is allowed.
    if (Stat(slug, to) || (to + "/").rfind(from + "/", 0) == 0) {
        error = "The new path is taken.";
        return false;
    }
    const fs::path target = SiteDir(slug) / to;
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec || ::rename((SiteDir(slug) / from).c_str(), target.c_str()) != 0) {
        error = "Could not move.";
        return false;
    }
    return true;
}

bool SiteStore::MakeDir(const std::string& slug, const std::string& rel, bool recursive, std::string& error) {
    // The root counts as created without touching the disk.
    if (rel.empty()) return true;
    const fs::path path = SiteDir(slug) / rel;
    std::error_code ec;
    // The site folder is made first so a site with nothing published can still get its first
    // folder.
    fs::create_directories(SiteDir(slug), ec);
    const auto parent = fs::path(rel).parent_path().string();
    if (!recursive && !parent.empty() && !Stat(slug, parent)) {
        error = "The parent folder does not exist.";
        return false;
    }
    if (recursive) fs::create_directories(path, ec);
    else fs::create_directory(path, ec);
    // Checking the result covers an existing entry: an existing folder counts as success, while a
    // file of that name is refused.
    if (ec || !Stat(slug, rel) || !Stat(slug, rel)->isDir) {
        error = "Could not create the folder.";
        return false;
    }
    return true;
}

}  // namespace skybin_local
