#include "HttpFront.h"

#include "Crypto.h"
#include "Replies.h"

#include <httplib.h>

#include <charconv>
#include <iostream>
#include <mutex>
#include <regex>

namespace skybin_local {

namespace {

// Only the "Basic" scheme counts, matched case-sensitively. The split is at the first ':', so a
// password may contain colons but an email may not; "a@b:x:y" gives email "a@b" and password
// "x:y".
std::optional<Credentials> ParseCredentials(const httplib::Request& req) {
    const std::string header = req.get_header_value("Authorization");
    if (header.rfind("Basic ", 0) != 0) return std::nullopt;
    const std::string decoded = Base64Decode(header.substr(6));
    const auto colon = decoded.find(':');
    if (colon == std::string::npos) return std::nullopt;
    return Credentials{decoded.substr(0, colon), decoded.substr(colon + 1)};
}

// The extension after the last '.' is lower-cased before lookup, so "Index.HTML" is served as
// HTML. No dot or an unlisted extension gives application/octet-stream.
const char* ContentType(const std::string& name) {
    static const std::map<std::string, const char*> types = {
        {"html", "text/html; charset=utf-8"}, {"htm", "text/html; charset=utf-8"}, {"css", "text/css"},
        {"js", "text/javascript"}, {"json", "application/json"}, {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"},
        {"png", "image/png"}, {"gif", "image/gif"}, {"webp", "image/webp"}, {"svg", "image/svg+xml"},
        {"ico", "image/x-icon"}, {"txt", "text/plain; charset=utf-8"}, {"xml", "application/xml"}};
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return "application/octet-stream";
    std::string ext = name.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto it = types.find(ext);
    return it == types.end() ? "application/octet-stream" : it->second;
}

// Bodies are read here rather than by the library, whose own reading caps
// form bodies at a few kilobytes (a long manifest page is larger). A caller
// without verified credentials needs no more than a login or a new account.
constexpr size_t kAnonymousBodyBytes = size_t{64} << 10;

// TooLarge is kept apart from Broken so an oversized upload can still get the service's own
// answer.
enum class BodyRead { Complete, TooLarge, Broken };

// Returning false from the callback makes the reader stop and return false. A chunk that would
// push the body past the limit is refused whole, and tooLarge tells that case from a failed read.
BodyRead ReadBody(const httplib::ContentReader& reader, uint64_t limit, std::string& body) {
    bool tooLarge = false;
    const bool read = reader([&](const char* data, size_t length) {
        if (body.size() + length > limit) {
            tooLarge = true;
            return false;
        }
        body.append(data, length);
        return true;
    });
    return read ? BodyRead::Complete : tooLarge ? BodyRead::TooLarge : BodyRead::Broken;
}

// Absent gives nullopt. A value that is not plain decimal, such as "", "-1", "12a" or one too
// large for 64 bits, gives UINT64_MAX, so it exceeds any limit and is refused.
std::optional<uint64_t> DeclaredLength(const httplib::Request& req) {
    if (!req.has_header("Content-Length")) return std::nullopt;
    const std::string text = req.get_header_value("Content-Length");
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return UINT64_MAX;
    return value;
}

// The engine may add a final "/" and the file's name after the address.
constexpr const char* kUploadPattern = R"(/upload/([0-9a-f]{32})(?:/[^/]*)?)";

void Apply(const HttpResult& result, httplib::Response& res) {
    res.status = result.status;
    for (const auto& [name, value] : result.headers) res.set_header(name, value);
    res.set_content(result.body, result.contentType);
}

// A refusal given before the body was read: the connection cannot carry
// another request after it.
void Refuse(const HttpResult& result, httplib::Response& res) {
    // Apply sets the status, the headers and then the content with its type.
    Apply(result, res);
    res.set_header("Connection", "close");
}

void HtmlPage(httplib::Response& res, int status, const std::string& title, const std::string& body) {
    // Only the title is escaped here; callers must escape anything they put in body themselves.
    res.status = status;
    res.set_content("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + HtmlEscape(title) +
                        "</title></head><body><h1>" + HtmlEscape(title) + "</h1>" + body + "</body></html>\n",
                    "text/html; charset=utf-8");
}

}  // namespace

// A non-empty certificate path selects TLS, with the key path used as given. A certificate that
// cannot be loaded is only detected in Run, through is_valid.
HttpFront::HttpFront(Service& service, const Options& options) : m_service(service), m_options(options) {
    if (!options.tlsCert.empty()) {
        m_server = std::make_unique<httplib::SSLServer>(options.tlsCert.c_str(), options.tlsKey.c_str());
        m_scheme = "https";
    } else {
        m_server = std::make_unique<httplib::Server>();
        m_scheme = "http";
    }
}

HttpFront::~HttpFront() = default;

void HttpFront::Stall(long ms) {
    std::unique_lock<std::mutex> lock(m_stopLock);
    // The predicate is checked before waiting and again on every wakeup, so a Stop that came
    // earlier returns at once and spurious wakeups do not end the stall.
    m_stopped.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stopping; });
}

