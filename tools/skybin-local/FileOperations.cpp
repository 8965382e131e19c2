// Remote file operations on a published site: listings, folder downloads,
// file downloads, delete, move and create folder.
#include "JsonFiles.h"

#include <algorithm>
#include "Service.h"
#include "SitePaths.h"

namespace skybin_local {

namespace {

// Number of listing entries returned on one page of message 210000.
constexpr int kDownloadPageSize = 100;

}  // namespace

HttpResult Service::FileOperation(Session& session, int messageId, const Json::Value& msg,
                                  std::optional<int64_t> urlAccount) {
    // Every reply carries the request's id plus 100; for example, 210000 is answered as 210100.
    const int replyId = messageId + 100;
    std::string error;
    // The account comes from the message or from the account number in the URL. The check fails as
    // not allowed, with ResolveAccount's own text.
    HostingAccount* account = ResolveAccount(session, msg, urlAccount, error);
    if (!account) return JsonResult(Failed(replyId, session.id, kNotAllowed, error));
    const auto rawPath = StringMember(msg, "path");
    // A missing path and a path that CleanRelativePath rejects get the same answer.
    const auto path = rawPath ? CleanRelativePath(*rawPath) : std::nullopt;
    if (!path) return JsonResult(Failed(replyId, session.id, kNotAllowed, "The path is missing or not allowed."));
    const std::string& slug = account->slug;
    // Only the value 1 turns recursion on; an absent member or any other number leaves it off.
    const bool recursive = IntMember(msg, "recursive").value_or(0) == 1;

    // Unknown message ids reach the default case only after the account and path checks have
    // passed, so a bad path is reported first.
    switch (messageId) {
    case 600000:
    case 210000: {
        Json::Value files;
        // Hashes are only computed for the paged listing, and only when asked for with "hash": 1.
        const bool withHash = messageId == 210000 && IntMember(msg, "hash").value_or(0) == 1;
        if (!m_sites.List(slug, *path, withHash, files, error))
            return JsonResult(Failed(replyId, session.id, kNotFound, error));
        Json::Value reply = Response(replyId, session.id);
        if (messageId == 600000) {
            reply["files"] = files;
            return JsonResult(reply);
        }
        // Page count rounded up and at least 1, so an empty folder still has page 1. For example,
        // 250 files give (250 + 99) / 100 = 3 pages.
        const int total = std::max(1, (static_cast<int>(files.size()) + kDownloadPageSize - 1) / kDownloadPageSize);
        // An out-of-range page is clamped rather than refused: with 3 pages, page 0 gives 1 and
        // page 7 gives 3.
        const int page = static_cast<int>(std::clamp<int64_t>(IntMember(msg, "page").value_or(1), 1, total));
        Json::Value pageFiles(Json::arrayValue);
        // Starts at (page - 1) * 100 and stops after 100 entries or at the end; page 3 of 250
        // files holds entries 200 to 249.
        for (Json::ArrayIndex i = static_cast<Json::ArrayIndex>((page - 1) * kDownloadPageSize);
             i < files.size() && pageFiles.size() < static_cast<Json::ArrayIndex>(kDownloadPageSize); ++i)
            pageFiles.append(files[i]);
        reply["files"] = pageFiles;
        reply["pagination"]["page"] = page;
        reply["pagination"]["total_pages"] = total;
        return JsonResult(reply);
    }
    case 700000: {
        std::string bytes;
        if (!m_sites.ReadFile(slug, *path, bytes))
            return JsonResult(Failed(replyId, session.id, kNotFound, "No such file."));
        // The download name is the part after the last '/', or the whole path if there is none.
        const std::string name = path->substr(path->rfind('/') == std::string::npos ? 0 : path->rfind('/') + 1);
        HttpResult result{200, std::move(bytes), "application/octet-stream", {}};
        std::string quoted;
        // Quotes and backslashes become '_' so the name cannot end the quoted filename parameter
        // early; a"b is sent as a_b.
        for (const char c : name) quoted += (c == '"' || c == '\\') ? '_' : c;
        result.headers.emplace_back("Content-Disposition", "attachment; filename=\"" + quoted + "\"");
        return result;
    }
    case 800000:
        if (!m_sites.Delete(slug, *path, recursive, error)) return JsonResult(Failed(replyId, session.id, kNotFound, error));
        return JsonResult(Response(replyId, session.id));
    case 810000: {
        const auto rawTarget = StringMember(msg, "new_path");
        const auto target = rawTarget ? CleanRelativePath(*rawTarget) : std::nullopt;
        if (!target) return JsonResult(Failed(replyId, session.id, kNotAllowed, "The new path is missing or not allowed."));
        // Every move failure is reported as a conflict, whatever its cause.
        if (!m_sites.Move(slug, *path, *target, error)) return JsonResult(Failed(replyId, session.id, kConflict, error));
        return JsonResult(Response(replyId, session.id));
    }
    case 820000:
        if (!m_sites.MakeDir(slug, *path, recursive, error))
            return JsonResult(Failed(replyId, session.id, kConflict, error));
        return JsonResult(Response(replyId, session.id));
    default:
        return HeadersError(kUnknownAction, "Unknown action.");
    }
}

}  // namespace skybin_local
