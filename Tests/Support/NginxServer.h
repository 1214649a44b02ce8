#pragma once
/// A real nginx serving a folder on an ephemeral loopback port, for end-to-end tests against a common
/// static server. It runs in the foreground (`daemon off`) as the current user, with its
/// configuration, prefix, pid, logs and temporary files in its own temporary folder.
///
///     Corvel::Testing::NginxServer nginx(siteDir);
///     if (!nginx.Started()) GTEST_SKIP() << nginx.Why();
///     ... nginx.Url("/UpdateData.json") ...

#include <sys/types.h>

#include <string>

#include "Tests/Support/TempDir.h"

namespace Corvel::Testing {

class NginxServer
{
public:
    /// Starts nginx on 127.0.0.1 serving `root` and waits until it accepts connections (a few seconds
    /// at most). Never throws: `Started` tells whether it runs, `Why` why not.
    explicit NginxServer(const std::string& root);
    /// Stops nginx and waits for it.
    ~NginxServer();
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    [[nodiscard]] bool Started() const noexcept { return m_Pid > 0; }
    [[nodiscard]] const std::string& Why() const noexcept { return m_Why; }
    [[nodiscard]] int Port() const noexcept { return m_Port; }
    /// "http://127.0.0.1:<port>" + `path`.
    [[nodiscard]] std::string Url(const std::string& path = "") const;
    /// Lines of the access log that contain `text`.
    [[nodiscard]] int CountAccessLines(const std::string& text) const;

private:
    bool TryStart(const std::string& root, std::string& why);
    void Stop();

    TempDir m_Dir;
    pid_t m_Pid = -1;
    int m_Port = 0;
    std::string m_Why;
};

} // namespace Corvel::Testing