void HttpFront::Stop() {
    {
        // The flag is set under the lock before notify_all, so a Stall between checking the
        // predicate and waiting cannot miss it.
        const std::lock_guard<std::mutex> guard(m_stopLock);
        m_stopping = true;
    }
    m_stopped.notify_all();
    // This makes listen_after_bind in Run return.
    m_server->stop();
}

HttpFront::Admission HttpFront::Admit(const httplib::Request& req) {
    Admission admission;
    // Identify receives nullopt when the header is absent or malformed. A request that sends
    // "Expect: 100-continue" passes through here twice: once in the continue handler and once in
    // its route.
    admission.caller = m_service.Identify(ParseCredentials(req));
    const std::optional<uint64_t> declared = DeclaredLength(req);
    std::smatch match;
    static const std::regex uploadPath(kUploadPattern);
    if (std::regex_match(req.path, match, uploadPath)) {
        // An upload's limit and any refusal come from the service's check of its 32-digit hex id
        // and the declared length.
        const UploadCheck check = m_service.CheckUpload(match[1].str(), admission.caller, declared);
        admission.refusal = check.refusal;
        admission.bodyLimit = static_cast<uint64_t>(check.size);
        return admission;
    }
    // A caller with an email gets the configured maximum; anyone else gets 64 KiB.
    admission.bodyLimit =
        admission.caller.email ? static_cast<uint64_t>(m_options.maxBodyBytes) : uint64_t{kAnonymousBodyBytes};
    // Only a declared length is checked here. A body sent without Content-Length is limited while
    // it is read.
    if (declared && *declared > admission.bodyLimit)
        admission.refusal = HeadersError(kMalformed, "The request body is too large.", 413);
    return admission;
}

