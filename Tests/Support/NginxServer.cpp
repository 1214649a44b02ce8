/*
 * Runs a real nginx as a child process for tests that need a static HTTP server. Each attempt
 * picks a loopback port, writes a configuration into the instance's temporary folder, spawns nginx
 * with it and polls until a connection succeeds, the process ends or the time is up. The child's
 * pid carries the state: a positive value means there is a process to stop, and a failed spawn or
 * a reaped child sets it back to -1. Request counts are read from the access log in the same
 * folder.
 */
#include "Tests/Support/NginxServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <vector>
#include <fstream>
#include <sstream>
#include <thread>

#include "Engine/Storage/File.h"

extern char** environ;

namespace Corvel::Testing {

namespace {

/// A port that was free a moment ago (the kernel's choice for port 0).
int FreePort()
{
    // Binding to port 0 makes the kernel choose, and getsockname reads the choice back. The socket
    // is closed before returning, so the port is only a candidate; 0 means that none was obtained.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// Tests readiness with a real TCP connect and closes the connection without sending a request.
bool Accepts(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return ok;
}

// A file that cannot be opened gives an empty string, so the messages and counts built on it need
// no existence check.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Gives an absolute path because posix_spawn does not search PATH; empty when no candidate is
// executable.
std::string FindNginx()
{
    for (const char* path : {"/usr/sbin/nginx", "/usr/local/sbin/nginx", "/usr/bin/nginx", "/usr/local/bin/nginx"})
        if (::access(path, X_OK) == 0)
            return path;
    return {};
}

} // namespace

// Stop matters after a timeout, where nginx still runs: without it `Started` would hold and end
// the loop with a server that never answered. After the other failures it does nothing.
NginxServer::NginxServer(const std::string& root)
{
    // The port is free when picked, but another process may take it before nginx binds it: try again.
    for (int attempt = 0; attempt < 3 && !Started(); ++attempt)
        if (!TryStart(root, m_Why))
            Stop();
    // An earlier attempt may have left its reason here.
    if (Started())
        m_Why.clear();
}

NginxServer::~NginxServer() { Stop(); }

// `path` is appended as it is, so it has to bring its own leading slash.
std::string NginxServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_Port) + path;
}

// Reads the log afresh on each call and counts lines, not occurrences. The match is a plain
// substring, so "/a" also counts a request for "/ab".
int NginxServer::CountAccessLines(const std::string& text) const
{
    std::istringstream log(ReadText(m_Dir / "access.log"));
    int count = 0;
    for (std::string line; std::getline(log, line);)
        count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
}

bool NginxServer::TryStart(const std::string& root, std::string& why)
{
    const std::string nginx = FindNginx();
    if (nginx.empty()) {
        why = "nginx is not installed (make deps installs it)";
        return false;
    }
    m_Port = FreePort();
    if (m_Port == 0) {
        why = "no free loopback port";
        return false;
    }
    const std::string dir = m_Dir.Path();
    // nginx creates the temporary folders named below itself, but not their common parent.
    Directory::CreateDirectory(dir + "/tmp");
    std::ostringstream conf;
    // In the foreground and without a master, the spawned pid is the server itself, so the signal
    // and the wait in `Stop` reach it.
    conf << "daemon off;\nmaster_process off;\nworker_processes 1;\n";
    // Started by root, nginx would hand its worker to "nobody", who cannot read the test's folders.
    if (::geteuid() == 0) {
        const passwd* user = ::getpwuid(::geteuid());
        const group* grp = ::getgrgid(::getegid());
        if (user != nullptr && grp != nullptr)
            conf << "user " << user->pw_name << " " << grp->gr_name << ";\n";
    }
    conf << "pid " << dir << "/nginx.pid;\n"
         << "error_log " << dir << "/error.log warn;\n"
         << "events { worker_connections 256; }\n"
         << "http {\n"
         << "  access_log " << dir << "/access.log;\n"
         << "  client_body_temp_path " << dir << "/tmp/body;\n"
         << "  proxy_temp_path " << dir << "/tmp/proxy;\n"
         << "  fastcgi_temp_path " << dir << "/tmp/fastcgi;\n"
         << "  uwsgi_temp_path " << dir << "/tmp/uwsgi;\n"
         << "  scgi_temp_path " << dir << "/tmp/scgi;\n"
         << "  types { application/json json; }\n"
         << "  default_type application/octet-stream;\n"
         << "  sendfile on;\n"
         << "  server {\n"
         << "    listen 127.0.0.1:" << m_Port << ";\n"
         << "    root " << root << ";\n"
         << "  }\n"
         << "}\n";
    m_Dir.WriteFile("nginx.conf", conf.str());

    const std::string confPath = dir + "/nginx.conf";
    const std::string errorLog = dir + "/error.log";
    const std::string output = dir + "/output.log";
    // -e names the error log for the time before the configuration is read; otherwise nginx would
    // first try its built-in path.
    std::vector<std::string> args = {nginx, "-p", dir + "/", "-c", confPath, "-e", errorLog};
    std::vector<char*> argv;
    // The pointers refer to the strings in `args`, which must stay unchanged until the spawn.
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The order counts: stderr becomes a copy of stdout as it is at that moment, so the file has
    // to be opened first.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    const int spawned = ::posix_spawn(&m_Pid, nginx.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        m_Pid = -1;
        why = "nginx could not be started";
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // Once reaped, the pid may be given to another process, so it is forgotten here and `Stop`
        // will not signal it.
        if (::waitpid(m_Pid, &status, WNOHANG) == m_Pid) {
            m_Pid = -1;
            why = "nginx exited at start: " + ReadText(output) + ReadText(errorLog);
            return false;
        }
        if (Accepts(m_Port))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // `m_Pid` stays positive here because the process still runs; the constructor calls `Stop` to
    // end it.
    why = "nginx did not accept connections within 5 seconds: " + ReadText(errorLog);
    return false;
}

// Does nothing without a child, so it can follow any failed attempt and run again in the
// destructor.
void NginxServer::Stop()
{
    if (m_Pid <= 0)
        return;
    ::kill(m_Pid, SIGTERM);
    // A signal can interrupt the wait; it is repeated so that the child is reaped before its pid
    // is dropped.
    int status = 0;
    while (::waitpid(m_Pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_Pid = -1;
}

} // namespace Corvel::Testing
