// The HTTP(S) side of skybin-local: routes, credentials, fault switches,
// the request log, and the published sites served back.
#pragma once

#include "Options.h"
#include "Service.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace httplib {
class Server;
struct Request;
}

namespace skybin_local {

class HttpFront {
public:
    HttpFront(Service& service, const Options& options);
    ~HttpFront();

    // Binds, prints "listening on ..." and serves until Stop(). Returns the
    // process exit code.
    int Run();
    void Stop();

private:
    // What a POST or PUT may send, decided from its headers alone.
    struct Admission {
        Caller caller;
        std::optional<HttpResult> refusal;
        uint64_t bodyLimit = 0;
    };
    Admission Admit(const httplib::Request& req);
    void InstallRoutes();
    // Waits for the stall fault; cut short by Stop().
    void Stall(long ms);

    Service& m_service;
    const Options& m_options;
    std::unique_ptr<httplib::Server> m_server;
    std::string m_scheme;
    int m_port = 0;
    std::atomic<long> m_requests{0};
    std::mutex m_stopLock;
    std::condition_variable m_stopped;
    bool m_stopping = false;
};

}  // namespace skybin_local