void HttpFront::InstallRoutes() {
    httplib::Server& server = *m_server;
    // Only the host names this server answers to go into the addresses it
    // hands out; anything else falls back to the bound address.
    auto baseUrl = [this](const httplib::Request& req) {
        // A Host such as "localhost:8443" is used as is. One with '/', '@', spaces or more than
        // five port digits falls back to the bound address.
        static const std::regex hostPattern(R"(^[A-Za-z0-9.-]{1,253}(:[0-9]{1,5})?$)");
        const std::string host = req.get_header_value("Host");
        if (std::regex_match(host, hostPattern)) return m_scheme + "://" + host;
        return m_scheme + "://127.0.0.1:" + std::to_string(m_port);
    };

    server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        // Requests are numbered from 1, so dropAfter N lets the first N through.
        const long number = ++m_requests;
        const Faults& faults = m_options.faults;
        if (faults.dropAfter && number > *faults.dropAfter) {
            // Headers promise a body that never comes: the client sees a dropped connection.
            res.set_content_provider(64, "application/json",
                                     [](size_t, size_t, httplib::DataSink&) { return false; });
            return httplib::Server::HandlerResponse::Handled;
        }
        if (faults.stallMs) Stall(*faults.stallMs);
        // The HTML fault answers with status 200, so only the page's content type and body show
        // that something is wrong.
        if (faults.html && req.method == "POST" && req.path.rfind("/api/skybin/", 0) == 0) {
            HtmlPage(res, 200, "Service unavailable", "<p>The service is down for maintenance.</p>");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    // A client that waits for "100 Continue" learns of a refusal before it
    // sends the body.
    server.set_expect_100_continue_handler([this](const httplib::Request& req, httplib::Response& res) {
        // Other methods are always told to continue.
        if (req.method != "POST" && req.method != "PUT") return 100;
        const Admission admission = Admit(req);
        if (!admission.refusal) return 100;
        Refuse(*admission.refusal, res);
        // The library writes this answer without its usual length header.
        res.set_header("Content-Length", std::to_string(res.body.size()));
        // Returning the refusal's status instead of 100 makes the library send this answer in
        // place of "100 Continue".
        return res.status;
    });

    server.Post(R"(/api/skybin/.*)", [this, baseUrl](const httplib::Request& req, httplib::Response& res,
                                                     const httplib::ContentReader& reader) {
        // Credentials and the body's size are checked before the body is read.
        const Admission admission = Admit(req);
        if (admission.refusal) return Refuse(*admission.refusal, res);
        std::string body;
        // The body is read with the limit from Admit, so a request without Content-Length is still
        // capped.
        switch (ReadBody(reader, admission.bodyLimit, body)) {
        case BodyRead::Complete: break;
        case BodyRead::TooLarge:
            return Refuse(HeadersError(kMalformed, "The request body is too large.", 413), res);
        case BodyRead::Broken:
            return Refuse(HeadersError(kMalformed, "The request body is incomplete.", 400), res);
        }
        // nullopt means the path is not one of the account module's, so it falls through to
        // message dispatch.
        if (auto module = m_service.HandleAccountModule(req.path, body, admission.caller, baseUrl(req))) {
            Apply(*module, res);
            return;
        }
        // The optional "a/<number>/" part carries an account, and the lazy action part drops a
        // final '/'. For example, "/api/skybin/a/1001/x/y/" gives account 1001 and action "x/y".
        static const std::regex messagePath(R"(^/api/skybin/(?:a/([0-9]{1,15})/)?([A-Za-z0-9._/~]+?)/?$)");
        std::smatch match;
        if (!std::regex_match(req.path, match, messagePath)) {
            Apply(HeadersError(kUnknownAction, "Unknown action.", 404), res);
            return;
        }
        MessageRequest request;
        // At most 15 digits, so stoll cannot go out of range.
        if (match[1].matched) request.urlAccount = std::stoll(match[1].str());
        request.actionPath = match[2].str();
        request.body = std::move(body);
        request.caller = admission.caller;
        request.baseUrl = baseUrl(req);
        Apply(m_service.HandleMessage(request), res);
    });

    // The upload's address, session and credentials are checked before its
    // body is read, and no more is read than the manifest announced.
    auto upload = [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
        const Admission admission = Admit(req);
        if (admission.refusal) return Refuse(*admission.refusal, res);
        std::string body;
        // TooLarge is not refused here: HandleUpload receives no bytes and still writes the
        // answer.
        const BodyRead read = ReadBody(reader, admission.bodyLimit, body);
        if (read == BodyRead::Broken)
            return Refuse(HeadersError(kMalformed, "The upload is incomplete.", 400), res);
        std::optional<std::string> bytes;
        if (read == BodyRead::Complete) bytes = std::move(body);
        const HttpResult result = m_service.HandleUpload(req.matches[1].str(), bytes, admission.caller);
        // An oversized body was only partly read, so the connection is closed after this answer.
        if (read == BodyRead::TooLarge) return Refuse(result, res);
        Apply(result, res);
    };
    server.Put(kUploadPattern, upload);
    // Uploads are accepted by both PUT and POST on the same address.
    server.Post(kUploadPattern, upload);

    server.Get(R"(/sites/([a-z0-9-]+)(/.*)?)", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string slug = req.matches[1].str();
        if (!req.matches[2].matched) {
            // A site's address as people type it: its pages link relative
            // to the folder, so they are served below the final "/". The
            // API itself never redirects.
            res.set_redirect("/sites/" + slug + "/", 301);
            return;
        }
        std::string name;
        // SiteFile also fills in the file's name, which sets the content type.
        if (const auto bytes = m_service.SiteFile(slug, req.matches[2].str(), name)) {
            res.set_content(*bytes, ContentType(name));
        } else {
            HtmlPage(res, 404, "Not found", "<p>No such page.</p>");
        }
    });

    server.Get(R"(/posts/([0-9]{1,15}))", [this](const httplib::Request& req, httplib::Response& res) {
        // At most 15 digits keeps stoll in range. The title is escaped by HtmlPage and the
        // contents here.
        if (const auto post = m_service.FindPost(std::stoll(req.matches[1].str())))
            HtmlPage(res, 200, post->title, "<div>" + HtmlEscape(post->contents) + "</div>");
        else
            HtmlPage(res, 404, "Not found", "<p>No such post.</p>");
    });

    // The same fixed page is returned for all three names.
    server.Get(R"(/skybin/(login|dashboard|plans))", [](const httplib::Request& req, httplib::Response& res) {
        HtmlPage(res, 200, "Skybin (local): " + req.matches[1].str(),
                 "<p>This local stand-in has no web pages of its own beyond the published sites.</p>"
                 "<p><a href=\"/\">Published sites</a></p>");
    });

    server.Get("/", [this](const httplib::Request&, httplib::Response& res) {
        std::string list = "<ul>";
        for (const std::string& slug : m_service.SiteSlugs())
            list += "<li><a href=\"/sites/" + HtmlEscape(slug) + "/\">" + HtmlEscape(slug) + "</a></li>";
        HtmlPage(res, 200, "Skybin (local)", list + "</ul>");
    });

    server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        // Method, path and status only: never headers or bodies, which carry credentials.
        // Requests end on several threads at once: each line goes out whole.
        static std::mutex lock;
        // The line is built before the lock is taken, so the lock is held only for the write.
        const std::string line = "skybin-local: " + req.method + " " + req.path + " " + std::to_string(res.status) + "\n";
        const std::lock_guard guard(lock);
        std::cerr << line << std::flush;
    });
}

