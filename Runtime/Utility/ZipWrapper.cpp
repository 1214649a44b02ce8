/*
 * Packs files and folder trees into ZIP archives with libzip and unpacks them from a path, a byte
 * buffer or a stream. Zip walks its inputs through ZipDirectory and ZipFile, which only queue
 * entries; zip_close then compresses and writes them. The three UnzipFile forms each open an
 * archive and meet in UnzipArchive, which prepares the output folder and runs UnzipEntries, where
 * SafeTarget decides each entry's place on disk. File faults are logged and give false. Archive
 * faults throw: the path form catches them, while the buffer and stream forms pass them to the
 * caller instead of reporting through OnFinished.
 */
#include "Utility/ZipWrapper.h"

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "Engine/Console/Console.h"
#include "Engine/Core/Exception.h"
#include "Engine/Storage/Stream.h"
#include "GameFramework/Utility/UtilityText.h"

namespace fs = std::filesystem;

namespace QEL {

// Accepts each entry by default. An override that returns false leaves the entry out without
// failing the run; for a folder that leaves out its whole content.
bool ZipWrapper::ZipCallback::OnPreZip(const ZipEntry&)
{
    return true;
}
void ZipWrapper::ZipCallback::OnPostZip(const ZipEntry&) {}
void ZipWrapper::ZipCallback::OnFinished(bool) {}
// Returning false skips this one entry only; entries below a skipped folder are still offered one
// by one.
bool ZipWrapper::UnzipCallback::OnPreUnzip(const ZipEntry&)
{
    return true;
}
void ZipWrapper::UnzipCallback::OnPostUnzip(const ZipEntry&) {}
void ZipWrapper::UnzipCallback::OnFinished(bool) {}

namespace internal {

// Discarding drops queued changes without writing them, so an early exit from Zip never writes a
// partial archive. After a successful zip_close the handle is already freed and must be released
// from the pointer first.
struct ArchiveCloser
{
    void operator()(zip_t* archive) const noexcept { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct EntryCloser
{
    void operator()(zip_file_t* file) const noexcept { zip_fclose(file); }
};

// The result of fclose is lost here, which is why UnzipEntries flushes and checks before the file
// closes.
struct FileCloser
{
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};

[[noreturn]] void ThrowArchiveError(const std::string& what, zip_error_t* error)
{
    throw Corvel::IOException(what + ": " + zip_error_strerror(error));
}

// As above, for an error record the caller owns.
[[noreturn]] void ThrowOwnedArchiveError(const std::string& what, zip_error_t* error)
{
    // The text is copied first because the string belongs to the error record, which
    // zip_error_fini releases.
    const std::string text = what + ": " + zip_error_strerror(error);
    zip_error_fini(error);
    throw Corvel::IOException(text);
}

// "[ZipUtility.<step>]: {0}" on the error channel.
void LogFailure(const char* format, const std::string& text)
{
    Corvel::Console::LogError(Utility::Text::Format(format, text));
}

std::string ErrorText(const std::exception_ptr& error)
{
    return Corvel::ExceptionText(error);
}

// ---- packing --------------------------------------------------------------------------------------

struct ZipContext
{
    // The three pointers are borrowed from Zip, which keeps their targets alive for the whole run.
    zip_t* Archive = nullptr;
    // Not null during a run; an empty password means that entries are not encrypted.
    const std::string* Password = nullptr;
    ZipWrapper::ZipCallback* Callback = nullptr;
};

// The last name of a path, also for a path given with a trailing separator.
std::string LeafName(const fs::path& path)
{
    // A trailing separator leaves an empty file name, so the parent is used: "assets/icons/"
    // becomes "assets/icons" and gives "icons".
    fs::path p = path.lexically_normal();
    if (p.filename().empty())
        p = p.parent_path();
    return p.filename().string();
}

// Joins with "/" on each platform, as ZIP names require: "" and "icons" give "icons", "assets" and
// "icons" give "assets/icons".
std::string JoinEntry(const std::string& parentRelPath, const std::string& name)
{
    return parentRelPath.empty() ? name : parentRelPath + "/" + name;
}

// Reads the whole file into memory and queues it as an entry. True means added or declined by the
// callback; each fault is logged here and gives false, so callers only need the result.
bool ZipFile(const fs::path& filePathName, const std::string& parentRelPath, ZipContext& context)
{
    try {
        ZipWrapper::ZipEntry entry;
        entry.Name = JoinEntry(parentRelPath, LeafName(filePathName));
        entry.DateTime = std::time(nullptr);
        // The entry's size is not filled in yet at this point; it is known only after the file has
        // been read.
        if (context.Callback && !context.Callback->OnPreZip(entry))
            return true;

        // Only regular files (a pipe or device would block or never end).
        if (!fs::is_regular_file(filePathName))
            throw Corvel::IOException("'" + filePathName.string() + "' is not a readable file.");
        std::ifstream input(filePathName, std::ios::binary);
        if (!input)
            throw Corvel::IOException("Could not open file '" + filePathName.string() + "': " + std::strerror(errno));
        input.seekg(0, std::ios::end);
        const std::streamoff length = input.tellg();
        input.seekg(0, std::ios::beg);
        // tellg gives -1 when the stream has failed, which must not reach the size casts below.
        if (length < 0)
            throw Corvel::IOException("Could not read file '" + filePathName.string() + "'.");
        // libzip takes the block over and frees it with free() once the archive is written.
        void* data = std::malloc(length > 0 ? static_cast<std::size_t>(length) : 1);
        // An empty file still asks for one byte, because malloc(0) may return null and would look
        // like lack of memory.
        if (!data)
            throw std::bad_alloc();
        // The block still belongs to this function here, so a failed read must free it before
        // throwing.
        if (length > 0 && !input.read(static_cast<char*>(data), length)) {
            std::free(data);
            throw Corvel::IOException("Could not read file '" + filePathName.string() + "'.");
        }
        input.close();
        entry.Size = static_cast<std::uint64_t>(length);

        zip_error_t error;
        zip_error_init(&error);
        // The third argument, 1, hands the block to the source. If the creation fails, no source
        // exists to free it, so it is freed by hand.
        zip_source_t* source = zip_source_buffer_create(data, static_cast<zip_uint64_t>(length), 1, &error);
        if (!source) {
            std::free(data);
            const std::string text = zip_error_strerror(&error);
            zip_error_fini(&error);
            throw Corvel::IOException(text);
        }
        zip_error_fini(&error);
        // With ZIP_FL_OVERWRITE a later file of the same entry name replaces the earlier one: the
        // inputs "a/x.txt" and "b/x.txt" both become "x.txt", and the second remains.
        const zip_int64_t index =
            zip_file_add(context.Archive, entry.Name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        // The archive takes the source over only on success. On failure the source is freed, and
        // the data block goes with it, so freeing the block as well would be a double free.
        if (index < 0) {
            zip_source_free(source);
            throw Corvel::IOException(zip_strerror(context.Archive));
        }
        const auto idx = static_cast<zip_uint64_t>(index);
        // A failure to set the encryption fails the file, so a password never silently yields a
        // plain entry.
        if (zip_set_file_compression(context.Archive, idx, ZIP_CM_DEFLATE, 6) != 0 ||
            zip_file_set_mtime(context.Archive, idx, entry.DateTime, 0) != 0 ||
            (!context.Password->empty() &&
             zip_file_set_encryption(context.Archive, idx, ZIP_EM_AES_256, context.Password->c_str()) != 0))
            throw Corvel::IOException(zip_strerror(context.Archive));
        // Called once the entry is queued; the compression itself has not happened yet.
        if (context.Callback)
            context.Callback->OnPostZip(entry);
        return true;
    } catch (...) {
        LogFailure("[ZipUtility.ZipFile]: {0}", ErrorText(std::current_exception()));
        return false;
    }
}

// Adds the folder's own entry first, then its files, then its subfolders by recursion. Unpacking
// relies on this order, because a file entry does not create its missing parent folders there.
bool ZipDirectory(const fs::path& path, const std::string& parentRelPath, ZipContext& context)
{
    // These are declared before the try block because the recursion and the last callback after it
    // use them.
    ZipWrapper::ZipEntry folder;
    std::string relPath;
    std::vector<fs::path> subfolders;
    try {
        relPath = JoinEntry(parentRelPath, LeafName(path));
        // The trailing "/" marks a folder entry, and EntryAt recognises folders by it.
        folder.Name = relPath + "/";
        folder.DateTime = std::time(nullptr);
        folder.IsDirectory = true;
        // Returning before the folder is read leaves out everything below it too, and still counts
        // as success.
        if (context.Callback && !context.Callback->OnPreZip(folder))
            return true;
        // Unlike files, folders are not overwritten: a second input folder with the same entry
        // name makes this fail.
        const zip_int64_t index = zip_dir_add(context.Archive, folder.Name.c_str(), ZIP_FL_ENC_UTF_8);
        if (index < 0)
            throw Corvel::IOException(zip_strerror(context.Archive));
        zip_file_set_mtime(context.Archive, static_cast<zip_uint64_t>(index), folder.DateTime, 0);

        std::vector<fs::path> files;
        for (const fs::directory_entry& item : fs::directory_iterator(path)) {
            // Linked folders are not followed (a link back up would never end).
            if (item.is_symlink() && item.is_directory())
                Corvel::Console::LogWarning(item.path().string() + " not to zip");
            else if (item.is_directory())
                subfolders.push_back(item.path());
            else
                files.push_back(item.path());
        }
        // Directory iteration has no fixed order; sorting gives the same tree the same entry order
        // on each run.
        std::sort(files.begin(), files.end());
        std::sort(subfolders.begin(), subfolders.end());
        // The remaining files are still tried after a failure, so one run logs each faulty file of
        // this folder.
        bool allFiles = true;
        for (const fs::path& file : files) {
            // This filter applies to files found in a folder; a .meta file passed to Zip directly
            // goes straight to ZipFile and is packed.
            if (file.extension() == ".meta") {
                Corvel::Console::LogWarning(file.string() + " not to zip");
                continue;
            }
            // A file that cannot be added fails the folder: the archive would be incomplete.
            if (!ZipFile(file, relPath, context))
                allFiles = false;
        }
        if (!allFiles)
            return false;
    } catch (...) {
        LogFailure("[ZipUtility.ZipDirectory]: {0}", ErrorText(std::current_exception()));
        return false;
    }
    // Each recursive call catches and logs its own faults, so this loop needs no try block. The
    // first failed subfolder ends the walk.
    for (const fs::path& subfolder : subfolders)
        if (!ZipDirectory(subfolder, relPath, context))
            return false;
    // The folder's closing callback comes only after its whole subtree has been queued.
    if (context.Callback)
        context.Callback->OnPostZip(folder);
    return true;
}

// The smallest valid archive: an end-of-central-directory record and nothing else.
void WriteEmptyArchive(const std::string& outputPathName)
{
    // Only the first four bytes are given; the language sets the other 18 to zero.
    static const unsigned char eocd[22] = {0x50, 0x4B, 0x05, 0x06};
    std::ofstream out(outputPathName, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(eocd), sizeof eocd);
}

// ---- unpacking ------------------------------------------------------------------------------------

// True when `path` is `root` or lies below it; both absolute and free of "." and "..".
bool IsInside(const fs::path& path, const fs::path& root)
{
    // The comparison goes by path components, not characters: "/out/ab" relative to "/out/a" is
    // "../ab" and lies outside, "/out/a/b" gives "b" and lies inside. The root itself gives "."
    // and counts as inside; an empty result means that no relative path exists.
    const fs::path rel = path.lexically_relative(root);
    return !rel.empty() && *rel.begin() != "..";
}

// The target of an entry below `root` (canonical), or nothing when it would lie outside; `reason`
// says why.
std::optional<fs::path> SafeTarget(const fs::path& root, const std::string& entryName, std::string& reason)
{
    // Backslashes become "/" first, so that a step such as "a\..\b" is also split and checked
    // where the platform treats a backslash as an ordinary character.
    std::string name = entryName;
    std::replace(name.begin(), name.end(), '\\', '/');
    if (!name.empty() && name[0] == '/') {
        reason = "absolute name";
        return std::nullopt;
    }
    // Checked on each platform, not only where drives exist. The cast is needed because isalpha is
    // undefined for negative char values.
    if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':') {
        reason = "drive letter";
        return std::nullopt;
    }
    fs::path rel;
    std::size_t start = 0;
    // The bound is inclusive, so a trailing "/" produces one last empty part, which is ignored.
    // For "a//./b/" the parts are "a", "", ".", "b" and "", and rel becomes "a/b".
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        const std::string part = name.substr(start, end - start);
        // Such a step is refused, not resolved, so even "a/../b", which would stay inside, is
        // rejected.
        if (part == "..") {
            reason = "parent-folder step";
            return std::nullopt;
        }
        if (!part.empty() && part != ".")
            rel /= part;
        start = end + 1;
    }
    const fs::path target = root / rel;
    // Resolve links already present on the way; the last name itself is checked by the writer.
    const fs::path parent = fs::weakly_canonical(target.parent_path());
    // With root "/out" and a link "/out/link" to "/tmp", the entry "link/x" resolves to the parent
    // "/tmp" and is refused. An empty rel, as from "./", stands for the root itself and has no
    // last name to check.
    if (!IsInside(parent, root) || (rel.empty() ? false : !IsInside(parent / target.filename(), root))) {
        reason = "outside the output folder";
        return std::nullopt;
    }
    // Returns the resolved parent, so the path handed on is the one that was checked.
    return rel.empty() ? root : parent / target.filename();
}

// The entry's details; `encryptionMethod` receives its encryption method.
ZipWrapper::ZipEntry EntryAt(zip_t* archive, zip_uint64_t index, zip_uint16_t& encryptionMethod)
{
    // libzip marks in stat.valid which fields it has filled in; each one missing there falls back
    // to zero, an empty name or no encryption.
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, index, 0, &stat) != 0)
        ThrowArchiveError("Could not read entry", zip_get_error(archive));
    encryptionMethod = (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) ? stat.encryption_method : ZIP_EM_NONE;
    ZipWrapper::ZipEntry entry;
    entry.Name = (stat.valid & ZIP_STAT_NAME) && stat.name ? stat.name : "";
    entry.DateTime = (stat.valid & ZIP_STAT_MTIME) ? stat.mtime : 0;
    entry.Size = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
    entry.Crc = (stat.valid & ZIP_STAT_CRC) ? stat.crc : 0;
    // A trailing backslash counts too, matching SafeTarget, which treats both separators alike.
    entry.IsDirectory = !entry.Name.empty() && (entry.Name.back() == '/' || entry.Name.back() == '\\');
    return entry;
}

// Unpacks every entry. File faults are logged and give false; archive faults throw.
bool UnzipEntries(zip_t* archive, const fs::path& root, bool hasPassword, ZipWrapper::UnzipCallback* callback)
{
    // The loop stops at the first failure; entries unpacked before it stay on disk.
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_uint16_t encryptionMethod = ZIP_EM_NONE;
        const ZipWrapper::ZipEntry entry = EntryAt(archive, static_cast<zip_uint64_t>(i), encryptionMethod);
        // Entries without a name and entries the callback declines are passed over without failing
        // the run.
        if (entry.Name.empty() || (callback && !callback->OnPreUnzip(entry)))
            continue;
        std::string reason;
        std::optional<fs::path> target;
        // Resolving the path can throw a filesystem error; it becomes the reason for refusing the
        // entry, so it is logged and not thrown on.
        try {
            target = SafeTarget(root, entry.Name, reason);
        } catch (...) {
            reason = ErrorText(std::current_exception());
        }
        if (!target) {
            LogFailure("[ZipUtility.UnzipFile]: {0}", "Entry '" + entry.Name + "' refused (" + reason + ").");
            return false;
        }
        if (entry.IsDirectory) {
            // An already existing folder is no error for create_directories, so unpacking over an
            // earlier result works.
            std::error_code ec;
            fs::create_directories(*target, ec);
            if (ec) {
                LogFailure("[ZipUtility.UnzipFile]: {0}", ec.message() + " '" + target->string() + "'.");
                return false;
            }
            // Folders end here, so OnPostUnzip is called for files only.
            continue;
        }
        // An existing link at the target is replaced, never written through.
        std::error_code ec;
        if (fs::is_symlink(fs::symlink_status(*target, ec)))
            fs::remove(*target, ec);
        // libzip loses the reader it has begun (and with it a hold on the archive's data) when it has a
        // password but no decoder for the entry's method: such an entry is refused before it is opened,
        // with libzip's own message. Without a password libzip refuses it first, cleanly.
        if (hasPassword && encryptionMethod != ZIP_EM_NONE && !zip_encryption_method_supported(encryptionMethod, 0)) {
            zip_error_t error;
            zip_error_init_with_code(&error, ZIP_ER_ENCRNOTSUPP);
            ThrowOwnedArchiveError("Could not open entry '" + entry.Name + "'", &error);
        }
        std::unique_ptr<zip_file_t, EntryCloser> source(zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0));
        if (!source)
            ThrowArchiveError("Could not open entry '" + entry.Name + "'", zip_get_error(archive));
        // "wb" empties an existing file, so its old content is replaced.
        std::unique_ptr<std::FILE, FileCloser> out(std::fopen(target->c_str(), "wb"));
        if (!out) {
            LogFailure("[ZipUtility.UnzipFile]: {0}",
                       "Could not create file '" + target->string() + "': " + std::strerror(errno));
            return false;
        }
        char buffer[1024];
        for (;;) {
            const zip_int64_t n = zip_fread(source.get(), buffer, sizeof buffer);
            // This also reports a checksum mismatch, which libzip finds on reaching the entry's
            // end, when the data is already in the output file.
            if (n < 0)
                ThrowArchiveError("Could not read entry '" + entry.Name + "'", zip_file_get_error(source.get()));
            if (n == 0)
                break;
            if (std::fwrite(buffer, 1, static_cast<std::size_t>(n), out.get()) != static_cast<std::size_t>(n)) {
                LogFailure("[ZipUtility.UnzipFile]: {0}",
                           "Could not write file '" + target->string() + "': " + std::strerror(errno));
                return false;
            }
        }
        // fwrite may only have filled the C library's buffer, so a full disk can first show up
        // here.
        if (std::fflush(out.get()) != 0) {
            LogFailure("[ZipUtility.UnzipFile]: {0}", "Could not write file '" + target->string() + "'.");
            return false;
        }
        // The file is still open at this point, but the flush has passed its content on, so a
        // callback that reads it finds all of it.
        if (callback)
            callback->OnPostUnzip(entry);
    }
    return true;
}

