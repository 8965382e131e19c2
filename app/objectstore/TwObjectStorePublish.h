// One publish of a generated site folder to a bucket. It reads the
// manifest object of the last publish (PREFIX.folioset-manifest.json),
// sends only new and changed files in parallel (files over 16 MiB as
// multipart uploads), pages after every other file, deletes objects the
// old manifest lists that left the site once everything else went up (one
// request per 1,000), and writes the new manifest last. Objects the
// manifest does not list are never touched: a first publish (no manifest)
// stops before sending anything when objects of the site's names are there
// already, unless told to replace them; a missing or damaged manifest
// means everything is sent and nothing deleted. A publish that fails or is
// stopped leaves the published site whole, and the next one completes it.
//
// run() blocks; it reports status lines ("Uploading to s3://...",
// "Uploaded file: NAME", "Removed file: NAME") on its own thread. cancel()
// may come from any thread.
#pragma once

#include "TwObjectStoreClient.h"
#include "TwObjectStoreLogin.h"
#include "TwUploadPlan.h"

#include <wx/string.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class TwObjectStorePublish {
public:
    static constexpr const char* kManifestName = TwSiteManifest::kFileName;

    struct Options {
        wxString caFile;
        int connections = 8;
        std::uintmax_t multipartAbove = 16 * 1024 * 1024;
        std::uintmax_t partSize = 8 * 1024 * 1024;
        // A first publish replaces objects of the site's names that are
        // under the prefix already.
        bool overwrite = false;
    };
    struct Result {
        bool ok = false;
        wxString error;  // a sentence when not ok
        std::size_t uploaded = 0, removed = 0, unchanged = 0;
        std::vector<wxString> warnings;  // e.g. the bucket could not be made a website
        // A first publish stopped before sending anything: objects of these
        // names were under the prefix already, and no manifest lists them.
        std::vector<wxString> filesInTheWay;
    };

    TwObjectStorePublish(TwObjectStoreLogin login, wxString siteFolder, Options options);
    ~TwObjectStorePublish();

    Result run(const std::function<void(const wxString&)>& statusLine);
    // Hears of each file that went up (its path in the site and its bytes),
    // on run()'s thread, before its status line. Set before run().
    std::function<void(const wxString& path, std::uintmax_t bytes)> fileSent;
    void cancel();

    // The web address if given; else the bucket's website address (public,
    // where the endpoint has one); else the address of the prefix's index.html.
    wxString siteAddress() const { return siteAddressOf(m_login); }
    static wxString siteAddressOf(const TwObjectStoreLogin& login);

private:
    // The manifest of the last publish; `damaged` when one was there but unreadable.
    std::optional<TwSiteManifest> readManifest(bool* damaged, wxString* error);
    // The site's files that are objects under the prefix already.
    std::vector<wxString> objectsInTheWay(wxString* error);
    bool sendFiles(const std::vector<wxString>& paths, const std::function<void(const wxString&)>& statusLine,
                   wxString* error);
    bool sendMultipart(const wxString& path, std::uintmax_t size, wxString* error);
    bool removeObjects(const std::vector<wxString>& paths, const std::function<void(const wxString&)>& statusLine,
                       wxString* error);
    bool makeWebsite(wxString* error);
    bool writeManifest(const TwSiteManifest& manifest, wxString* error);
    std::map<std::string, std::string> objectHeaders(const wxString& path) const;

    TwObjectStoreLogin m_login;
    wxString m_siteFolder;
    Options m_options;
    std::unique_ptr<TwObjectStoreClient> m_client;
    std::optional<TwSiteManifest> m_site;
    bool m_oldPublic = false;  // the last publish made the objects public
    std::atomic<bool> m_cancelled{false};
};
