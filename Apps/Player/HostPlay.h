#pragma once
// --host URL: the start scene in host play mode against the resource server at URL.

#include <string>

namespace Player {

class HostPlay
{
public:
    ~HostPlay();

    /// Checks `baseUrl` (http or https), writes a copy of `scenePath` whose resource module plays in
    /// host mode into a fresh temporary folder, and points the settings at the server: the update-data
    /// document at baseUrl + "/UpdateData.json" and the resource servers at baseUrl + "/CDN/Android"
    /// (the document may name others), with the downloader stage deciding by the document's update
    /// type, style and notice. Call after the built-in resources' root is set. Returns the
    /// copy's path, or "" with `error` set.
    std::string Prepare(const std::string& baseUrl, const std::string& scenePath, std::string& error);

private:
    std::string m_Folder;
};

} // namespace Player