// Steps shared by the three unpacking forms, from an opened archive on.
bool UnzipArchive(Archive archive, const std::string& outputPath, const std::string& password,
                  ZipWrapper::UnzipCallback* callback)
{
    fs::path root;
    // canonical needs an existing path, so the folder is created first. The canonical root is what
    // SafeTarget compares resolved paths with.
    try {
        fs::create_directories(outputPath);
        root = fs::canonical(outputPath);
    } catch (...) {
        LogFailure("[ZipUtility.UnzipFile]: {0}", ErrorText(std::current_exception()));
        if (callback)
            callback->OnFinished(false);
        return false;
    }
    // Must be set before the first entry is opened, since zip_fopen_index uses this default
    // password.
    if (!password.empty())
        zip_set_default_password(archive.get(), password.c_str());
    // May throw on an archive fault; the Archive parameter then discards the handle during
    // unwinding.
    const bool result = UnzipEntries(archive.get(), root, !password.empty(), callback);
    // Closed before the callback so that OnFinished can already move or delete the archive file.
    archive.reset();
    if (callback)
        callback->OnFinished(result);
    return result;
}

// Takes ownership of the source: on success the archive holds it, on failure it is freed here.
// Callers must not touch it afterwards.
Archive OpenArchive(zip_source_t* source)
{
    zip_error_t error;
    zip_error_init(&error);
    // ZIP_CHECKCONS adds consistency checks, so an archive with contradictory records is refused
    // on opening.
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive) {
        zip_source_free(source);
        const std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw Corvel::IOException("Could not open archive: " + text);
    }
    zip_error_fini(&error);
    return Archive(archive);
}

