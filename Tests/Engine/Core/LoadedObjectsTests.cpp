/*
 * Checks that the registry of live objects follows construction, copying, assignment and
 * destruction, first with bare handles and then with a texture and an audio clip. The tests look
 * up entries by kind and name through one helper, so unrelated objects alive in the process do not
 * disturb them. The last test lists the registry while another thread keeps changing it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

#include "Engine/Audio/AudioClip.h"
#include "Engine/Core/LoadedObjects.h"
#include "Engine/Render/Texture2D.h"

namespace CorvelTest {
namespace {

using namespace Corvel;

std::vector<LoadedObjectInfo> Named(ObjectKind kind, const std::string& name)
{
    std::vector<LoadedObjectInfo> found;
    for (LoadedObjectInfo& info : LoadedObjects::Enumerate(kind))
        if (info.Name == name)
            found.push_back(std::move(info));
    return found;
}

TEST(LoadedObjectsTests, HandlesComeCopyAndGoWithTheirObjects)
{
    // Compared with the count at the end instead of zero, since other objects may already be
    // listed.
    const std::size_t before = LoadedObjects::Count(ObjectKind::Object);
    {
        LoadedObjectHandle first(ObjectKind::Mesh, "Mesh", "probe", 10);
        auto second = std::make_unique<LoadedObjectHandle>(first);
        EXPECT_EQ(Named(ObjectKind::Mesh, "probe").size(), 2u) << "a copy is another object";
        LoadedObjectHandle third(ObjectKind::Font, "Font", "other", 1);
        // The entry of `third` turns from Font "other" into Mesh "probe", hence three probes and
        // no font left.
        third = first;
        EXPECT_EQ(Named(ObjectKind::Mesh, "probe").size(), 3u) << "assignment takes the facts, not a second entry";
        EXPECT_EQ(LoadedObjects::Count(ObjectKind::Font), 0u);
        second.reset(); // removed from the middle: the others stay listed
        first.SetSize(25);
        const auto probes = Named(ObjectKind::Object, "probe");
        ASSERT_EQ(probes.size(), 2u) << "the root kind lists every kind";
        // `first` now reports 25 while `third` keeps the 10 it took over: a size belongs to one
        // entry.
        EXPECT_TRUE(std::any_of(probes.begin(), probes.end(), [](const auto& p) { return p.Size == 25; }));
        EXPECT_TRUE(Named(ObjectKind::Texture, "probe").empty());
    }
    EXPECT_EQ(LoadedObjects::Count(ObjectKind::Object), before);
}

TEST(LoadedObjectsTests, EngineObjectsReportTheirKindNameAndSize)
{
    {
        Texture2D texture(8, 4);
        texture.SetName("probe texture");
        const auto textures = Named(ObjectKind::Texture, "probe texture");
        ASSERT_EQ(textures.size(), 1u);
        EXPECT_EQ(textures[0].TypeName, "Texture2D");
        // Four bytes per pixel: 8 * 4 * 4 = 128.
        EXPECT_EQ(textures[0].Size, 8 * 4 * 4);
        Texture2D copy = texture;
        EXPECT_EQ(Named(ObjectKind::Texture, "probe texture").size(), 2u);
    }
    EXPECT_TRUE(Named(ObjectKind::Texture, "probe texture").empty());
    auto clip = AudioClip::Create("probe clip", 2, 48000, std::vector<float>(96, 0.0f));
    const auto clips = Named(ObjectKind::AudioClip, "probe clip");
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].Size, static_cast<std::int64_t>(96 * sizeof(float)));
}

TEST(LoadedObjectsTests, ObjectsMadeOnOtherThreadsWhileListing)
{
    std::thread maker([] {
        for (int i = 0; i < 2000; i++)
            LoadedObjectHandle handle(ObjectKind::Mesh, "Mesh", "threaded", i);
    });
    for (int i = 0; i < 200; i++)
        (void)LoadedObjects::Enumerate(ObjectKind::Object);
    // Each handle lives for one loop pass, so after the join none may remain listed.
    maker.join();
    EXPECT_TRUE(Named(ObjectKind::Mesh, "threaded").empty());
}

} // namespace
} // namespace CorvelTest
