// Publishing transactions: manifests, upload requests, the uploads
// themselves and the close that publishes them.
#include "Crypto.h"
#include "JsonFiles.h"
#include "Service.h"
#include "SitePaths.h"

#include <algorithm>
#include <iostream>

namespace skybin_local {

namespace {

// Exactly 32 lowercase hexadecimal digits; uppercase digits are refused.
bool IsMd5Hex(const std::string& text) {
    return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

std::string SizeMismatchText(const PendingUpload& pending) {
    return "The upload's size differs from the " + std::to_string(pending.size) + " bytes the manifest said.";
}

// upload_code 0 asks for no upload; a reason_severity of 2 marks a hard refusal and 1 a warning
// (used for the quota), and RequestUpload treats any severity as a failure.
Json::Value Refusal(uint64_t id, int code, int severity, const std::string& text) {
    Json::Value v;
    v["id"] = Json::UInt64(id);
    v["upload_code"] = 0;
    v["reason_code"] = code;
    v["reason_severity"] = severity;
    v["reason_description"] = text;
    return v;
}

}  // namespace

// The account comes from skybin_account in the message, else from the address, else from the open
// transaction; message and address must agree when both are given. Example: address 7 with field 8
// fails, and no field and no address with a transaction on account 5 picks 5. The account must
// then belong to the session's user, so an anonymous session never resolves one, and be "active".
HostingAccount* Service::ResolveAccount(Session& session, const Json::Value& msg, std::optional<int64_t> urlAccount,
                                        std::string& error) {
    User* user = m_accounts.FindUser(session.email);
    const Json::Value* field = Member(msg, "skybin_account");
    std::optional<int64_t> id = urlAccount;
    if (field) {
        const auto given = IntMember(msg, "skybin_account");
        if (!given) {
            error = "skybin_account is not a number.";
            return nullptr;
        }
        if (urlAccount && *urlAccount != *given) {
            error = "skybin_account does not match the address.";
            return nullptr;
        }
        id = given;
    }
    if (!id && session.transaction) id = session.transaction->account;
    if (!id) {
        error = "No hosting account selected.";
        return nullptr;
    }
    HostingAccount* account = user ? m_accounts.FindAccountOf(*user, *id) : nullptr;
    if (!account) {
        error = "The hosting account is not one of yours.";
        return nullptr;
    }
    if (account->status != "active") {
        error = "The hosting account is not active.";
        return nullptr;
    }
    return account;
}

Transaction& Service::OpenTransaction(Session& session, const HostingAccount& account) {
    // An open transaction is reused as it is; callers check beforehand that it belongs to the same
    // account.
    if (!session.transaction) {
        Transaction transaction;
        transaction.account = account.id;
        transaction.slug = account.slug;
        // Each session stages into its own folder, named by the session id.
        transaction.stagingKey = session.id;
        session.transaction = std::move(transaction);
    }
    // Every use refreshes lastActivity, the time IdleSince compares against.
    session.transaction->lastActivity = std::chrono::steady_clock::now();
    return *session.transaction;
}

void Service::EndTransaction(Session& session) {
    if (!session.transaction) return;
    // Staging goes first, then the tokens, so no upload address of this transaction resolves
    // afterwards.
    m_sites.DiscardStaging(session.transaction->stagingKey);
    m_sessions.DropTokensOf(session.id);
    session.transaction.reset();
}

Json::Value Service::DecideEntry(Session& session, Transaction& transaction, const Json::Value& entry,
                                 int64_t usedBytes, const std::string& baseUrl) {
    const Json::Value* idValue = Member(entry, "id");
    // An entry with no numeric id gets a null value: Manifest leaves it out of the reply, and
    // RequestUpload turns it into a malformed failure.
    if (!idValue || !(idValue->isUInt64() || idValue->isInt64())) return Json::Value();
    const uint64_t id = idValue->asUInt64();
    const auto type = StringMember(entry, "type");
    const auto name = StringMember(entry, "name");
    const auto path = StringMember(entry, "path");
    const Json::Value* sizeValue = Member(entry, "size");
    if (!type || !name || !path || !sizeValue || !sizeValue->isUInt64())
        return Refusal(id, kMalformed, 2, "Malformed file entry.");
    const auto folder = CleanRelativePath(*path);
    if (!folder || !IsSafeComponent(*name)) return Refusal(id, kNotAllowed, 2, "The name or path is not allowed.");
    // Entries other than files, such as folders, are acknowledged with upload_code 0 once their
    // path passes, and nothing else is done for them.
    if (*type != "file") {
        Json::Value v;
        v["id"] = Json::UInt64(id);
        v["upload_code"] = 0;
        return v;
    }
    const std::string hash = StringMember(entry, "hash").value_or("");
    if (!IsMd5Hex(hash)) return Refusal(id, kMalformed, 2, "The file entry has no valid digest.");
    // The size is capped at a quarter of INT64_MAX so that adding it to used and reserved bytes
    // below cannot overflow.
    const int64_t size = static_cast<int64_t>(std::min<uint64_t>(sizeValue->asUInt64(), INT64_MAX / 4));
    const std::string rel = JoinRelative(*folder, *name);

    const auto published = m_sites.Stat(transaction.slug, rel);
    if (published && published->isDir) return Refusal(id, kConflict, 2, "A folder of that name exists.");
    // An unchanged file, with the same size and digest as the published one, needs no upload;
    // Md5Of gives an empty string on failure, which can never equal a 32-digit hash.
    if (published && published->size == size && m_sites.Md5Of(transaction.slug, rel) == hash) {
        Json::Value v;
        v["id"] = Json::UInt64(id);
        v["upload_code"] = 0;
        return v;
    }

    // Storage once every open transaction of the user is published: the
    // quota belongs to the account, not to one session.
    const auto old = transaction.pending.find(rel);
    // replaces is the size of the file being overwritten, freed when the new one is published.
    const int64_t replaces = published ? published->size : 0;
    // Example: 900 bytes used, R bytes reserved by the user's other pending uploads, and a
    // 100-byte file replacing a 40-byte one give 960 + R; with a quota of 1000 any R above 40 is
    // refused.
    const int64_t projected = usedBytes +
                              ReservedBytes(session.email, old == transaction.pending.end() ? nullptr : &old->second) +
                              size - replaces;
    if (projected > m_options.quotaBytes) {
        // A warning per file; the close then refuses the transaction.
        transaction.overQuota = true;
        return Refusal(id, kAccountFull, 1, kAccountFullText);
    }

    // Re-announcing a path replaces its pending entry: the old token is dropped so its address
    // stops working, and the new entry starts as not received.
    if (old != transaction.pending.end()) m_sessions.DropToken(old->second.token);
    PendingUpload pending;
    pending.size = size;
    pending.replaces = replaces;
    pending.md5 = hash;
    pending.token = RandomToken(16);
    transaction.pending[rel] = pending;
    // Tokens and pending entries are added together, which FindUpload relies on when it looks the
    // path up.
    m_sessions.AddToken(pending.token, session.id, rel);
    Json::Value v;
    v["id"] = Json::UInt64(id);
    v["upload_code"] = 1;
    v["upload_url"] = baseUrl + "/upload/" + pending.token;
    return v;
}

HttpResult Service::Manifest(Session& session, const Json::Value& msg, std::optional<int64_t> urlAccount,
                             const std::string& baseUrl) {
    std::string error;
    HostingAccount* account = ResolveAccount(session, msg, urlAccount, error);
    if (!account) return JsonResult(Failed(200100, session.id, kNotAllowed, error));
    // One session holds one transaction, so a manifest for a second account is refused until the
    // first is closed.
    if (session.transaction && session.transaction->account != account->id)
        return JsonResult(Failed(200100, session.id, kConflict, "A transaction for another account is open."));
    const Json::Value* files = Member(msg, "files");
    if (!files || !files->isArray()) return JsonResult(Failed(200100, session.id, kMalformed, "Missing \"files\"."));
    // The transaction is opened only after the message is checked, so a malformed manifest opens
    // nothing.
    Transaction& transaction = OpenTransaction(session, *account);
    // Used bytes are read once and shared by every entry of this manifest.
    const int64_t used = UsedBytesOf(session.email);
    Json::Value answers(Json::arrayValue);
    for (const Json::Value& entry : *files) {
        Json::Value answer = DecideEntry(session, transaction, entry, used, baseUrl);
        if (!answer.isNull()) answers.append(answer);
    }
    Json::Value reply = Response(200100, session.id);
    reply["files"] = answers;
    return JsonResult(reply);
}

HttpResult Service::RequestUpload(Session& session, const Json::Value& msg, std::optional<int64_t> urlAccount,
                                  const std::string& baseUrl) {
    std::string error;
    HostingAccount* account = nullptr;
    // A site given by slug is looked up only when neither the message nor the address names an
    // account; if several of the user's accounts share the slug, the last one wins, and an
    // anonymous session finds none.
    if (const auto site = StringMember(msg, "site"); site && !Member(msg, "skybin_account") && !urlAccount) {
        if (User* user = m_accounts.FindUser(session.email))
            for (HostingAccount& candidate : user->accounts)
                if (candidate.slug == *site) account = &candidate;
        if (!account) error = "No such site.";
    } else {
        account = ResolveAccount(session, msg, urlAccount, error);
    }
    if (!account) return JsonResult(Failed(300100, session.id, kNotAllowed, error));
    if (session.transaction && session.transaction->account != account->id)
        return JsonResult(Failed(300100, session.id, kConflict, "A transaction for another account is open."));
    const Json::Value* file = Member(msg, "file");
    if (!file || !file->isObject()) return JsonResult(Failed(300100, session.id, kMalformed, "Missing \"file\"."));
    const Json::Value answer =
        DecideEntry(session, OpenTransaction(session, *account), *file, UsedBytesOf(session.email), baseUrl);
    if (answer.isNull()) return JsonResult(Failed(300100, session.id, kMalformed, "The file entry has no id."));
    // Any reason, a quota warning included, fails the request here, although DecideEntry has
    // already marked the transaction over quota in that case.
    if (Member(answer, "reason_severity"))
        return JsonResult(Failed(300100, session.id, IntMember(answer, "reason_code").value_or(kMalformed),
                                 StringMember(answer, "reason_description").value_or("")));
    Json::Value reply = Response(300100, session.id);
    // upload_url is present only when an upload is wanted, that is with upload_code 1.
    for (const char* key : {"id", "upload_code", "upload_url"})
        if (const Json::Value* v = Member(answer, key)) reply[key] = *v;
    return JsonResult(reply);
}

std::optional<HttpResult> Service::FindUpload(const std::string& token, const Caller& caller, Session*& session,
                                              PendingUpload*& pending) {
    const auto found = m_sessions.FindToken(token);
    // Checks run in order: the token, then its session and transaction, then that the caller
    // signed in as the session's user.
    if (!found) return HeadersError(kNotFound, "Unknown upload address.", 404);
    const auto& [sessionId, rel] = *found;
    session = m_sessions.Find(sessionId);
    if (!session || !session->transaction) return HeadersError(kSessionUnknown, "Session unknown or expired.");
    if (!caller.email || *caller.email != session->email) return AuthRequired("Invalid user name or password.");
    // at() relies on every live token having a pending entry at its path; DecideEntry adds the two
    // together, and EndTransaction drops all tokens before the transaction goes.
    pending = &session->transaction->pending.at(rel);
    // Touching the transaction keeps an upload in progress from counting as idle.
    session->transaction->lastActivity = std::chrono::steady_clock::now();
    return std::nullopt;
}

UploadCheck Service::CheckUpload(const std::string& token, const Caller& caller,
                                 std::optional<uint64_t> declaredSize) {
    const std::lock_guard<std::mutex> guard(m_lock);
    // Idle transactions are dropped first, under the same lock as the lookup.
    DropIdleTransactions();
    UploadCheck check;
    Session* session = nullptr;
    PendingUpload* pending = nullptr;
    check.refusal = FindUpload(token, caller, session, pending);
    if (check.refusal) return check;
    // size is filled in even when the upload is refused, so the caller learns the expected length.
    check.size = pending->size;
    // A declared size that differs, or an expected size beyond maxBodyBytes, is refused at this
    // check; with no declared size only the limit applies.
    if ((declaredSize && *declaredSize != static_cast<uint64_t>(pending->size)) ||
        pending->size > m_options.maxBodyBytes)
        check.refusal = JsonResult(Failed(300200, session->id, kSizeMismatch, SizeMismatchText(*pending)));
    return check;
}

HttpResult Service::HandleUpload(const std::string& token, const std::optional<std::string>& bytes,
                                 const Caller& caller) {
    // The digest of a large upload is taken before the lock.
    const std::string md5 = bytes ? Md5Hex(*bytes) : std::string();
    // From here on everything runs under the lock, so the session and pending entry found cannot
    // be erased meanwhile.
    const std::lock_guard<std::mutex> guard(m_lock);
    Session* session = nullptr;
    PendingUpload* pending = nullptr;
    if (auto refusal = FindUpload(token, caller, session, pending)) return *refusal;
    // FindUpload hands back no path, so the token is looked up again; it still resolves because
    // FindUpload just found it under the same lock.
    const std::string rel = m_sessions.FindToken(token)->second;
    auto failed = [&](int code, const std::string& text) {
        Json::Value reply = Failed(300200, session->id, code, text);
        return JsonResult(reply);
    };
    if (m_options.faults.uploadFail) return failed(kServerError, "The upload failed (fault switch).");
    // A missing body fails as a size mismatch.
    if (!bytes || static_cast<int64_t>(bytes->size()) != pending->size)
        return failed(kSizeMismatch, SizeMismatchText(*pending));
    if (md5 != pending->md5) return failed(kDigestMismatch, "The upload does not match its MD5 digest.");
    std::string error;
    if (!m_sites.Stage(session->transaction->stagingKey, rel, *bytes, error)) {
        std::cerr << "skybin-local: " << error << std::endl;
        return failed(kServerError, "The upload could not be stored.");
    }
    // Only a stored upload marks the file received and retires its token; after any failure above,
    // the same address can be used again.
    pending->received = true;
    m_sessions.DropToken(token);
    return JsonResult(Response(300200, session->id));
}

HttpResult Service::Close(Session& session, const Json::Value& msg) {
    // With no reason_code the close counts as reason 3, a failed step, and only discards.
    const int64_t reason = IntMember(msg, "reason_code").value_or(3);
    // The fault switch refuses every close and ends any open transaction.
    if (m_options.faults.refuseClose) {
        EndTransaction(session);
        return JsonResult(Failed(400100, session.id, kAccountFull, kAccountFullText));
    }
    // Closing with no open transaction succeeds with nothing to do.
    if (!session.transaction) return JsonResult(Response(400100, session.id));
    Transaction& transaction = *session.transaction;
    // 1 and 4 close a transfer that ran to its end; 3 (a failed step) and
    // anything with bit 1 (stopped by the user) only discard it.
    const bool completed = reason == 1 || reason == 4;
    if (!completed) {
        EndTransaction(session);
        // Discarding is reported as success.
        return JsonResult(Response(400100, session.id));
    }
    // Every refusal ends the transaction, so its staging and tokens are gone and the client must
    // start over.
    auto refuse = [&](int code, const std::string& text) {
        EndTransaction(session);
        return JsonResult(Failed(400100, session.id, code, text));
    };
    if (transaction.overQuota) return refuse(kAccountFull, kAccountFullText);
    std::vector<std::string> rels;
    size_t missing = 0;
    // A single file not received refuses the whole transaction, so nothing is published in part.
    for (const auto& [rel, pending] : transaction.pending) {
        if (pending.received) rels.push_back(rel);
        else ++missing;
    }
    if (missing > 0)
        return refuse(kConflict, "The transaction is incomplete: " + std::to_string(missing) +
                                     " file(s) were not received.");
    // What the manifests reserved is an estimate when transactions of the
    // account overlap; the sites as they are now decide.
    int64_t after = UsedBytesOf(session.email);
    // Example: 800 bytes used and a pending a.txt of 300 bytes over a published 100-byte a.txt
    // give 1000; a folder at that path frees nothing.
    for (const auto& [rel, pending] : transaction.pending) {
        const auto published = m_sites.Stat(transaction.slug, rel);
        after += pending.size - (published && !published->isDir ? published->size : 0);
    }
    if (after > m_options.quotaBytes) return refuse(kAccountFull, kAccountFullText);
    std::string error;
    // Publish runs only when there is something to move; a transaction whose files were all
    // unchanged still succeeds.
    if (!rels.empty() && !m_sites.Publish(transaction.slug, transaction.stagingKey, rels, error)) {
        std::cerr << "skybin-local: " << error << std::endl;
        return refuse(kServerError, "The site could not be published.");
    }
    std::cerr << "skybin-local: published " << rels.size() << " file(s) to " << transaction.slug << std::endl;
    // On success the transaction also ends, which leaves the session free to open a new one.
    EndTransaction(session);
    return JsonResult(Response(400100, session.id));
}

}  // namespace skybin_local
