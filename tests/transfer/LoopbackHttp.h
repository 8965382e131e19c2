// Loopback HTTP and HTTPS servers for the engine's tests: cpp-httplib on
// 127.0.0.1, port 0, with a test CA and server certificates made at test
// time by the openssl command.
#pragma once

#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#include <httplib.h>
#include <netinet/tcp.h>

#include "TestCertificates.h"
#include "TestSupport.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// Runs an httplib server on a free loopback port until destroyed.
class LoopbackServer {
public:
    // Plain HTTP.
    LoopbackServer() : m_server(std::make_unique<httplib::Server>()) {}
    // HTTPS with the given certificate.
    LoopbackServer(const std::string& cert, const std::string& key)
        : m_server(std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str())), m_tls(true) {}
    ~LoopbackServer() { Stop(); }

    httplib::Server& server() { return *m_server; }

    bool Start() {
        m_server->set_read_timeout(5, 0);
        m_server->set_write_timeout(5, 0);
        // Without TCP_NODELAY each small reply waits for a delayed ACK.
        m_server->set_socket_options([](socket_t sock) {
            const int yes = 1;
            setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
            setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        });
        m_port = m_server->bind_to_any_port("127.0.0.1");
        if (m_port <= 0) return false;
        m_thread = std::thread([this] { m_server->listen_after_bind(); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!m_server->is_running() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return m_server->is_running();
    }
    void Stop() {
        stopping = true;
        if (m_thread.joinable()) {
            m_server->stop();
            m_thread.join();
        }
    }
    int port() const { return m_port; }
    std::string url(const std::string& path = "/") const {
        return std::string(m_tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port) + path;
    }

    std::atomic<bool> stopping{false};

private:
    std::unique_ptr<httplib::Server> m_server;
    bool m_tls = false;
    int m_port = 0;
    std::thread m_thread;
};
