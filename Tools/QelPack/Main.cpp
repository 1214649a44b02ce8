// qel-pack: builds signed asset packages (docs/packages.md).
//
//   qel-pack build --content DIR --description FILE --key FILE --out DIR
//                  [--buildin-out DIR] [--buildin-list FILE] [--scramble-key N]
//   qel-pack keygen --out PREFIX
//   qel-pack embed-key --settings FILE --public-key FILE --out FILE
//   qel-pack tone --out FILE --frequency HZ --seconds S [--rate N]
//
// Exit code: 0 on success, 1 when the work fails (the message says why), 2 for a bad command line.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <charconv>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "Engine/Core/Exception.h"
#include "Engine/Core/Hex.h"
#include "Engine/Packages/PackageSignature.h"
#include "Engine/Storage/File.h"
#include "GameFramework/Resource/BundleStream.h"
#include "PackageBuilder.h"
#include "Tone.h"

namespace {

// Printed to standard output for --help and to standard error after a bad command line. The
// default of 167 is written out here, while Build takes BundleStream::KEY, so the two must be kept
// in step.
constexpr const char* kUsage =
    "usage:\n"
    "  qel-pack build --content DIR --description FILE --key FILE --out DIR\n"
    "                 [--buildin-out DIR] [--buildin-list FILE] [--scramble-key N]\n"
    "      Builds the package the description names from the content folder: bundles, version file,\n"
    "      manifest and its Ed25519 signature go to --out; with --buildin-out the bundles marked\n"
    "      \"buildin\" go there too, with the version file, manifest and signature; --buildin-list\n"
    "      writes the BuildinFileManifest data asset. --key is the private key file (from keygen);\n"
    "      --scramble-key is the code of scrambled bundles (1-255, default 167; the player's setting\n"
    "      BundleStreamKey must match).\n"
    "  qel-pack keygen --out PREFIX\n"
    "      Writes a new key pair: PREFIX.key (private, mode 0600) and PREFIX.pub (public), each 64 hex\n"
    "      digits on one line. Existing files are not overwritten.\n"
    "  qel-pack embed-key --settings FILE --public-key FILE --out FILE\n"
    "      Copies the settings asset with the public key set as its PackagePublicKey.\n"
    "  qel-pack tone --out FILE --frequency HZ --seconds S [--rate N]\n"
    "      Writes a sine tone at half amplitude as a WAV file (16-bit PCM, mono, --rate frames per\n"
    "      second, default 48000): clips for packages.\n"
    "  qel-pack --help\n";

// Returns the exit code for a bad command line, so that callers can end with `return
// BadUsage(...)`.
int BadUsage(const std::string& message)
{
    std::fprintf(stderr, "qel-pack: %s\n%s", message.c_str(), kUsage);
    return 2;
}

/// "--name value" pairs; false (with a message) for anything else.
bool ParseOptions(int argc, char** argv, int first, std::map<std::string, std::string>& options, std::string& error)
{
    // Each pass consumes two arguments, the name here and the value through `++i` below. The value
    // is taken as it stands, even if it begins with a dash: `--seconds -1` stores "-1", and `--out
    // --key` stores "--key" as the value of out.
    for (int i = first; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!arg.starts_with("--")) {
            error = "unexpected argument '" + std::string(arg) + "'";
            return false;
        }
        if (i + 1 >= argc) {
            error = "option '" + std::string(arg) + "' needs a value";
            return false;
        }
        // emplace does not replace an existing entry and reports that in `second`, which is how a
        // repeated option is noticed. The name is stored without its two dashes.
        if (!options.emplace(std::string(arg.substr(2)), argv[++i]).second) {
            error = "option '" + std::string(arg) + "' is given twice";
            return false;
        }
    }
    return true;
}

// Checks the parsed options against what a command accepts. Once it returns true, the command
// functions can call `at` on the required names without a risk of it throwing; optional names
// still need `contains`. A missing option is reported before an unknown one.
bool Require(const std::map<std::string, std::string>& options, std::initializer_list<const char*> required,
             std::initializer_list<const char*> optional, std::string& error)
{
    for (const char* name : required)
        if (!options.contains(name)) {
            error = std::string("missing --") + name;
            return false;
        }
    for (const auto& [name, value] : options) {
        bool known = false;
        for (const char* n : required)
            known = known || name == n;
        for (const char* n : optional)
            known = known || name == n;
        if (!known) {
            error = "unknown option '--" + name + "'";
            return false;
        }
    }
    return true;
}