int HttpFront::Run() {
    // For an SSLServer, this is false when the certificate or key cannot be loaded.
    if (!m_server->is_valid()) {
        std::cerr << "skybin-local: cannot load the TLS certificate or key" << std::endl;
        return 1;
    }
    // The library's limit is set to the largest body any caller may send; the tighter limits from
    // Admit apply when the body is read.
    m_server->set_payload_max_length(static_cast<size_t>(m_options.maxBodyBytes));
    m_server->set_read_timeout(30, 0);
    m_server->set_write_timeout(30, 0);
    InstallRoutes();
    // Port 0 means any free port, whose number is printed below. A failed bind leaves m_port at or
    // below zero.
    if (m_options.port == 0) {
        m_port = m_server->bind_to_any_port("127.0.0.1");
    } else if (m_server->bind_to_port("127.0.0.1", m_options.port)) {
        m_port = m_options.port;
    } else {
        m_port = -1;
    }
    if (m_port <= 0) {
        std::cerr << "skybin-local: cannot listen on 127.0.0.1:" << m_options.port << std::endl;
        return 1;
    }
    std::cout << "listening on " << m_scheme << "://127.0.0.1:" << m_port << std::endl;
    // A listen that ends because Stop was called still exits with 0.
    return m_server->listen_after_bind() || m_stopping ? 0 : 1;
}

}  // namespace skybin_local
