// Published sites under ROOT/sites/<slug>/ and the staging of uploads under
// ROOT/staging/<transaction>/. Relative paths given here are already
// cleaned (SitePaths); symbolic links found on disk are never followed.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace skybin_local {

struct FileInfo {
    bool isDir = false;
    int64_t size = 0;
    int64_t mtime = 0;
};

class SiteStore {
public:
    explicit SiteStore(const std::filesystem::path& root);

    // Creates the folders and removes what an interrupted run left behind.
    bool Prepare(std::string& error);

    std::filesystem::path SiteDir(const std::string& slug) const { return m_sites / slug; }
    std::optional<FileInfo> Stat(const std::string& slug, const std::string& rel) const;
    // Digest of a published file; empty when it is no regular file.
    std::string Md5Of(const std::string& slug, const std::string& rel) const;
    int64_t SiteBytes(const std::string& slug) const;

    // Entries of a folder: {name, type "file"/"dir", size, mtime, permissions[, hash]}.
    bool List(const std::string& slug, const std::string& rel, bool withHash, Json::Value& files,
              std::string& error) const;
    bool ReadFile(const std::string& slug, const std::string& rel, std::string& bytes) const;

    bool Stage(const std::string& key, const std::string& rel, const std::string& bytes, std::string& error);
    void DiscardStaging(const std::string& key);
    // Moves the staged files into the site in one step: the new tree is built
    // beside the live one and swapped in atomically.
    bool Publish(const std::string& slug, const std::string& key, const std::vector<std::string>& rels,
                 std::string& error);

    bool Delete(const std::string& slug, const std::string& rel, bool recursive, std::string& error);
    bool Move(const std::string& slug, const std::string& from, const std::string& to, std::string& error);
    bool MakeDir(const std::string& slug, const std::string& rel, bool recursive, std::string& error);

private:
    std::filesystem::path m_sites;
    std::filesystem::path m_staging;
};

}  // namespace skybin_local