// A libzip source reading a caller's seekable stream (the whole stream is the archive).
struct StreamSource
{
    // Borrowed: the caller's stream must outlive the source, and freeing the source does not close
    // it.
    Corvel::Stream* Stream = nullptr;
    zip_error_t Error{};

    // Answers libzip's commands for the source. A result of -1 signals a fault, whose details
    // libzip then fetches with ZIP_SOURCE_ERROR.
    static zip_int64_t Callback(void* userdata, void* data, zip_uint64_t len, zip_source_cmd_t cmd)
    {
        auto* self = static_cast<StreamSource*>(userdata);
        try {
            switch (cmd) {
            case ZIP_SOURCE_OPEN:
                // Rewinds, so the position at which the caller left the stream does not matter.
                self->Stream->SetPosition(0);
                return 0;
            case ZIP_SOURCE_READ:
                return static_cast<zip_int64_t>(
                    self->Stream->Read(std::span<std::uint8_t>(static_cast<std::uint8_t*>(data), len)));
            case ZIP_SOURCE_CLOSE:
                return 0;
            case ZIP_SOURCE_STAT: {
                if (len < sizeof(zip_stat_t))
                    return -1;
                auto* stat = static_cast<zip_stat_t*>(data);
                zip_stat_init(stat);
                stat->size = static_cast<zip_uint64_t>(self->Stream->Length());
                stat->valid |= ZIP_STAT_SIZE;
                return sizeof(zip_stat_t);
            }
            case ZIP_SOURCE_ERROR:
                return zip_error_to_data(&self->Error, data, len);
            // libzip sends this last. The object deletes itself here, so it must come from new and
            // nobody else may delete it once the source exists.
            case ZIP_SOURCE_FREE:
                zip_error_fini(&self->Error);
                delete self;
                return 0;
            case ZIP_SOURCE_SEEK: {
                // Turns an offset relative to the start, the position or the end into an absolute
                // one and checks its range: with length 500, -20 from the end gives 480.
                const zip_int64_t target = zip_source_seek_compute_offset(
                    static_cast<zip_uint64_t>(self->Stream->Position()),
                    static_cast<zip_uint64_t>(self->Stream->Length()), data, len, &self->Error);
                if (target < 0)
                    return -1;
                self->Stream->SetPosition(target);
                return 0;
            }
            case ZIP_SOURCE_TELL:
                return self->Stream->Position();
            case ZIP_SOURCE_SUPPORTS:
                return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                      ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                                      ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS, -1);
            default:
                zip_error_set(&self->Error, ZIP_ER_OPNOTSUPP, 0);
                return -1;
            }
        } catch (...) {
            // Nothing may unwind through libzip.
            zip_error_set(&self->Error, ZIP_ER_READ, EIO);
            return -1;
        }
    }
};

} // namespace internal