// Turns the options into BuildOptions and runs the package builder. Failures of the work are
// thrown and become exit code 1 in main, while a bad --scramble-key returns 2 from here.
int Build(const std::map<std::string, std::string>& o)
{
    QelPack::BuildOptions options;
    options.ContentDir = o.at("content");
    options.DescriptionPath = o.at("description");
    options.OutputDir = o.at("out");
    if (o.contains("buildin-out"))
        options.BuildinOutputDir = o.at("buildin-out");
    if (o.contains("buildin-list"))
        options.BuildinListPath = o.at("buildin-list");
    options.ScrambleKey = QEL::BundleStream::KEY;
    if (o.contains("scramble-key")) {
        const std::string& text = o.at("scramble-key");
        int key = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), key);
        // Every way to get this wrong is covered: "" and "abc" set ec, "12x" leaves `end` before
        // the end of the text, a number too big for int sets ec, and 0 or 300 fail the range test.
        // Only then does the cast to one byte lose nothing.
        if (ec != std::errc() || end != text.data() + text.size() || key < 1 || key > 255)
            return BadUsage("--scramble-key needs a whole number from 1 to 255, not '" + text + "'");
        options.ScrambleKey = static_cast<std::uint8_t>(key);
    }
    const std::string& keyPath = o.at("key");
    // The key is read before the builder starts, so a bad key file is reported with nothing
    // written. The second argument is how the error message refers to the source of the text.
    options.PrivateKey = Corvel::PackageSignature::ParseKey(Corvel::File::ReadAllText(keyPath),
                                                           "private key file '" + keyPath + "'");
    const QelPack::BuildResult result = QelPack::Build(options);
    std::printf("qel-pack: %s %s: %zu assets in %zu bundles (%zu built in)\n", result.Manifest.PackageName.c_str(),
                result.Manifest.PackageVersion.c_str(), result.Manifest.Assets.size(), result.Manifest.Bundles.size(),
                result.BuildinFiles.size());
    return 0;
}

/// Creates `path` with `mode` from the start (never readable by others meanwhile); an existing file is
/// an error.
void WriteNew(const std::string& path, const std::string& text, mode_t mode)
{
    // O_EXCL makes the check for an existing file and the creation one step, so a file that
    // appears at the last moment is not overwritten either. The process's umask can still take
    // permissions away from `mode`.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0)
        throw Corvel::IOException(errno == EEXIST
                                      ? "The file '" + path + "' already exists; qel-pack keygen does not overwrite keys."
                                      : "Could not create '" + path + "': " + std::strerror(errno) + ".");
    // Writing fewer bytes than asked counts as a failure too.
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // close stands first in the condition so that it runs even when the write failed; with the
    // operands swapped, the descriptor would stay open in that case.
    if (::close(fd) != 0 || !written)
        throw Corvel::IOException("Could not write '" + path + "'.");
}

// Writes the private key first and the public key second, each through WriteNew, so neither can
// replace a file that is already there.
int Keygen(const std::map<std::string, std::string>& o)
{
    const std::string& prefix = o.at("out");
    const Corvel::PackageSignature::KeyPair pair = Corvel::PackageSignature::GenerateKeyPair();
    // Looking for the .pub file before anything is written keeps an old public key from ending up
    // beside a new private key that does not match it.
    if (Corvel::File::Exists(prefix + ".pub"))
        throw Corvel::IOException("The file '" + prefix + ".pub' already exists; qel-pack keygen does not overwrite keys.");
    WriteNew(prefix + ".key", Corvel::PackageSignature::ToText(pair.PrivateKey), 0600);
    WriteNew(prefix + ".pub", Corvel::PackageSignature::ToText(pair.PublicKey), 0644);
    std::printf("qel-pack: wrote %s.key (keep it secret) and %s.pub\n", prefix.c_str(), prefix.c_str());
    return 0;
}

