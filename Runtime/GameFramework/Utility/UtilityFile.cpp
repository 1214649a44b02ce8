/*
 * Creates and appends text files, hashes file contents, measures files, and turns byte counts and
 * UTF-8 bytes into text, keeping no state between calls. Both `CreateFile` overloads look for the
 * file first, apply the folder rule only when it is missing, and open a stream last. Creating,
 * writing and measuring report a failed stream by throwing `IOException`, while the hash returns
 * the text "Error" instead.
 */
#include "GameFramework/Utility/UtilityFile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

#include <openssl/evp.h>

#include "Engine/Core/Exception.h"
#include "Engine/Runtime/Application.h"
#include "GameFramework/Utility/UtilityConverter.h"
#include "GameFramework/Utility/UtilityText.h"

namespace QEL::Utility {
namespace {

namespace fs = std::filesystem;

struct FileCloser
{
    // `unique_ptr` calls its deleter only for a non-null pointer, so a failed `fopen` never
    // reaches `fclose`.
    void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Applies the folder rule of `CreateFile`: false when the folder is missing and may not be created.
bool EnsureFolder(const std::string& filePath, bool isCreateDir)
{
    const fs::path folder = fs::path(filePath).parent_path();
    // A bare name such as "a.txt" has an empty parent path: it lies in the current directory, so
    // there is nothing to create.
    if (folder.empty() || fs::is_directory(folder))
        return true;
    if (!isCreateDir)
        return false;
    // The result is ignored because it only tells whether a new folder was made; a failure throws
    // `filesystem_error`.
    fs::create_directories(folder);
    return true;
}

bool FileExists(const std::string& filePath)
{
    // With an error code, a failed query counts as "no file" instead of throwing. A folder at this
    // path also gives false, and `CreateFile` then throws when the stream cannot be opened.
    std::error_code ec;
    return fs::is_regular_file(filePath, ec);
}

void WriteText(const std::string& filePath, const std::string& text, std::ios::openmode mode)
{
    // Binary mode keeps the line break a single byte on every platform. `mode` decides whether old
    // content stays (`app`) or goes (`trunc`).
    std::ofstream out(filePath, std::ios::binary | mode);
    if (!out)
        throw ::Corvel::IOException("Could not open the file '" + filePath + "'.");
    out << text << '\n';
    // Closing flushes the buffered bytes, so a full disk may show only now. The destructor would
    // close too, but would swallow that error.
    out.close();
    if (!out)
        throw ::Corvel::IOException("Could not write the file '" + filePath + "'.");
}

// The scaled value written with two decimals, then put into `unitFormat`.
std::string ScaledText(float value, const char* unitFormat)
{
    // Formats twice: 1.5 with "{0} KB" first becomes "1.50", then "1.50 KB".
    return Text::Format(unitFormat, Text::Format("{0:F2}", value));
}

} // namespace

bool File::CreateFile(const std::string& filePath, bool isCreateDir)
{
    if (FileExists(filePath))
        return true;
    if (!EnsureFolder(filePath, isCreateDir))
        return false;
    // Append mode creates a missing file but does not empty one that appeared after the check
    // above.
    std::ofstream out(filePath, std::ios::binary | std::ios::app);
    if (!out)
        throw ::Corvel::IOException("Could not create the file '" + filePath + "'.");
    return true;
}

bool File::CreateFile(const std::string& filePath, const std::string& info, bool isCreateDir)
{
    if (FileExists(filePath)) {
        // `isCreateDir` plays no part here, since an existing file implies an existing folder.
        WriteText(filePath, info, std::ios::app);
        return true;
    }
    if (!EnsureFolder(filePath, isCreateDir))
        return false;
    WriteText(filePath, info, std::ios::trunc);
    return true;
}

std::string File::GetPersistentDataPlatformPath(const std::string& filePath)
{
    return Corvel::Application::GetDataPath() + "!assets/" + filePath;
}

std::string File::GetPath(const std::string& path)
{
    std::string result = path;
    for (char& c : result)
        if (c == '\\')
            c = '/';
    return result;
}

std::string File::Md5ByPathName(const std::string& pathName)
{
    FilePtr file(std::fopen(pathName.c_str(), "r+b"));
    if (!file)
        return "Error";
    // Owned by a smart pointer so that each early return below frees the context.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1)
        return "Error";
    unsigned char buffer[64 * 1024];
    for (;;) {
        const std::size_t read = std::fread(buffer, 1, sizeof buffer, file.get());
        if (read > 0 && EVP_DigestUpdate(context.get(), buffer, read) != 1)
            return "Error";
        // A short read means end of file or an error, and `ferror` tells them apart. A file of
        // exactly 65536 bytes fills the buffer once, then a second read of 0 bytes ends the loop
        // without an update.
        if (read < sizeof buffer) {
            if (std::ferror(file.get()))
                return "Error";
            break;
        }
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &digestLength) != 1)
        return "Error";
    static constexpr char Hex[] = "0123456789abcdef";
    std::string text;
    text.reserve(digestLength * 2);
    for (unsigned int i = 0; i < digestLength; ++i) {
        // High four bits first, so the byte 0x3A is written "3a".
        text += Hex[digest[i] >> 4];
        text += Hex[digest[i] & 0x0F];
    }
    return text;
}

std::string File::GetLengthString(std::int64_t length)
{
    if (length < 1024)
        return Text::Format("{0} Bytes", length);
    const float value = static_cast<float>(length);
    // The unit is chosen from the exact integer, before rounding, so 1048575 stays in this branch
    // and reads "1024.00 KB".
    if (length < 1048576)
        return Text::Format("{0:F2} KB", value / 1024.0f);
    if (length < 1073741824)
        return Text::Format("{0:F2} MB", value / 1048576.0f);
    return Text::Format("{0:F2} GB", value / 1073741824.0f);
}

std::string File::GetByteLengthString(std::int64_t byteLength)
{
    if (byteLength < 1024)
        return Text::Format("{0} Bytes", byteLength);
    const float value = static_cast<float>(byteLength);
    // A 64-bit one, because shifting a 32-bit `int` by 40 or more is undefined.
    constexpr std::int64_t One = 1;
    if (byteLength < (One << 20))
        return ScaledText(value * 0x1p-10f, "{0} KB");
    if (byteLength < (One << 30))
        return ScaledText(value * 0x1p-20f, "{0} MB");
    if (byteLength < (One << 40))
        return ScaledText(value * 0x1p-30f, "{0} GB");
    if (byteLength < (One << 50))
        return ScaledText(value * 0x1p-40f, "{0} TB");
    if (byteLength < (One << 60))
        return ScaledText(value * 0x1p-50f, "{0} PB");
    // The largest 64-bit length rounds to 2^63 as a float, so this branch ends at "8.00 EB".
    return ScaledText(value * 0x1p-60f, "{0} EB");
}

std::string File::FormatData(std::int64_t data)
{
    if (data < 0)
        return "0B";
    // The limits are exclusive: 1048576 falls through to "1024KB" and 1024 to "1024B", while
    // 1048577 gives "1MB".
    if (data > 1048576)
        return std::to_string(data >> 20) + "MB";
    if (data > 1024)
        return std::to_string(data >> 10) + "KB";
    return std::to_string(data) + "B";
}

std::string File::BinToUtf8(std::span<const std::uint8_t> total)
{
    // The length test comes first so that shorter input is never indexed. At most one mark is
    // dropped, and `subspan` only moves the view.
    if (total.size() >= 3 && total[0] == 0xEF && total[1] == 0xBB && total[2] == 0xBF)
        total = total.subspan(3);
    return Encoding::UTF8()->GetString(total);
}

std::int64_t File::GetFileSize(const std::string& path)
{
    // Opened at the end, so the read position is already the file's size.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::error_code ec;
    // Some platforms let a folder be opened as a stream, hence the separate test.
    if (!in || fs::is_directory(path, ec))
        throw ::Corvel::IOException("Could not find or open the file '" + path + "'.");
    const std::streamoff size = in.tellg();
    if (size < 0)
        throw ::Corvel::IOException("Could not read the size of the file '" + path + "'.");
    return static_cast<std::int64_t>(size);
}

} // namespace QEL::Utility
