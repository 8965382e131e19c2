/*
 * Starts real FTP, FTPS and SFTP servers and an ssh-agent as child processes for tests. Each
 * server constructor prepares an account (a throwaway system user, or a password file), writes its
 * configuration into its temp folder, takes a free loopback port and spawns the program through
 * ServerProcess, then waits until the port accepts connections, trying up to three ports.
 * FileServer holds the shared state (temp folder, served root, log, port, started flag), and Put
 * and MakeFolder hand new files to the account through the virtual Own. The server destructors
 * stop the process before the user is removed.
 */
#include "FileServers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

// The process environment, copied into every spawned child.
extern char** environ;

namespace fs = std::filesystem;

namespace testing_support {

namespace {

// Servers end by themselves after this, should a test never stop them.
constexpr const char* kServerLifetime = "120";

std::string RandomText(size_t length) {
    // The alphabet leaves out l, I, O, 0 and 1.
    static const char kAlphabet[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::random_device device;
    std::string text;
    // sizeof minus one leaves out the terminating NUL, so no index ever picks it.
    for (size_t i = 0; i < length; ++i) text += kAlphabet[device() % (sizeof kAlphabet - 1)];
    return text;
}

// True only when the shell reports exit status 0.
bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

// Runs a command (a few tries: useradd and userdel give up while another
// process holds the password files).
bool RunWithRetries(const std::string& command) {
    // At most 30 tries 100 ms apart, about three seconds.
    for (int attempt = 0; attempt < 30; ++attempt) {
        if (Run(command)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// Gives an empty string when the file cannot be read.
std::string FirstLine(const fs::path& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// "ssh-ed25519 AAAA..." of a public key file.
std::string KeyTypeAndBlob(const fs::path& publicKey) {
    // Keeps the first two whitespace-separated words, dropping the comment at the end of a public
    // key line; a missing file gives a single space.
    std::istringstream words(FirstLine(publicKey));
    std::string type, blob;
    words >> type >> blob;
    return type + " " + blob;
}

}  // namespace

// A function-local static: created on the first call and shared by every server in the process.
TestCertificates& SharedCertificates() {
    static TestCertificates certificates;
    return certificates;
}

// Binding to port 0 lets the kernel choose a port, and getsockname reads which one it chose.
// Closing the socket frees the port for the server. The result is 0 when bind fails.
int FreeLoopbackPort() {
    const int sock = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int port = 0;
    if (bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        socklen_t length = sizeof address;
        getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    close(sock);
    return port;
}

// The command runs under timeout, so a server left running is sent TERM after the lifetime and
// KILL five seconds later. Stdin is /dev/null and stdout is appended to the log, with stderr as a
// copy of it.
ServerProcess::ServerProcess(const std::vector<std::string>& argv, const fs::path& logFile,
                             const std::vector<std::string>& extraEnvironment) {
    std::vector<std::string> full = {"/usr/bin/timeout", "-k", "5", kServerLifetime};
    full.insert(full.end(), argv.begin(), argv.end());
    std::vector<char*> args;
    // The pointers point into `full` and `environment`, which stay alive until posix_spawn has
    // returned.
    for (std::string& arg : full) args.push_back(arg.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Group id 0 makes the child lead a new process group with its own pid, so Stop can signal the
    // timeout wrapper and the server together through the negative pid.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    // The extra entries come before the inherited ones.
    std::vector<std::string> environment = extraEnvironment;
    for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    // m_pid is -1 after a failed spawn, which makes Running and Stop do nothing.
    if (posix_spawn(&m_pid, args[0], &actions, &attributes, args.data(), envp.data()) != 0) m_pid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
}

ServerProcess::~ServerProcess() { Stop(); }

// waitpid with WNOHANG reaps a child that has ended and returns its pid; m_pid is then cleared so
// a later Stop sends no signals.
bool ServerProcess::Running() {
    if (m_pid <= 0) return false;
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = -1;
        return false;
    }
    return true;
}

bool ServerProcess::WaitForPort(int port, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Polls with a new socket every 20 ms and gives up early once the process has ended, so a
    // server that failed to start does not cost the whole limit.
    while (std::chrono::steady_clock::now() < deadline && Running()) {
        const int sock = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        const bool connected = connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        close(sock);
        if (connected) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

void ServerProcess::Stop() {
    if (m_pid <= 0) return;
    // The negative pid sends TERM to the whole group, then up to three seconds are spent waiting
    // in 10 ms steps.
    kill(-m_pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            kill(-m_pid, SIGKILL);  // session children left behind
            m_pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The group ignored TERM: it is killed, and the blocking waitpid reaps the child.
    kill(-m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

// The name is "fst" plus eight random characters, lowered next, and the password is 24 random
// characters.
ThrowawayUser::ThrowawayUser(const fs::path& home) : m_name("fst" + RandomText(8)), m_password(RandomText(24)) {
    for (char& c : m_name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The home is the served folder, which useradd is told not to create (-M). On failure m_ok
    // stays false.
    if (!RunWithRetries("useradd -M -l -N -d '" + home.string() + "' -s /bin/sh " + m_name + " 2>/dev/null")) return;
    // chpasswd reads "name:password" lines from its stdin; m_ok is true only when it exits with 0.
    std::FILE* pipe = popen("chpasswd -c SHA512 -s 5000", "w");
    if (!pipe) return;
    std::fprintf(pipe, "%s:%s\n", m_name.c_str(), m_password.c_str());
    m_ok = pclose(pipe) == 0;
}

// Runs even when creation failed; userdel's errors are silenced.
ThrowawayUser::~ThrowawayUser() { RunWithRetries("userdel " + m_name + " 2>/dev/null"); }

// The path is quoted so that spaces survive the shell.
void ThrowawayUser::Own(const fs::path& path) const { Run("chown -R " + m_name + " '" + path.string() + "'"); }

void FileServer::Put(const std::string& relative, const std::string& bytes) const {
    writeFile(m_root / relative, bytes);
    // Hands over the first component of the relative path, so folders created on the way are owned
    // too: "a/b/c.txt" changes root/a recursively.
    Own(m_root / fs::path(relative).begin()->string());
}

void FileServer::MakeFolder(const std::string& relative) const {
    fs::create_directories(m_root / relative);
    Own(m_root / fs::path(relative).begin()->string());
}

std::string FileServer::Log() const { return readFile(m_log); }

// m_dir is declared before m_root and m_log, so it already exists when their paths are built from
// it.
FileServer::FileServer() : m_root(m_dir / "root"), m_log(m_dir / "server.log") {
    fs::create_directories(m_root);
    // The servers' accounts must reach their home through the temp folder.
    fs::permissions(m_dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
}

VsftpdServer::VsftpdServer(FtpSecurity security, const std::string& extraConfig, const std::string& certificate)
    : m_user(m_root), m_security(security) {
    // Returning here leaves Started() false: the user could not be made, or TLS was asked for and
    // the shared certificates failed.
    if (!m_user.ok() || (security != FtpSecurity::Plain && !SharedCertificates().ok())) return;
    m_user.Own(m_root);
    const fs::path empty = m_dir / "empty";
    fs::create_directories(empty);
    std::string config =
        "listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\nbackground=NO\n"
        "anonymous_enable=NO\nlocal_enable=YES\nwrite_enable=YES\nlocal_umask=022\n"
        "chroot_local_user=YES\nallow_writeable_chroot=YES\nseccomp_sandbox=NO\n"
        "pam_service_name=vsftpd\nsecure_chroot_dir=" + empty.string() + "\n"
        "vsftpd_log_file=" + m_log.string() + "\nlog_ftp_protocol=YES\n"
        "mdtm_write=YES\npasv_address=127.0.0.1\nuse_localtime=NO\n" + extraConfig;
    // Both TLS modes make TLS mandatory for logins and data; implicit TLS adds one more line.
    if (security != FtpSecurity::Plain) {
        config += "ssl_enable=YES\nrsa_cert_file=" + SharedCertificates().cert(certificate) +
                  "\nrsa_private_key_file=" + SharedCertificates().key(certificate) +
                  "\nforce_local_logins_ssl=YES\nforce_local_data_ssl=YES\n";
        if (security == FtpSecurity::ImplicitTls) config += "implicit_ssl=YES\n";
    }
    // Each try picks a new port and rewrites the config with it; assigning m_process destroys the
    // previous process, which stops it.
    for (int attempt = 0; attempt < 3 && !m_started; ++attempt) {
        m_port = FreeLoopbackPort();
        const fs::path file = m_dir / "vsftpd.conf";
        writeFile(file, config + "listen_port=" + std::to_string(m_port) + "\n");
        m_process = std::make_unique<ServerProcess>(std::vector<std::string>{"/usr/sbin/vsftpd", file.string()},
                                                    m_dir / "stderr.log");
        m_started = m_process->WaitForPort(m_port);
    }
}

std::string VsftpdServer::url(const std::string& path) const {
    const char* scheme = m_security == FtpSecurity::ImplicitTls ? "ftps" : "ftp";
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(m_port) + "/" + path;
}

// The password reaches the server through a file readable only by its owner rather than on the
// command line.
FaultFtpServer::FaultFtpServer(const std::vector<std::string>& faults)
    : m_password(RandomText(24)), m_commands(m_dir / "commands.log"), m_faults(m_dir / "faults") {
    const fs::path passwordFile = m_dir / "password";
    writeFile(passwordFile, m_password);
    fs::permissions(passwordFile, fs::perms::owner_read | fs::perms::owner_write);
    for (int attempt = 0; attempt < 3 && !m_started; ++attempt) {
        m_port = FreeLoopbackPort();
        std::vector<std::string> argv = {"/usr/bin/python3", (sourceDir() / "tests/support/fault_ftpd.py").string(),
                                         "--port", std::to_string(m_port), "--root", m_root.string(),
                                         "--user", user(), "--password-file", passwordFile.string(),
                                         "--commands", m_commands.string(), "--fault-file", m_faults.string()};
        // Each fault becomes its own "--fault NAME" pair.
        for (const std::string& fault : faults) {
            argv.push_back("--fault");
            argv.push_back(fault);
        }
        m_process = std::make_unique<ServerProcess>(argv, m_log);
        m_started = m_process->WaitForPort(m_port);
    }
}

std::string FaultFtpServer::url(const std::string& path) const {
    return "ftp://127.0.0.1:" + std::to_string(m_port) + "/" + path;
}

// Overwrites the fault file with one name per line; an empty list writes an empty file.
void FaultFtpServer::SetFaults(const std::vector<std::string>& faults) const {
    std::string lines;
    for (const std::string& fault : faults) lines += fault + "\n";
    writeFile(m_faults, lines);
}

// Rereads the whole command log on each call.
std::vector<std::string> FaultFtpServer::Commands() const {
    std::vector<std::string> lines;
    std::istringstream in(readFile(m_commands));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

namespace {
SftpServerOptions KeyAndCommands(bool clientKey, bool commands) {
    SftpServerOptions options;
    options.clientKey = clientKey;
    options.commands = commands;
    return options;
}
}  // namespace

// Delegates to the options constructor with the other options at their defaults.
SftpServer::SftpServer(bool clientKey, bool commands) : SftpServer(KeyAndCommands(clientKey, commands)) {}

SftpServer::SftpServer(const SftpServerOptions& options) : m_user(m_root) {
    if (!m_user.ok()) return;
    m_user.Own(m_root);
    const bool commands = options.commands;
    const fs::path key = m_dir / "host_key";
    const fs::path other = m_dir / "other_ed25519";
    // Makes the host key of the chosen type and a second ed25519 key that only OtherKnownHostsLine
    // uses; if either fails the server is never started.
    if (!Run("ssh-keygen -q -t " + options.hostKeyType + " -N '' -f '" + key.string() +
             "' && ssh-keygen -q -t ed25519 -N '' -f '" + other.string() + "'")) {
        return;
    }
    // Key login stays off unless some public key is to be authorized.
    std::string keyLogin = "PubkeyAuthentication no\n";
    std::string authorized;
    if (options.clientKey) {
        const fs::path client = m_dir / "client_ed25519";
        if (!Run("ssh-keygen -q -t ed25519 -N '' -f '" + client.string() + "'")) return;
        authorized += KeyTypeAndBlob(client.string() + ".pub") + "\n";
        m_clientKey = client;
    }
    for (const fs::path& publicKey : options.authorizedKeys) authorized += KeyTypeAndBlob(publicKey) + "\n";
    // The file holds the type and blob of each key, one per line, in the client key first order.
    if (!authorized.empty()) {
        // sshd reads the file as the user: it lies in the traversable test folder.
        writeFile(m_dir / "authorized_keys", authorized);
        fs::permissions(m_dir / "authorized_keys", fs::perms::owner_read | fs::perms::owner_write |
                                                       fs::perms::group_read | fs::perms::others_read);
        keyLogin = "PubkeyAuthentication yes\nAuthorizedKeysFile " + (m_dir / "authorized_keys").string() + "\n";
    }
    // sshd wants its privilege separation folder.
    fs::create_directories("/run/sshd");
    // Same retry on a new port as for vsftpd. Without `commands`, ForceCommand keeps every login
    // to the SFTP subsystem. StrictModes is off so that sshd accepts files in the test folder that
    // the user does not own.
    for (int attempt = 0; attempt < 3 && !m_started; ++attempt) {
        m_port = FreeLoopbackPort();
        const fs::path file = m_dir / "sshd_config";
        writeFile(file, "Port " + std::to_string(m_port) +
                            "\nListenAddress 127.0.0.1\nHostKey " + key.string() +
                            "\nPidFile none\nUsePAM no\nPasswordAuthentication yes\n"
                            "KbdInteractiveAuthentication no\n" + keyLogin + "PermitRootLogin no\n"
                            "AllowUsers " + m_user.name() +
                            "\nSubsystem sftp internal-sftp\n" + (commands ? "" : "ForceCommand internal-sftp\n") +
                            "StrictModes no\n"
                            "MaxStartups 50\nLogLevel VERBOSE\n" + options.extraConfig);
        m_process = std::make_unique<ServerProcess>(
            std::vector<std::string>{"/usr/sbin/sshd", "-D", "-e", "-f", file.string()}, m_log);
        m_started = m_process->WaitForPort(m_port);
    }
}

std::string SftpServer::url(const std::string& path) const {
    return "sftp://127.0.0.1:" + std::to_string(m_port) + path;
}

// The bracketed address with its port is the known_hosts form for a port other than 22.
std::string SftpServer::KnownHostsLine() const {
    return "[127.0.0.1]:" + std::to_string(m_port) + " " + KeyTypeAndBlob(m_dir / "host_key.pub");
}

std::string SftpServer::OtherKnownHostsLine() const {
    return "[127.0.0.1]:" + std::to_string(m_port) + " " + KeyTypeAndBlob(m_dir / "other_ed25519.pub");
}

// ssh-agent runs in the foreground (-D) on a socket in the temp folder. Started is true once the
// socket file exists, and the wait stops early if the agent exits.
SshAgent::SshAgent() : m_socket(m_dir / "agent.sock") {
    m_process = std::make_unique<ServerProcess>(
        std::vector<std::string>{"/usr/bin/ssh-agent", "-D", "-a", m_socket.string()}, m_dir / "agent.log");
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(m_socket) && m_process->Running() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    m_started = fs::exists(m_socket);
}

// SSH_AUTH_SOCK is set for this one command only; true only when ssh-add exits with 0.
bool SshAgent::Add(const fs::path& key) const {
    return Run("SSH_AUTH_SOCK='" + m_socket.string() + "' ssh-add -q '" + key.string() + "' 2>/dev/null");
}

}  // namespace testing_support