// Reads the settings asset, sets one member and writes the result to --out. All checks come before
// the write, so a bad key or a malformed asset produces no output.
int EmbedKey(const std::map<std::string, std::string>& o)
{
    const std::string& keyPath = o.at("public-key");
    const Corvel::PackageSignature::Key key =
        Corvel::PackageSignature::ParseKey(Corvel::File::ReadAllText(keyPath), "public key file '" + keyPath + "'");
    const std::string& settingsPath = o.at("settings");
    // ordered_json keeps members in the order of the file; the plain json type would sort them by
    // name.
    nlohmann::ordered_json settings;
    try {
        settings = nlohmann::ordered_json::parse(Corvel::File::ReadAllText(settingsPath));
    } catch (const nlohmann::json::exception& e) {
        // The parser's own message does not say which file it was reading, so it is wrapped in one
        // that does.
        throw Corvel::FormatException("The settings asset '" + settingsPath + "' is not JSON: " + e.what());
    }
    auto fields = settings.find("fields");
    // The tests run from the outside in, and each one makes the next valid: `fields` is
    // dereferenced only once it is known to exist, and indexed only once it is known to be an
    // object. Calling find on something that is not an object simply gives end().
    if (!settings.is_object() || fields == settings.end() || !fields->is_object() || !fields->contains("m_GlobalSettings") ||
        !(*fields)["m_GlobalSettings"].is_object())
        throw Corvel::FormatException("The settings asset '" + settingsPath + "' has no fields.m_GlobalSettings object.");
    (*fields)["m_GlobalSettings"]["PackagePublicKey"] = Corvel::Hex::Encode(key);
    const std::string& out = o.at("out");
    const std::size_t slash = out.find_last_of('/');
    // For "res/settings.json" this creates "res". Without a slash the file goes into the current
    // folder and there is nothing to create.
    if (slash != std::string::npos)
        Corvel::Directory::CreateDirectory(out.substr(0, slash));
    Corvel::File::WriteAllText(out, settings.dump(2) + "\n");
    return 0;
}

/// A number of the whole option text; false otherwise.
template <class T>
bool ParseNumber(const std::string& text, T& value)
{
    // from_chars ignores the locale and accepts neither leading spaces nor a plus sign. Comparing
    // `end` refuses trailing text: "1x" stops at the x, and "48000.5" read as an int stops at the
    // point.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// Only checks that the options are numbers. Whether they make a usable tone is decided in Tone,
// whose exception main turns into exit code 1.
int WriteTone(const std::map<std::string, std::string>& o)
{
    double frequency = 0.0;
    double seconds = 0.0;
    int rate = 48000;
    if (!ParseNumber(o.at("frequency"), frequency))
        return BadUsage("--frequency needs a number, not '" + o.at("frequency") + "'");
    if (!ParseNumber(o.at("seconds"), seconds))
        return BadUsage("--seconds needs a number, not '" + o.at("seconds") + "'");
    // Without --rate the first condition is false, nothing is parsed and 48000 stays.
    if (o.contains("rate") && !ParseNumber(o.at("rate"), rate))
        return BadUsage("--rate needs a whole number, not '" + o.at("rate") + "'");
    // The samples are made before the folder, so refused values leave nothing on disk.
    const std::vector<std::uint8_t> bytes = QelPack::Tone(frequency, seconds, rate);
    const std::string& out = o.at("out");
    const std::size_t slash = out.find_last_of('/');
    if (slash != std::string::npos)
        Corvel::Directory::CreateDirectory(out.substr(0, slash));
    Corvel::File::WriteAllBytes(out, bytes);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return BadUsage("no command");
    const std::string_view command = argv[1];
    // Help is handled before the options are parsed, so whatever follows it is ignored.
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    std::map<std::string, std::string> options;
    std::string error;
    // Options are parsed before the command is recognised: `qel-pack foo bar` complains about the
    // argument 'bar', not about the command 'foo'.
    if (!ParseOptions(argc, argv, 2, options, error))
        return BadUsage(error);
    // Anything thrown by a command ends here as one line on standard error and exit code 1.
    // Command-line errors are returned instead of thrown, which keeps their code at 2.
    try {
        if (command == "build") {
            if (!Require(options, {"content", "description", "key", "out"}, {"buildin-out", "buildin-list", "scramble-key"},
                         error))
                return BadUsage(error);
            return Build(options);
        }
        if (command == "keygen") {
            if (!Require(options, {"out"}, {}, error))
                return BadUsage(error);
            return Keygen(options);
        }
        if (command == "embed-key") {
            if (!Require(options, {"settings", "public-key", "out"}, {}, error))
                return BadUsage(error);
            return EmbedKey(options);
        }
        if (command == "tone") {
            if (!Require(options, {"out", "frequency", "seconds"}, {"rate"}, error))
                return BadUsage(error);
            return WriteTone(options);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qel-pack: %s\n", e.what());
        return 1;
    }
    // Reached only when no command matched, since each branch above returns.
    return BadUsage("unknown command '" + std::string(command) + "'");
}
