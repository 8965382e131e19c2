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

struct MessageRequest {
    std::string actionPath;
    std::optional<int64_t> urlAccount;  // from /api/skybin/a/<id>/
    std::string body;                   // the form body with "message"
    std::optional<Credentials> credentials;
    std::string baseUrl;  // scheme and host of the addresses handed out
};

class Service {
public:
    explicit Service(Options options);

    // Loads the accounts, applies --user, prepares the site folders.
    bool Start(std::string& error);

    HttpResult HandleMessage(const MessageRequest& request);
    HttpResult HandleUpload(const std::string& token, const std::string& bytes,
                            const std::optional<Credentials>& credentials);
    // The account module's fixed paths; nothing when the path is not one.
    std::optional<HttpResult> HandleAccountModule(const std::string& path, const std::string& body,
                                                  const std::optional<Credentials>& credentials,
                                                  const std::string& baseUrl);

    // Published files: the bytes of /sites/<slug>/<rel>, index.html for a folder.
    std::optional<std::string> SiteFile(const std::string& slug, const std::string& rel, std::string& name);
    std::optional<Post> FindPost(int64_t id);
    std::vector<std::string> SiteSlugs();

    static const std::map<int, std::string>& ActionPaths();
    // The value of one form parameter of an urlencoded body.
    static std::optional<std::string> FormValue(const std::string& body, const std::string& name);

private:
    using Reply = HttpResult;

    User* Authenticate(const std::optional<Credentials>& credentials);
    Json::Value AccountJson(const HostingAccount& account, const std::string& baseUrl) const;
    Json::Value UserJson(const User& user) const;
    int64_t UsedBytes(const User& user) const;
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
    // One file entry of a manifest or an upload request -> its reply entry.
    Json::Value DecideEntry(Session& session, Transaction& transaction, const Json::Value& entry,
                            const std::string& baseUrl);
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
