// A bare TCP server for faults httplib cannot make: it closes a connection
// at once, or after part of the request, or after the whole request without
// an answer, or answers 200 after reading the whole request (recording the
// bodies of whole requests).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class RawServer {
public:
    enum class Action { CloseAtOnce, CloseAfterSomeBytes, CloseAfterRequest, Answer200 };

    // `plan(n)` chooses what to do with the n-th connection (from 0).
    explicit RawServer(std::function<Action(int)> plan) : m_plan(std::move(plan)) {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        listen(m_listener, 8);
        m_thread = std::thread([this] { Run(); });
    }
    ~RawServer() {
        m_stop = true;
        m_thread.join();
        close(m_listener);
    }
    int port() const { return m_port; }
    std::vector<std::string> bodies() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_bodies;
    }
    int connections() const { return m_connections; }

private:
    void Run() {
        while (!m_stop) {
            pollfd waiting{m_listener, POLLIN, 0};
            if (poll(&waiting, 1, 20) <= 0) continue;
            const int client = accept(m_listener, nullptr, nullptr);
            if (client < 0) continue;
            Serve(client, m_plan(m_connections++));
            close(client);
        }
    }
    bool ReadSome(int client, std::string& data) {
        pollfd readable{client, POLLIN, 0};
        if (poll(&readable, 1, 3000) <= 0) return false;
        char chunk[65536];
        const ssize_t got = recv(client, chunk, sizeof chunk, 0);
        if (got <= 0) return false;
        data.append(chunk, static_cast<size_t>(got));
        return true;
    }
    void Serve(int client, Action action) {
        if (action == Action::CloseAtOnce) return;
        std::string data;
        while (data.size() < 70000 && ReadSome(client, data)) {
            if (action != Action::CloseAfterSomeBytes && data.find("\r\n\r\n") != std::string::npos) break;
        }
        if (action == Action::CloseAfterSomeBytes) return;
        const size_t headerEnd = data.find("\r\n\r\n");
        if (headerEnd == std::string::npos) return;
        size_t expected = 0;
        const size_t field = data.find("Content-Length: ");
        if (field != std::string::npos && field < headerEnd) expected = std::stoul(data.substr(field + 16));
        while (data.size() < headerEnd + 4 + expected && ReadSome(client, data)) {
        }
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_bodies.push_back(data.substr(headerEnd + 4));
        }
        if (action == Action::CloseAfterRequest) return;
        const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
        send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
    }

    std::function<Action(int)> m_plan;
    int m_listener = -1;
    int m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::mutex m_lock;
    std::vector<std::string> m_bodies;
};