bool ZipWrapper::Zip(const std::vector<std::string>& fileOrDirectoryArray, const std::string& outputPathName,
                     const std::string& password, ZipCallback* zipCallback)
{
    using namespace internal;
    // Each return below goes through this lambda, so the callback hears of early failures as well.
    const auto finish = [zipCallback](bool result) {
        if (zipCallback)
            zipCallback->OnFinished(result);
        return result;
    };
    if (outputPathName.empty())
        return finish(false);
    {
        // A failed run leaves an empty file behind, not an older archive that looks like the result.
        std::ofstream truncate(outputPathName, std::ios::binary | std::ios::trunc);
        if (!truncate) {
            LogFailure("[ZipUtility.Zip]: {0}", "Could not create file '" + outputPathName + "'.");
            return finish(false);
        }
    }
    int errorCode = 0;
    // The block above has closed its own stream by now. ZIP_TRUNCATE makes libzip ignore the
    // file's present content instead of reading it as an archive.
    Archive archive(zip_open(outputPathName.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &errorCode));
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, errorCode);
        LogFailure("[ZipUtility.Zip]: {0}", zip_error_strerror(&error));
        zip_error_fini(&error);
        return finish(false);
    }
    ZipContext context{archive.get(), &password, zipCallback};
    for (const std::string& path : fileOrDirectoryArray) {
        std::error_code ec;
        bool ok;
        // The error_code forms do not throw, so a missing path matches neither test and fails the
        // run.
        if (fs::is_directory(path, ec))
            ok = ZipDirectory(path, "", context);
        else if (fs::is_regular_file(path, ec))
            ok = ZipFile(path, "", context);
        else
            ok = false;
        // Leaving here discards the queued entries, so the output file stays empty.
        if (!ok)
            return finish(false);
    }
    // Must be read before zip_close, which frees the archive on success.
    const bool empty = zip_get_num_entries(archive.get(), 0) == 0;
    // The entries are compressed and written here, so a full disk shows up at this call. On
    // failure the handle stays valid, for the error text and for the discard on return.
    if (zip_close(archive.get()) != 0) {
        LogFailure("[ZipUtility.Zip]: {0}", zip_strerror(archive.get()));
        return finish(false);
    }
    // The handle is already freed; without the release the deleter would discard it a second time.
    archive.release();
    // libzip removes the file when an archive has no entries, so a valid empty one is written in
    // its place.
    if (empty)
        WriteEmptyArchive(outputPathName);
    return finish(true);
}

