#pragma once
/// Packs files and folders into a zip archive (deflate level 6; AES-256 when a password is given) and
/// unpacks an archive given as a file, bytes or a stream into a folder (AES and traditional encryption
/// are both read). Entry names use "/" and folder entries end with "/"; files ending in ".meta" inside
/// folders are left out. Messages go to the engine console.
///
/// Unpacking never writes outside the output folder: an entry with an absolute name, a drive letter,
/// a ".." step (after turning "\" into "/") or a target that resolves outside through a symbolic link
/// is refused and ends the call with false. An existing symbolic link at a file's target is replaced,
/// not followed.

#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <vector>

namespace Corvel {
class Stream;
}

namespace QEL {

class ZipWrapper
{
public:
    /// One archived file or folder.
    struct ZipEntry
    {
        /// Name inside the archive; folders end with "/".
        std::string Name;
        std::time_t DateTime = 0;
        std::uint64_t Size = 0;
        std::uint32_t Crc = 0;
        bool IsDirectory = false;
    };

    class ZipCallback
    {
    public:
        virtual ~ZipCallback() = default;
        /// Before an entry is added; false skips it (a folder with everything below it).
        virtual bool OnPreZip(const ZipEntry& entry);
        /// After an entry has been added.
        virtual void OnPostZip(const ZipEntry& entry);
        /// Once, at the end, with the overall result.
        virtual void OnFinished(bool result);
    };

    class UnzipCallback
    {
    public:
        virtual ~UnzipCallback() = default;
        /// Before an entry is unpacked; false skips it.
        virtual bool OnPreUnzip(const ZipEntry& entry);
        /// After a file entry has been written.
        virtual void OnPostUnzip(const ZipEntry& entry);
        /// Once, at the end, with the overall result (not called when an archive error is thrown).
        virtual void OnFinished(bool result);
    };

    /// Packs the files and folders (folders recursively) into a new archive at `outputPathName`.
    /// A path that is neither, or any file that cannot be added, gives false; the output file is then
    /// left truncated. Never throws.
    static bool Zip(const std::vector<std::string>& fileOrDirectoryArray, const std::string& outputPathName,
                    const std::string& password, ZipCallback* zipCallback);
    /// Unpacks an archive file. Every failure (also a damaged archive or a wrong password) is logged and
    /// gives false.
    static bool UnzipFile(const std::string& filePathName, const std::string& outputPath, const std::string& password,
                          UnzipCallback* unzipCallback);
    /// Unpacks an archive held in memory. A damaged archive or a wrong password throws
    /// `Corvel::IOException`; failures writing the files are logged and give false.
    static bool UnzipFile(std::span<const std::uint8_t> fileBytes, const std::string& outputPath,
                          const std::string& password, UnzipCallback* unzipCallback);
    /// Unpacks an archive read from a seekable stream (read from its start). Errors as for bytes.
    static bool UnzipFile(Corvel::Stream* inputStream, const std::string& outputPath, const std::string& password,
                          UnzipCallback* unzipCallback);
};

} // namespace QEL
