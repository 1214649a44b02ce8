/*
 * Converts between the JSON text of the asset and a list of file names, applying the same name
 * rules in both directions. Parse hands its document to FromDocument, which checks the class and
 * the fields before it looks at names. Faults found there end in Invalid, while ToJson blames its
 * caller with an ArgumentException before it builds any output.
 */
#include "Engine/Packages/BuildinFileList.h"

#include <set>

#include <nlohmann/json.hpp>

#include "Engine/Core/Exception.h"
#include "Engine/Packages/PackageManifest.h"

namespace Corvel {
namespace {

[[noreturn]] void Invalid(const std::string& fault)
{
    throw FormatException("Built-in file list is invalid: " + fault + ".");
}

} // namespace

std::vector<std::string> BuildinFileList::Parse(std::string_view text)
{
    nlohmann::json root;
    try {
        // Parser errors are turned into the same FormatException as the other faults, so callers
        // need not know the JSON library.
        root = nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& e) {
        Invalid(std::string("it is not JSON (") + e.what() + ")");
    }
    return FromDocument(root);
}

std::vector<std::string> BuildinFileList::FromDocument(const nlohmann::json& root)
{
    if (!root.is_object())
        Invalid("the document is not a JSON object");
    const auto cls = root.find("class");
    if (cls == root.end() || !cls->is_string() || cls->get<std::string>() != ClassName)
        Invalid(std::string("\"class\" is not \"") + ClassName + "\"");
    const auto fields = root.find("fields");
    if (fields == root.end() || !fields->is_object())
        Invalid("\"fields\" is not an object");
    std::vector<std::string> names;
    const auto files = fields->find("BuildinFiles");
    // A missing key means an empty list and is no fault; a key holding null or another non-array
    // value is refused below.
    if (files == fields->end())
        return names;
    if (!files->is_array())
        Invalid("\"BuildinFiles\" is not an array");
    std::set<std::string> seen;
    for (const nlohmann::json& item : *files) {
        if (!item.is_string())
            Invalid("\"BuildinFiles\" holds a value that is not a string");
        std::string name = item.get<std::string>();
        if (!PackageManifest::IsPlainFileName(name))
            Invalid("'" + name + "' is not a plain file name");
        // The set takes a copy, so the name is still intact for the message and for the move into
        // the result.
        if (!seen.insert(name).second)
            Invalid("'" + name + "' is listed twice");
        names.push_back(std::move(name));
    }
    return names;
}

std::string BuildinFileList::ToJson(const std::vector<std::string>& fileNames)
{
    std::set<std::string> seen;
    for (const std::string& name : fileNames)
        if (!PackageManifest::IsPlainFileName(name) || !seen.insert(name).second)
            throw ArgumentException("'" + name + "' is not a plain file name or is listed twice.", "fileNames");
    // The ordered type writes keys as they were inserted, which puts "class" ahead of "fields".
    nlohmann::ordered_json root = nlohmann::ordered_json::object();
    root["class"] = ClassName;
    root["fields"] = nlohmann::ordered_json{{"BuildinFiles", fileNames}};
    return root.dump(2) + "\n";
}

} // namespace Corvel
