// The stand-in's service: accounts, sessions, transactions and sites behind
// one lock. The HTTP front (HttpFront) parses requests and hands them here.
#pragma once

#include "AccountStore.h"
#include "Options.h"
#include "Replies.h"
#include "Sessions.h"
#include "SiteStore.h"

#include <json/value.h>

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace skybin_local {

struct Credentials {
    std::string email;
    std::string password;
};

// Who sent a request, as far as its credentials tell.
struct Caller {
    bool gaveCredentials = false;
    std::optional<std::string> email;  // set once the password is verified
};

// What an upload may send, decided before its body is read.
struct UploadCheck {
    std::optional<HttpResult> refusal;
    int64_t size = 0;  // the body's size, as the manifest said
};

struct MessageRequest {
    std::string actionPath;
    std::optional<int64_t> urlAccount;  // from /api/skybin/a/<id>/
    std::string body;                   // the form body with "message"
    Caller caller;
    std::string baseUrl;  // scheme and host of the addresses handed out
};

class Service {
public:
    explicit Service(Options options);

    // Loads the accounts, applies --user, prepares the site folders.
    bool Start(std::string& error);

    // Verifies credentials; the password hash runs without the lock, so a
    // slow login holds up no other request.
    Caller Identify(const std::optional<Credentials>& credentials);

    HttpResult HandleMessage(const MessageRequest& request);
    // The upload's address, session and caller, and the size its body must
    // have (`declaredSize` is the Content-Length, when one was sent).
    UploadCheck CheckUpload(const std::string& token, const Caller& caller, std::optional<uint64_t> declaredSize);
    // `bytes` is nothing when the body ran past the size CheckUpload gave.
    HttpResult HandleUpload(const std::string& token, const std::optional<std::string>& bytes, const Caller& caller);
    // The account module's fixed paths; nothing when the path is not one.
    std::optional<HttpResult> HandleAccountModule(const std::string& path, const std::string& body,
                                                  const Caller& caller, const std::string& baseUrl);

    // Published files: the bytes of /sites/<slug>/<rel>, index.html for a folder.
    std::optional<std::string> SiteFile(const std::string& slug, const std::string& rel, std::string& name);
    std::optional<Post> FindPost(int64_t id);
    std::vector<std::string> SiteSlugs();

    static const std::map<int, std::string>& ActionPaths();
    // The value of one form parameter of an urlencoded body.
    static std::optional<std::string> FormValue(const std::string& body, const std::string& name);

private:
    using Reply = HttpResult;

    User* CallerUser(const Caller& caller);
    Json::Value AccountJson(const HostingAccount& account, const std::string& baseUrl) const;
    Json::Value UserJson(const User& user) const;
    int64_t UsedBytes(const User& user) const;
    int64_t UsedBytesOf(const std::string& email);
    // Bytes the open transactions of the user's sessions wait for, less what
    // they replace; `skip` (a transaction's entry) is left out.
    int64_t ReservedBytes(const std::string& email, const PendingUpload* skip) const;
    bool SaveAccounts(std::string& error);

    // Library messages, by number.
    Reply Connect(const Json::Value& msg, User* user, const std::string& baseUrl);
    Reply UserInfo(Session& session, const std::string& baseUrl);
    Reply CreateAccount(Session& session, const std::string& baseUrl);
    Reply Manifest(Session& session, const Json::Value& msg, std::optional<int64_t> urlAccount, const std::string& baseUrl);
    Reply RequestUpload(Session& session, const Json::Value& msg, std::optional<int64_t> urlAccount,
                        const std::string& baseUrl);
    Reply Close(Session& session, const Json::Value& msg);
    Reply FileOperation(Session& session, int messageId, const Json::Value& msg, std::optional<int64_t> urlAccount);

    // The hosting account a message works on; nullptr with an error text.
    HostingAccount* ResolveAccount(Session& session, const Json::Value& msg, std::optional<int64_t> urlAccount,
                                   std::string& error);
    // One file entry of a manifest or an upload request -> its reply entry;
    // `usedBytes` is what the user's published sites hold.
    Json::Value DecideEntry(Session& session, Transaction& transaction, const Json::Value& entry,
                            int64_t usedBytes, const std::string& baseUrl);
    // The pending upload of a token, checked against its session and caller.
    std::optional<HttpResult> FindUpload(const std::string& token, const Caller& caller, Session*& session,
                                         PendingUpload*& pending);
    // Ends the sessions whose transaction saw no message or upload for the
    // idle time, and discards their staged uploads.
    void DropIdleTransactions();
    Transaction& OpenTransaction(Session& session, const HostingAccount& account);
    void EndTransaction(Session& session);
    void EraseSession(const std::string& id);

    Options m_options;
    AccountStore m_accounts;
    SiteStore m_sites;
    Sessions m_sessions;
    std::mutex m_lock;
};

}  // namespace skybin_local