bool ZipWrapper::UnzipFile(const std::string& filePathName, const std::string& outputPath, const std::string& password,
                           UnzipCallback* unzipCallback)
{
    using namespace internal;
    if (filePathName.empty() || outputPath.empty()) {
        if (unzipCallback)
            unzipCallback->OnFinished(false);
        return false;
    }
    try {
        int errorCode = 0;
        Archive archive(zip_open(filePathName.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &errorCode));
        if (!archive) {
            zip_error_t error;
            zip_error_init_with_code(&error, errorCode);
            const std::string text = zip_error_strerror(&error);
            zip_error_fini(&error);
            throw Corvel::IOException("Could not open archive '" + filePathName + "': " + text);
        }
        return UnzipArchive(std::move(archive), outputPath, password, unzipCallback);
    } catch (...) {
        LogFailure("[ZipUtility.UnzipFile]: {0}", ErrorText(std::current_exception()));
        if (unzipCallback)
            unzipCallback->OnFinished(false);
        return false;
    }
}

bool ZipWrapper::UnzipFile(std::span<const std::uint8_t> fileBytes, const std::string& outputPath,
                           const std::string& password, UnzipCallback* unzipCallback)
{
    using namespace internal;
    if (outputPath.empty()) {
        if (unzipCallback)
            unzipCallback->OnFinished(false);
        return false;
    }
    zip_error_t error;
    zip_error_init(&error);
    // The 0 means that libzip only borrows the bytes; they must stay valid until UnzipArchive
    // returns.
    zip_source_t* source = zip_source_buffer_create(fileBytes.data(), fileBytes.size(), 0, &error);
    if (!source)
        ThrowOwnedArchiveError("Could not open archive", &error);
    zip_error_fini(&error);
    return UnzipArchive(OpenArchive(source), outputPath, password, unzipCallback);
}

