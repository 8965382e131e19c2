/*
 * Publishes a generated site folder to a bucket prefix. run() reads the manifest of the last
 * publish through readManifest(), which also sets m_oldPublic, and builds a TwUploadPlan from the
 * folder's manifest (m_site) and the old one. It then sends the plan's non-page files, then its
 * pages, then deletes the removals in batches, sets up the bucket website when objects are public,
 * and writes the new manifest last. Every request goes through m_client, which cancel() can stop.
 * Helpers report failure by returning false and leaving a sentence in *error.
 */
#include "TwObjectStorePublish.h"

#include "TwMd5.h"
#include "TwObjectHeaders.h"
#include "TwObjectStoreErrors.h"
#include "TwPasswordCipher.h"
#include "TwText.h"

#include <wx/filename.h>
#include <wx/intl.h>

namespace {

// The limit of keys in one S3 DeleteObjects request. For example, 2,500 removals take three
// requests of 1,000, 1,000 and 500 keys.
constexpr std::size_t kDeletesPerRequest = 1000;
// Kept with the manifest object: whether the objects it lists were made public.
constexpr const char* kPublicHeader = "x-amz-meta-folioset-public";

// Escapes the five XML special characters in keys and ETags placed in request bodies. For example,
// "a&b" becomes "a&amp;b"; every other byte passes unchanged.
std::string xmlEscaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

// Content-MD5: the digest's 16 bytes in Base64.
std::string contentMd5(const std::string& hexDigest) {
    // Each pair of hex digits becomes one byte, and a final odd digit is ignored. For example,
    // "0aff" gives the bytes 0x0A and 0xFF, which encode as "Cv8=".
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hexDigest.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(hexDigest.substr(i, 2), nullptr, 16)));
    return TwPasswordCipher::base64Encode(bytes);
}

// A 200 reply of a multipart completion or a delete may still hold an error.
bool holdsError(const TwObjectStoreReply& reply) {
    // Any Code element in the body counts as an error, whatever the HTTP status was.
    return !TwObjectStoreErrors::element(reply.body, "Code").empty();
}

}  // namespace

// The requests are signed with SigV4 for the "s3" service in the login's region. The secret is
// taken from the login as it is, even when it is empty.
TwObjectStorePublish::TwObjectStorePublish(TwObjectStoreLogin login, wxString siteFolder, Options options)
    : m_login(std::move(login)), m_siteFolder(std::move(siteFolder)), m_options(std::move(options)) {
    TwSigV4Credentials credentials{TwUtf8(m_login.accessKeyId), TwUtf8(m_login.secret),
                                   TwUtf8(m_login.address.region), "s3"};
    m_client = std::make_unique<TwObjectStoreClient>(
        m_login.address, std::move(credentials),
        TwObjectStoreClient::Options{m_options.caFile, m_options.connections});
}

TwObjectStorePublish::~TwObjectStorePublish() = default;

// The flag is set before the client is stopped, so when a step fails because of the stop, run()'s
// failed() already reports a stopped publish.
void TwObjectStorePublish::cancel() {
    m_cancelled = true;
    m_client->cancel();
}

// An explicit web address wins. Next comes the bucket's website address, used only for public
// sites and only when the address has one. Last comes the object URL of the prefix's index.html.
wxString TwObjectStorePublish::siteAddressOf(const TwObjectStoreLogin& login) {
    if (!login.webAddress.empty()) return login.webAddress;
    if (login.makePublic && !login.address.websiteAddress().empty()) return login.address.websiteAddress();
    return login.address.objectUrl(login.address.keyOf("index.html"));
}

// Used both for single PUTs and to start multipart uploads, so every object gets the same type,
// caching and ACL. The public-read ACL is sent only for public sites.
std::map<std::string, std::string> TwObjectStorePublish::objectHeaders(const wxString& path) const {
    std::map<std::string, std::string> headers{{"content-type", TwObjectHeaders::contentType(path)},
                                               {"cache-control", TwObjectHeaders::cacheControl(path)}};
    if (m_login.makePublic) headers["x-amz-acl"] = "public-read";
    return headers;
}

