// Real file servers for the transfer engine's tests, each started on a free
// loopback port by the test, bounded in time (a server outlives a crashed
// test by at most two minutes) and stopped at the end:
// - vsftpd for FTP and for explicit and implicit FTPS with its TLS settings
//   as shipped (a certificate from a test CA made at test time, RSA as a
//   stock install's own unless another is named);
// - pyftpdlib (run with /usr/bin/python3) with switches for faults and a
//   log of the commands it received;
// - OpenSSH's sshd with internal-sftp, an ed25519 host key made at test
//   time and password login.
// vsftpd and sshd log in a throwaway system user made for the server and
// removed with it; the password is random.
#pragma once

#include "TestCertificates.h"
#include "TestSupport.h"

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

// One test CA with a certificate for 127.0.0.1 ("good") per test process.
TestCertificates& SharedCertificates();

// A free TCP port on 127.0.0.1 (bound, read and released).
int FreeLoopbackPort();

// A child process with its output in a log file; stopped (TERM, then KILL)
// when destroyed.
class ServerProcess {
public:
    // `extraEnvironment` entries ("NAME=value") come on top of ours.
    ServerProcess(const std::vector<std::string>& argv, const std::filesystem::path& logFile,
                  const std::vector<std::string>& extraEnvironment = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool Running();
    // Waits until the port accepts connections, or the process ended.
    bool WaitForPort(int port, std::chrono::milliseconds limit = std::chrono::seconds(10));
    void Stop();

private:
    pid_t m_pid = -1;
};

// A system user for one server, removed when destroyed.
class ThrowawayUser {
public:
    explicit ThrowawayUser(const std::filesystem::path& home);
    ~ThrowawayUser();
    ThrowawayUser(const ThrowawayUser&) = delete;
    ThrowawayUser& operator=(const ThrowawayUser&) = delete;
    bool ok() const { return m_ok; }
    const std::string& name() const { return m_name; }
    const std::string& password() const { return m_password; }
    // Hands a file or folder tree to the user.
    void Own(const std::filesystem::path& path) const;

private:
    std::string m_name;
    std::string m_password;
    bool m_ok = false;
};

// What every file server offers a test.
class FileServer {
public:
    FileServer();
    virtual ~FileServer() = default;
    FileServer(const FileServer&) = delete;
    FileServer& operator=(const FileServer&) = delete;
    bool Started() const { return m_started; }
    int port() const { return m_port; }
    // The folder the server serves; the account's home.
    const std::filesystem::path& root() const { return m_root; }
    virtual std::string user() const = 0;
    virtual std::string password() const = 0;
    // Writes a file below root() that the server's account may change.
    virtual void Put(const std::string& relative, const std::string& bytes) const;
    void MakeFolder(const std::string& relative) const;
    // The server's log so far.
    std::string Log() const;

protected:
    TempDir m_dir{"file-server"};
    std::filesystem::path m_root;
    std::filesystem::path m_log;
    int m_port = 0;
    bool m_started = false;
    std::unique_ptr<ServerProcess> m_process;
    virtual void Own(const std::filesystem::path&) const {}
};

enum class FtpSecurity { Plain, ExplicitTls, ImplicitTls };

class VsftpdServer : public FileServer {
public:
    // `extraConfig`: lines added to the configuration ("max_per_ip=2\n").
    explicit VsftpdServer(FtpSecurity security = FtpSecurity::Plain, const std::string& extraConfig = {},
                          const std::string& certificate = "good-rsa");
    ~VsftpdServer() override { m_process.reset(); }  // before its user goes
    std::string user() const override { return m_user.name(); }
    std::string password() const override { return m_user.password(); }
    // "ftp://127.0.0.1:PORT/" or "ftps://..." for implicit TLS.
    std::string url(const std::string& path = "") const;
    std::string caFile() const { return SharedCertificates().ca(); }

private:
    void Own(const std::filesystem::path& path) const override { m_user.Own(path); }
    ThrowawayUser m_user;
    FtpSecurity m_security;
};

// pyftpdlib with faults: "drop-data-once" (the first data transfer is cut
// after 64 KB), "rename-550", "refuse-active", "login-530", "slow" (each
// command waits two seconds), "no-nested-cwd" (a CWD into more than one
// level is refused with 550), "tnftpd" (its greeting; "LIST -a" lists
// nothing), "drop-stor-after-3" (from the fourth upload on the connection
// is closed), "drop-stor-once" (the first upload closes the connection).
class FaultFtpServer : public FileServer {
public:
    explicit FaultFtpServer(const std::vector<std::string>& faults = {});
    std::string user() const override { return "tester"; }
    std::string password() const override { return m_password; }
    std::string url(const std::string& path = "") const;
    // The commands received, one a line, passwords masked.
    std::vector<std::string> Commands() const;
    // Switches faults on (those given) and off (the others) while the
    // server runs; the constructor's faults stay on.
    void SetFaults(const std::vector<std::string>& faults) const;

private:
    std::string m_password;
    std::filesystem::path m_commands;
    std::filesystem::path m_faults;
};

// How an SftpServer is made beyond the defaults.
struct SftpServerOptions {
    bool clientKey = false;  // a key made for the purpose logs in too
    bool commands = false;   // the login may run programs, not only SFTP
    std::string hostKeyType = "ed25519";  // ssh-keygen's -t, e.g. "ecdsa -b 384"
    std::vector<std::filesystem::path> authorizedKeys;  // public key files that log in too
    std::string extraConfig;  // sshd_config lines of the test's own
};

class SftpServer : public FileServer {
public:
    // With `clientKey` the user may also log in with a key made for the
    // purpose (for OpenSSH's own clients, which ask for no password); with
    // `commands` the login may run programs too (rsync's server side), not
    // only the SFTP subsystem.
    explicit SftpServer(bool clientKey = false, bool commands = false);
    explicit SftpServer(const SftpServerOptions& options);
    ~SftpServer() override { m_process.reset(); }  // before its user goes
    // The private key of the key login; empty without one.
    const std::filesystem::path& clientKey() const { return m_clientKey; }
    std::string user() const override { return m_user.name(); }
    std::string password() const override { return m_user.password(); }
    // "sftp://127.0.0.1:PORT" + path (absolute paths on the server).
    std::string url(const std::string& path = "") const;
    // The known_hosts line of the host key ("[127.0.0.1]:PORT ssh-ed25519 ...").
    // The public host key file is host_key.pub in the server's folder.
    std::string KnownHostsLine() const;
    // A known_hosts line for the same address with another key.
    std::string OtherKnownHostsLine() const;

private:
    void Own(const std::filesystem::path& path) const override { m_user.Own(path); }
    ThrowawayUser m_user;
    std::filesystem::path m_clientKey;
};

// An ssh-agent of the test's own on a socket in a temporary folder,
// bounded in time like the servers and stopped at the end.
class SshAgent {
public:
    SshAgent();
    bool Started() const { return m_started; }
    // The value for SSH_AUTH_SOCK.
    std::string socket() const { return m_socket.string(); }
    // Adds a private key without a passphrase (ssh-add).
    bool Add(const std::filesystem::path& key) const;

private:
    TempDir m_dir{"ssh-agent"};
    std::filesystem::path m_socket;
    std::unique_ptr<ServerProcess> m_process;
    bool m_started = false;
};

}  // namespace testing_support