bool ZipWrapper::UnzipFile(Corvel::Stream* inputStream, const std::string& outputPath, const std::string& password,
                           UnzipCallback* unzipCallback)
{
    using namespace internal;
    if (!inputStream || outputPath.empty()) {
        if (unzipCallback)
            unzipCallback->OnFinished(false);
        return false;
    }
    // Releasing the reader closes the stream, whatever the outcome.
    struct CloseAtEnd
    {
        Corvel::Stream* Stream;
        ~CloseAtEnd()
        {
            try {
                Stream->Close();
            } catch (...) {
            }
        }
    } closeAtEnd{inputStream};
    // Allocated with new because the source frees it through ZIP_SOURCE_FREE, possibly after an
    // exception. closeAtEnd was declared earlier and is destroyed later, so libzip is done with
    // the stream before it closes.
    auto* state = new StreamSource{inputStream, {}};
    zip_error_init(&state->Error);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_function_create(&StreamSource::Callback, state, &error);
    // Without a source, ZIP_SOURCE_FREE is never sent, so the state is released by hand.
    if (!source) {
        zip_error_fini(&state->Error);
        delete state;
        ThrowOwnedArchiveError("Could not open archive", &error);
    }
    zip_error_fini(&error);
    return UnzipArchive(OpenArchive(source), outputPath, password, unzipCallback);
}

} // namespace QEL