TwObjectStorePublish::Result TwObjectStorePublish::run(const std::function<void(const wxString&)>& statusLine) {
    Result result;
    // When the publish was cancelled, whatever error the failing step gave is replaced by the
    // stopped-publish sentence.
    auto failed = [&](const wxString& why) {
        result.error = m_cancelled ? wxString(_("Publishing was stopped; the published site is as it was or "
                                                "complete, and the next publish completes it."))
                                   : why;
        return result;
    };
    wxString error;
    m_site = TwSiteManifest::ofFolder(m_siteFolder, &error);
    if (!m_site) return failed(error);
    // An empty folder is a site that was not generated, not one whose files
    // all left: publishing it would delete the whole published site.
    if (m_site->files.empty())
        return failed(wxString::Format(_("The site's folder \"%s\" holds no files. Generate the site, then publish "
                                         "it."),
                                       m_siteFolder));
    statusLine("Uploading to " + m_login.address.url());
    bool damaged = false;
    // There are three outcomes: a manifest; nullopt with damaged set; or nullopt with an empty
    // error, which means no manifest, a first publish.
    const std::optional<TwSiteManifest> old = readManifest(&damaged, &error);
    if (!old && !damaged && !error.empty()) return failed(error);
    // Only a first publish that may not overwrite checks for objects in the way. A damaged
    // manifest skips this check and sends everything.
    if (!old && !damaged && !m_options.overwrite) {
        result.filesInTheWay = objectsInTheWay(&error);
        if (!error.empty()) return failed(error);
        if (!result.filesInTheWay.empty()) {
            // One name a line: a status list shows each line whole.
            wxString names;
            for (const wxString& path : result.filesInTheWay) names += path + "\n";
            return failed(_("Objects of these names are already in the bucket:") + "\n" + names +
                          _("Nothing was uploaded: Folioset did not put them there."));
        }
    }
    if (damaged)
        result.warnings.push_back(_("The list of the files published last time is damaged: every file is sent "
                                    "again and nothing is deleted."));

    // The plan from the old manifest lists only new and changed files, and the removals.
    TwUploadPlan plan = TwUploadPlan::make(*m_site, old, {});
    // Objects are made public (or private) when they are written: a change
    // of that choice sends every file again.
    const bool publicChanged = old && m_oldPublic != m_login.makePublic;
    // Requires an old manifest. With none, or a damaged one, the plan already lists every file.
    if (publicChanged) {
        const TwUploadPlan everything = TwUploadPlan::make(*m_site, std::nullopt, {});
        plan.files = everything.files;
        plan.pageCount = everything.pageCount;
        plan.unchanged = 0;
    }
    // Nothing changed: nothing is written, not even the manifest.
    if (old && plan.files.empty() && plan.removals.empty()) {
        result.ok = true;
        result.unchanged = plan.unchanged;
        return result;
    }
    // The last pageCount entries of plan.files are the pages. For example, with 10 files and
    // pageCount 3, the first call sends 7 files and the second sends the 3 pages, only if the
    // first call succeeded.
    const auto pagesFrom = plan.files.begin() + static_cast<std::ptrdiff_t>(plan.files.size() - plan.pageCount);
    if (!sendFiles({plan.files.begin(), pagesFrom}, statusLine, &error)) return failed(error);
    if (!sendFiles({pagesFrom, plan.files.end()}, statusLine, &error)) return failed(error);
    // Deletions come only after every upload succeeded. A website failure is only a warning, and
    // the manifest is written last, so it never lists objects that were not sent.
    if (!removeObjects(plan.removals, statusLine, &error)) return failed(error);
    if (m_login.makePublic && !makeWebsite(&error)) result.warnings.push_back(error);
    if (!writeManifest(*m_site, &error)) return failed(error);
    result.ok = true;
    result.uploaded = plan.files.size();
    result.removed = plan.removals.size();
    result.unchanged = plan.unchanged;
    return result;
}

