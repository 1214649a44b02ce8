#pragma once
/// File helpers: creating and appending, MD5 of a file, size texts, UTF-8 decoding, file sizes.

#include <cstdint>
#include <span>
#include <string>

namespace QEL::Utility {

class File
{
public:
    /// True at once when the file exists. Otherwise a missing folder gives false unless `isCreateDir`,
    /// which creates it with its parents; then the file is created empty. True.
    static bool CreateFile(const std::string& filePath, bool isCreateDir);
    /// Appends `info` and a line break to an existing file; otherwise the same folder rule, then a new
    /// UTF-8 file (no byte-order mark) holding `info` and a line break. True.
    static bool CreateFile(const std::string& filePath, const std::string& info, bool isCreateDir);
    /// The application's data path (`Corvel::Application::GetDataPath`) followed by "!assets/" and
    /// `filePath`: the address of a file inside the installed package's assets.
    [[nodiscard]] static std::string GetPersistentDataPlatformPath(const std::string& filePath);
    /// Every backslash replaced by a forward slash.
    [[nodiscard]] static std::string GetPath(const std::string& path);
    /// MD5 of the whole file as 32 lower-case hex digits; "Error" when the file cannot be opened for
    /// reading and writing or read.
    [[nodiscard]] static std::string Md5ByPathName(const std::string& pathName);

    /// "N Bytes" below 1024 (negative values too), else "{0:F2} KB" / "MB" / "GB" of the length in
    /// single precision.
    [[nodiscard]] static std::string GetLengthString(std::int64_t length);
    /// "N Bytes" below 1024, else the single-precision value scaled to KB, MB, GB, TB, PB or EB, written
    /// with two decimals: "1.50 KB".
    [[nodiscard]] static std::string GetByteLengthString(std::int64_t byteLength);
    /// Integer size text, truncating: "0B" for negatives, "NMB" above 1 MiB, "NKB" above 1 KiB, else "NB".
    [[nodiscard]] static std::string FormatData(std::int64_t data);

    /// The bytes as UTF-8 text, without a leading byte-order mark; malformed input becomes U+FFFD.
    [[nodiscard]] static std::string BinToUtf8(std::span<const std::uint8_t> total);
    /// Length of the file in bytes; throws `Corvel::IOException` when it cannot be opened for reading.
    [[nodiscard]] static std::int64_t GetFileSize(const std::string& path);
};

} // namespace QEL::Utility
