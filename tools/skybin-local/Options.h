// Command-line options of skybin-local.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace skybin_local {

struct DemoUser {
    std::string email;
    std::string password;
};

// Fault switches for tests.
struct Faults {
    std::optional<long> dropAfter;      // requests after the N-th lose their connection
    std::optional<long> stallMs;        // every request waits this long before its answer
    bool html = false;                  // protocol messages are answered with an HTML page
    bool uploadFail = false;            // every upload is answered as failed
    bool refuseClose = false;           // every close is refused with the quota error
    std::optional<long> expireAfter;    // a session is forgotten after N of its messages
    std::optional<long> slowLoginMs;    // every password check takes this long
};

struct Options {
    std::filesystem::path root;
    int port = 8787;
    std::string tlsCert;
    std::string tlsKey;
    std::vector<DemoUser> users;
    int64_t quotaBytes = 524288000;
    int64_t maxBodyBytes = int64_t{512} << 20;  // largest request body of a logged-in user
    long idleTransactionSeconds = 3600;         // an open transaction idle this long is dropped
    Faults faults;
    std::filesystem::path makeCertDir;
    bool help = false;
};

// Parses argv; false with a message in `error` on bad usage.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error);
const char* HelpText();

}  // namespace skybin_local