// GETs the manifest object. The public flag is read from its header before parsing, but run() uses
// it only when parsing succeeds.
std::optional<TwSiteManifest> TwObjectStorePublish::readManifest(bool* damaged, wxString* error) {
    TwObjectStoreRequest request;
    request.key = m_login.address.keyOf(kManifestName);
    const TwObjectStoreReply reply = m_client->run(request);
    if (reply.ok) {
        const auto flag = reply.headers.find(kPublicHeader);
        m_oldPublic = flag != reply.headers.end() && flag->second == "1";
        if (auto manifest = TwSiteManifest::parse(reply.body)) return manifest;
        *damaged = true;
        return std::nullopt;
    }
    // Not there: a first publish. Any other answer stops the publish.
    if (reply.status == 404 && TwObjectStoreErrors::element(reply.body, "Code") == "NoSuchKey") return std::nullopt;
    *error = TwObjectStoreErrors::sentence(reply, *m_client);
    return std::nullopt;
}

// Sends one HEAD per site file, in parallel, and reads replies[i] as the answer for paths[i]. A
// 2xx reply means the name is taken and a 404 means it is free. Any other status stops the check
// with an error and an empty list.
std::vector<wxString> TwObjectStorePublish::objectsInTheWay(wxString* error) {
    std::vector<wxString> paths;
    std::vector<TwObjectStoreRequest> requests;
    for (const auto& [path, file] : m_site->files) {
        TwObjectStoreRequest request;
        request.method = "HEAD";
        request.key = m_login.address.keyOf(path);
        requests.push_back(std::move(request));
        paths.push_back(path);
    }
    const std::vector<TwObjectStoreReply> replies = m_client->run(requests);
    std::vector<wxString> found;
    for (std::size_t i = 0; i < replies.size(); ++i) {
        if (replies[i].ok) {
            found.push_back(paths[i]);
        } else if (replies[i].status != 404) {
            *error = TwObjectStoreErrors::sentence(replies[i], *m_client);
            return {};
        }
    }
    return found;
}

// Files over multipartAbove go up one by one as multipart uploads before the rest. The rest are
// sent as one parallel batch. A failing large file returns before the batch starts.
bool TwObjectStorePublish::sendFiles(const std::vector<wxString>& paths,
                                     const std::function<void(const wxString&)>& statusLine, wxString* error) {
    std::vector<TwObjectStoreRequest> requests;
    std::vector<wxString> sent;
    std::vector<wxString> large;
    for (const wxString& path : paths) {
        const TwSiteFile& file = m_site->files.at(path);
        // Strictly greater: a file of exactly 16 MiB with the default options is sent as a single
        // PUT.
        if (file.size > m_options.multipartAbove) {
            large.push_back(path);
            continue;
        }
        TwObjectStoreRequest request;
        request.method = "PUT";
        request.key = m_login.address.keyOf(path);
        request.headers = objectHeaders(path);
        // The storage checks the bytes against the digest the manifest will hold.
        request.headers["content-md5"] = contentMd5(file.md5);
        request.file = m_siteFolder + "/" + path;
        requests.push_back(std::move(request));
        sent.push_back(path);
    }
    for (const wxString& path : large) {
        if (!sendMultipart(path, m_site->files.at(path).size, error)) return false;
        if (fileSent) fileSent(path, m_site->files.at(path).size);
        statusLine("Uploaded file: " + path.AfterLast('/'));
    }
    bool allSent = true;
    const std::vector<TwObjectStoreReply> replies =
        m_client->run(requests, [&](std::size_t index, const TwObjectStoreReply& reply) {
            if (reply.ok) {
                if (fileSent) fileSent(sent[index], m_site->files.at(sent[index]).size);
                statusLine("Uploaded file: " + sent[index].AfterLast('/'));
            } else if (allSent) {
                allSent = false;
                *error = wxString::Format(_("The file \"%s\" could not be uploaded: %s"), sent[index],
                                          TwObjectStoreErrors::sentence(reply, *m_client));
            }
        });
    return allSent;
}

