/*
 * Turns the command line into an Options value and holds the usage text. ParseOptions walks argv
 * once, takes each option's value from the next argument and checks numbers through ToNumber. Each
 * --fault spec goes to ParseFault, which fills the Faults switches. Checks that span options (a
 * required root, paired TLS files) run only after the whole line is read, and they are skipped
 * when help or certificate writing is asked for.
 */
#include "Options.h"

#include <cerrno>
#include <cstdlib>

namespace skybin_local {

namespace {

// Accepts only a whole base-10 number inside [min, max]: "12abc" fails on the trailing text, a
// value beyond long long sets errno, and "70000" fails a 65535 maximum. Empty text is refused up
// front, because strtoll would leave end on the terminator and the check would pass it as 0.
bool ToNumber(const std::string& text, long long min, long long max, long long& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < min || v > max) return false;
    out = v;
    return true;
}

bool ParseFault(const std::string& spec, Faults& faults, std::string& error) {
    // The name is everything before the first colon and the argument everything after it, so
    // "stall:" has an empty argument just like "stall".
    const auto colon = spec.find(':');
    const std::string name = spec.substr(0, colon);
    const std::string arg = colon == std::string::npos ? std::string() : spec.substr(colon + 1);
    long long n = 0;
    // An empty argument takes the fault's default, so "stall" gives 60000 ms and "drop" gives 0.
    // Otherwise the number must lie in [0, max], so "stall:700000" is refused with an error.
    auto number = [&](long long fallback, long long max) {
        if (arg.empty()) {
            n = fallback;
            return true;
        }
        if (ToNumber(arg, 0, max, n)) return true;
        error = "bad number in --fault " + spec;
        return false;
    };
    if (name == "drop") {
        if (!number(0, 1'000'000'000)) return false;
        faults.dropAfter = static_cast<long>(n);
    } else if (name == "stall") {
        if (!number(60000, 600000)) return false;
        faults.stallMs = static_cast<long>(n);
    } else if (name == "expire-session") {
        if (!number(1, 1'000'000'000)) return false;
        faults.expireAfter = static_cast<long>(n);
    } else if (name == "slow-login") {
        if (!number(5000, 600000)) return false;
        faults.slowLoginMs = static_cast<long>(n);
    } else if (name == "html" && arg.empty()) {
        faults.html = true;
    } else if (name == "upload-fail" && arg.empty()) {
        faults.uploadFail = true;
    } else if (name == "refuse-close" && arg.empty()) {
        faults.refuseClose = true;
    } else {
        error = "unknown fault: " + spec;
        return false;
    }
    return true;
}

}  // namespace

// The defaults printed here must match those in Options and the fallbacks in ParseFault, for
// example quota 524288000 and body size 536870912, which is 512 << 20.
const char* HelpText() {
    return R"(Usage: skybin-local --root DIR [options]
       skybin-local --make-cert DIR

A local stand-in of the Skybin hosting service: accounts, publishing
transactions, uploads and the published sites, kept under --root.

Options:
  --root DIR               folder for accounts, staging and published sites
  --port N                 port on 127.0.0.1 (default 8787; 0 picks a free port)
  --tls-cert FILE          serve HTTPS with this certificate (PEM) ...
  --tls-key FILE           ... and this private key (PEM)
  --user EMAIL:PASSWORD    create (or reset the password of) a demo account with
                           one active hosting account; may be repeated
  --quota-bytes N          storage per user in bytes (default 524288000)
  --max-body-bytes N       largest request body a logged-in user may send
                           (default 536870912); others may send 64 KiB
  --idle-transaction-seconds N
                           drop a publishing transaction (and its session) after
                           N seconds without activity (default 3600)
  --fault NAME[:N]         fault switch for tests; may be repeated:
                             drop[:N]            drop the connection of every request after the N-th (0)
                             stall[:MS]          wait MS milliseconds before each answer (60000)
                             html                answer protocol messages with an HTML page
                             upload-fail         answer every upload as failed
                             refuse-close        refuse every close with the quota error
                             expire-session[:N]  forget a session after N of its messages (1)
                             slow-login[:MS]     take MS milliseconds for every password check (5000)
  --make-cert DIR          write a self-signed certificate for 127.0.0.1 and
                           localhost to DIR/skybin-local.crt and DIR/skybin-local.key
                           and exit; give the .crt to the client as its CA file
  --help                   show this text

When ready it prints "listening on http://127.0.0.1:PORT" (or https).
Addresses: API /api/skybin/, account API /api/skybin/a/<id>/, uploads
/upload/<token>, published sites /sites/<slug>/.
)";
}

bool ParseOptions(int argc, char** argv, Options& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Consumes the next argument as this option's value by advancing the loop index, so the
        // value is never read as an option itself. A last option with nothing after it is an
        // error.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        long long n = 0;
        // The option's value as a number in [min, max].
        auto number = [&](long long min, long long max, const char* what) {
            if (!value(v)) return false;
            if (ToNumber(v, min, max, n)) return true;
            error = std::string("bad ") + what + ": " + v;
            return false;
        };
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--root") {
            if (!value(v)) return false;
            options.root = v;
        } else if (arg == "--port") {
            // Port 0 is accepted; the usage text says it picks a free port.
            if (!number(0, 65535, "port")) return false;
            options.port = static_cast<int>(n);
        } else if (arg == "--tls-cert") {
            if (!value(options.tlsCert)) return false;
        } else if (arg == "--tls-key") {
            if (!value(options.tlsKey)) return false;
        } else if (arg == "--user") {
            if (!value(v)) return false;
            // Splits at the first colon, so the password may contain colons but the email may not.
            // An empty email or an empty password is refused, and each --user adds one entry.
            const auto colon = v.find(':');
            if (colon == std::string::npos || colon == 0 || colon + 1 == v.size()) {
                error = "--user needs EMAIL:PASSWORD";
                return false;
            }
            options.users.push_back({v.substr(0, colon), v.substr(colon + 1)});
        } else if (arg == "--quota-bytes") {
            if (!number(0, INT64_MAX, "quota")) return false;
            options.quotaBytes = n;
        } else if (arg == "--max-body-bytes") {
            if (!number(1, INT64_MAX, "body size")) return false;
            options.maxBodyBytes = n;
        } else if (arg == "--idle-transaction-seconds") {
            if (!number(1, 1'000'000'000, "idle time")) return false;
            options.idleTransactionSeconds = static_cast<long>(n);
        } else if (arg == "--fault") {
            // Repeated --fault options fill the same Faults value, and a later spec with the same
            // name overwrites the earlier one.
            if (!value(v) || !ParseFault(v, options.faults, error)) return false;
        } else if (arg == "--make-cert") {
            if (!value(v)) return false;
            options.makeCertDir = v;
        } else {
            error = "unknown option: " + arg;
            return false;
        }
    }
    // Asking for help or for a certificate needs no root and no TLS pair, so those checks are
    // skipped.
    if (options.help || !options.makeCertDir.empty()) return true;
    if (options.root.empty()) {
        error = "--root DIR is required";
        return false;
    }
    if (options.tlsCert.empty() != options.tlsKey.empty()) {
        error = "--tls-cert and --tls-key go together";
        return false;
    }
    return true;
}

}  // namespace skybin_local
