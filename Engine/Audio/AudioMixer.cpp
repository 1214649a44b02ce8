/*
 * Builds a tree of volume groups from JSON, finds groups by path, and changes their volumes
 * through exposed parameters. `Load` fills a flat list in which a parent comes before its
 * children, together with a list of parameters that point at their groups; `ToJson`, the search
 * and the parameter calls all work on these two lists. Each group keeps its volume in decibels and
 * the matching linear gain, and the two have to change together.
 */
#include "Engine/Audio/AudioMixer.h"

#include <cmath>
#include <functional>
#include <limits>

#include "Engine/Core/Exception.h"

CORVEL_TYPE(Corvel::AudioMixerGroup, "Corvel.AudioMixerGroup")
CORVEL_TYPE_FIELDS(Corvel::AudioMixer, "Corvel.AudioMixer")
{
    fields.Add(
        "master", [](Corvel::AudioMixer& mixer, const nlohmann::json& j) { mixer.Load(j); },
        [](const Corvel::AudioMixer& mixer) { return mixer.ToJson(); });
}

namespace Corvel {

namespace {

// Empty segments are kept: "a//b" gives "a", "" and "b". The views point into `path`, which has to
// outlive them.
std::vector<std::string_view> Segments(std::string_view path)
{
    std::vector<std::string_view> out;
    while (true) {
        const std::size_t slash = path.find('/');
        out.push_back(path.substr(0, slash));
        if (slash == std::string_view::npos)
            return out;
        path.remove_prefix(slash + 1);
    }
}

} // namespace

// 0 dB gives 1, 20 dB gives 10, and -20 dB gives 0.1.
float AudioMixerGroup::DecibelsToGain(float decibels) noexcept
{
    return std::pow(10.0f, decibels / 20.0f);
}

// Multiplies the stored gains from this group up to the root: a group at -20 dB under a parent at
// 20 dB gives 0.1 * 10, about 1. Nothing is cached across groups, so a parent's change counts at
// the next call.
float AudioMixerGroup::GetGain() const noexcept
{
    float gain = 1.0f;
    for (const AudioMixerGroup* g = this; g != nullptr; g = g->m_Parent.get())
        gain *= g->m_Gain;
    return gain;
}

AudioMixer::~AudioMixer()
{
    // Groups that sources still hold outlive the mixer; they forget it.
    for (auto& group : m_Groups)
        group->m_Mixer = nullptr;
}

std::shared_ptr<AudioMixer> AudioMixer::FromJson(const nlohmann::json& master)
{
    auto mixer = std::make_shared<AudioMixer>();
    mixer->Load(master);
    return mixer;
}

// Builds everything in local lists and swaps them in only after the whole tree has been read, so
// an exception leaves the present groups and parameters untouched.
void AudioMixer::Load(const nlohmann::json& master)
{
    std::vector<std::shared_ptr<AudioMixerGroup>> groups;
    std::vector<Parameter> parameters;
    // A `std::function`, because the lambda calls itself for the children. `place` grows on the
    // way down, so an error reads like "master.children[1]: volume: expected decibels".
    std::function<void(const nlohmann::json&, const std::shared_ptr<AudioMixerGroup>&, const std::string&)> add =
        [&](const nlohmann::json& j, const std::shared_ptr<AudioMixerGroup>& parent, const std::string& place) {
            auto fail = [&](const std::string& what) { throw FormatException(place + ": " + what); };
            if (!j.is_object())
                fail("expected a group object");
            for (auto it = j.begin(); it != j.end(); ++it)
                if (it.key() != "name" && it.key() != "volume" && it.key() != "exposedVolume" && it.key() != "children")
                    fail("unknown key '" + it.key() + "'");
            auto group = std::make_shared<AudioMixerGroup>();
            const auto name = j.find("name");
            // '/' separates the names in a path, so a name that contained it could never be
            // matched as one segment.
            if (name == j.end() || !name->is_string() || name->get<std::string>().empty() ||
                name->get<std::string>().find('/') != std::string::npos)
                fail("name: expected a non-empty name without '/'");
            group->m_Name = name->get<std::string>();
            group->m_Path = parent ? parent->m_Path + "/" + group->m_Name : group->m_Name;
            group->m_Parent = parent;
            group->m_Mixer = this;
            if (const auto volume = j.find("volume"); volume != j.end()) {
                // A float holds it: converting a larger double to float is undefined.
                if (!volume->is_number() || !(std::abs(volume->get<double>()) <= std::numeric_limits<float>::max()))
                    fail("volume: expected decibels");
                group->m_Volume = volume->get<float>();
                group->m_Gain = AudioMixerGroup::DecibelsToGain(group->m_Volume);
            }
            if (const auto exposed = j.find("exposedVolume"); exposed != j.end()) {
                if (!exposed->is_string() || exposed->get<std::string>().empty())
                    fail("exposedVolume: expected a parameter name");
                // Names stay unique across the whole tree, so `FindParameter` has at most one
                // match.
                for (const Parameter& p : parameters)
                    if (p.Name == exposed->get<std::string>())
                        fail("exposedVolume: parameter '" + p.Name + "' is exposed twice");
                parameters.push_back(Parameter{exposed->get<std::string>(), group});
            }
            // Added before its children, so the root is the first entry; `ToJson` relies on that.
            groups.push_back(group);
            if (const auto children = j.find("children"); children != j.end()) {
                if (!children->is_array())
                    fail("children: expected an array");
                for (std::size_t i = 0; i < children->size(); ++i)
                    add((*children)[i], group, place + ".children[" + std::to_string(i) + "]");
            }
        };
    add(master, nullptr, "master");
    // Sources may still hold the old groups, which no longer belong to this mixer. A reload makes
    // new group objects even for unchanged names.
    for (auto& group : m_Groups)
        group->m_Mixer = nullptr;
    m_Groups = std::move(groups);
    m_Parameters = std::move(parameters);
}

nlohmann::json AudioMixer::ToJson() const
{
    // Writes the current volumes, so changes made through `SetFloat` are included. Children are
    // found by their parent pointer and keep their order in the list.
    std::function<nlohmann::json(const AudioMixerGroup&)> write = [&](const AudioMixerGroup& g) {
        nlohmann::json j{{"name", g.m_Name}, {"volume", g.m_Volume}};
        for (const Parameter& p : m_Parameters)
            if (p.Group.get() == &g)
                j["exposedVolume"] = p.Name;
        nlohmann::json children = nlohmann::json::array();
        for (const auto& child : m_Groups)
            if (child->m_Parent.get() == &g)
                children.push_back(write(*child));
        j["children"] = std::move(children);
        return j;
    };
    // A mixer that has loaded nothing has no root, and gives JSON null.
    return m_Groups.empty() ? nlohmann::json() : write(*m_Groups.front());
}

// A group matches if its path ends with the wanted segments, compared whole and with case. For
// "Master/Music/Loud", both "Loud" and "Music/Loud" match, but "Master/Loud" doesn't, because no
// level may be skipped. An empty path finds nothing.
std::vector<std::shared_ptr<AudioMixerGroup>> AudioMixer::FindMatchingGroups(std::string_view subPath) const
{
    std::vector<std::shared_ptr<AudioMixerGroup>> found;
    if (subPath.empty())
        return found;
    const std::vector<std::string_view> wanted = Segments(subPath);
    for (const auto& group : m_Groups) {
        // Compare the wanted segments with the group's names from the group upwards.
        const AudioMixerGroup* g = group.get();
        auto segment = wanted.rbegin();
        while (segment != wanted.rend() && g != nullptr && *segment == g->m_Name) {
            ++segment;
            g = g->m_Parent.get();
        }
        // All wanted segments were used up; running out of parents first means the wanted path is
        // longer than the group's.
        if (segment == wanted.rend())
            found.push_back(group);
    }
    return found;
}

// The pointer leads into the parameter list, so it is good only until the next `Load`.
const AudioMixer::Parameter* AudioMixer::FindParameter(std::string_view name) const noexcept
{
    for (const Parameter& p : m_Parameters)
        if (p.Name == name)
            return &p;
    return nullptr;
}

// The value is in decibels. An unknown name, an infinity or NaN returns false and changes nothing.
bool AudioMixer::SetFloat(std::string_view name, float value)
{
    const Parameter* p = FindParameter(name);
    if (p == nullptr || !std::isfinite(value))
        return false;
    p->Group->m_Volume = value;
    // `GetGain` reads only the stored gain, so without this line the new volume would not be
    // heard.
    p->Group->m_Gain = AudioMixerGroup::DecibelsToGain(value);
    return true;
}

// Gives the group's own decibels, without its parents' share. `value` stays as it was if the name
// is unknown.
bool AudioMixer::GetFloat(std::string_view name, float& value) const
{
    const Parameter* p = FindParameter(name);
    if (p == nullptr)
        return false;
    value = p->Group->m_Volume;
    return true;
}

std::vector<std::string> AudioMixer::GetExposedParameterNames() const
{
    std::vector<std::string> names;
    for (const Parameter& p : m_Parameters)
        names.push_back(p.Name);
    return names;
}

} // namespace Corvel