// Starts an upload with the object's headers, sends the parts in parallel, then completes the
// upload. Any failure aborts the upload, so no unfinished parts are left behind.
bool TwObjectStorePublish::sendMultipart(const wxString& path, std::uintmax_t size, wxString* error) {
    const std::string key = m_login.address.keyOf(path);
    auto refused = [&](const TwObjectStoreReply& reply) {
        *error = wxString::Format(_("The file \"%s\" could not be uploaded: %s"), path,
                                  TwObjectStoreErrors::sentence(reply, *m_client));
        return false;
    };
    TwObjectStoreRequest begin;
    begin.method = "POST";
    begin.key = key;
    begin.query = {{"uploads", ""}};
    begin.headers = objectHeaders(path);
    const TwObjectStoreReply begun = m_client->run(begin);
    const std::string uploadId = TwObjectStoreErrors::element(begun.body, "UploadId");
    if (!begun.ok || uploadId.empty()) return refused(begun);

    std::vector<TwObjectStoreRequest> parts;
    // With a 20 MiB file and 8 MiB parts, the offsets are 0, 8 and 16 MiB, the lengths 8, 8 and 4
    // MiB, and the part numbers 1 to 3.
    for (std::uintmax_t offset = 0; offset < size; offset += m_options.partSize) {
        TwObjectStoreRequest part;
        part.method = "PUT";
        part.key = key;
        part.query = {{"partNumber", std::to_string(parts.size() + 1)}, {"uploadId", uploadId}};
        part.file = m_siteFolder + "/" + path;
        part.offset = static_cast<int64_t>(offset);
        part.length = static_cast<int64_t>(std::min<std::uintmax_t>(m_options.partSize, size - offset));
        parts.push_back(std::move(part));
    }
    const std::vector<TwObjectStoreReply> sent = m_client->run(parts);
    std::string completion = "<CompleteMultipartUpload>";
    const TwObjectStoreReply* failedPart = nullptr;
    // Stops at the first part that failed or came back without an ETag. No completion is then
    // sent.
    for (std::size_t i = 0; i < sent.size(); ++i) {
        const auto etag = sent[i].headers.find("etag");
        if (!sent[i].ok || etag == sent[i].headers.end()) {
            failedPart = &sent[i];
            break;
        }
        completion += "<Part><PartNumber>" + std::to_string(i + 1) + "</PartNumber><ETag>" + xmlEscaped(etag->second) +
                      "</ETag></Part>";
    }
    completion += "</CompleteMultipartUpload>";
    TwObjectStoreReply done;
    if (!failedPart) {
        TwObjectStoreRequest complete;
        complete.method = "POST";
        complete.key = key;
        complete.query = {{"uploadId", uploadId}};
        complete.headers = {{"content-type", "application/xml"}};
        complete.body = completion;
        done = m_client->run(complete);
        if (done.ok && !holdsError(done)) return true;
        // A 200 reply whose body holds an error is turned into a failure, so refused() reports it.
        if (done.ok) done.ok = false;
    }
    // The parts already sent are given up, also after a cancel: a client of
    // its own sends the abort.
    TwObjectStoreClient cleaner(m_login.address, m_client->credentials(),
                                TwObjectStoreClient::Options{m_options.caFile, 1, 2});
    TwObjectStoreRequest abort;
    abort.method = "DELETE";
    abort.key = key;
    abort.query = {{"uploadId", uploadId}};
    // The abort's reply is ignored; the error reported is the one that caused it.
    cleaner.run(abort);
    return refused(failedPart ? *failedPart : done);
}

// Deletes in batches of kDeletesPerRequest. Quiet mode makes S3 list only the keys that failed,
// and S3 requires a Content-MD5 for this request. Batches deleted before a failing one stay
// deleted.
bool TwObjectStorePublish::removeObjects(const std::vector<wxString>& paths,
                                         const std::function<void(const wxString&)>& statusLine, wxString* error) {
    for (std::size_t from = 0; from < paths.size(); from += kDeletesPerRequest) {
        const std::size_t to = std::min(paths.size(), from + kDeletesPerRequest);
        std::string body = "<Delete><Quiet>true</Quiet>";
        for (std::size_t i = from; i < to; ++i)
            body += "<Object><Key>" + xmlEscaped(m_login.address.keyOf(paths[i])) + "</Key></Object>";
        body += "</Delete>";
        TwObjectStoreRequest request;
        request.method = "POST";
        request.query = {{"delete", ""}};
        request.headers = {{"content-type", "application/xml"}, {"content-md5", contentMd5(TwMd5OfBytes(body))}};
        request.body = body;
        const TwObjectStoreReply reply = m_client->run(request);
        if (!reply.ok) {
            *error = wxString::Format(_("Files that left the site could not be deleted: %s"),
                                      TwObjectStoreErrors::sentence(reply, *m_client));
            return false;
        }
        // Only the first error in the body is reported, by its key and message.
        if (reply.body.find("<Error>") != std::string::npos) {
            const std::string key = TwObjectStoreErrors::element(reply.body, "Key");
            *error = wxString::Format(_("The file \"%s\" could not be deleted from the bucket: %s"),
                                      wxString::FromUTF8(key),
                                      wxString::FromUTF8(TwObjectStoreErrors::element(reply.body, "Message")));
            return false;
        }
        // Status lines are sent only once the whole batch is confirmed.
        for (std::size_t i = from; i < to; ++i) statusLine("Removed file: " + paths[i].AfterLast('/'));
    }
    return true;
}

// Serves the prefix's index.html both as the index suffix and as the error page. run() treats a
// failure here as a warning.
bool TwObjectStorePublish::makeWebsite(wxString* error) {
    TwObjectStoreRequest request;
    request.method = "PUT";
    request.query = {{"website", ""}};
    request.body = "<WebsiteConfiguration xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\"><IndexDocument><Suffix>"
                   "index.html</Suffix></IndexDocument><ErrorDocument><Key>" +
                   xmlEscaped(m_login.address.keyOf("index.html")) + "</Key></ErrorDocument></WebsiteConfiguration>";
    request.headers = {{"content-type", "application/xml"}, {"content-md5", contentMd5(TwMd5OfBytes(request.body))}};
    const TwObjectStoreReply reply = m_client->run(request);
    if (reply.ok) return true;
    *error = wxString::Format(_("The objects are public, but the bucket could not be made a website: %s"),
                              TwObjectStoreErrors::sentence(reply, *m_client));
    return false;
}

// The manifest is sent with the revalidate cache policy, the MD5 of its body, and the public flag
// that readManifest() reads on the next publish.
bool TwObjectStorePublish::writeManifest(const TwSiteManifest& manifest, wxString* error) {
    TwObjectStoreRequest request;
    request.method = "PUT";
    request.key = m_login.address.keyOf(kManifestName);
    request.body = manifest.toJson();
    request.headers = {{"content-type", "application/json"},
                       {"cache-control", TwObjectHeaders::kRevalidate},
                       {kPublicHeader, m_login.makePublic ? "1" : "0"},
                       {"content-md5", contentMd5(TwMd5OfBytes(request.body))}};
    const TwObjectStoreReply reply = m_client->run(request);
    if (reply.ok) return true;
    *error = wxString::Format(_("The list of the published files could not be written to the bucket: %s"),
                              TwObjectStoreErrors::sentence(reply, *m_client));
    return false;
}
