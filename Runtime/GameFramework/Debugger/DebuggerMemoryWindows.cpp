/*
 * Draws the debugger's memory pages: loaded objects summed by type, loaded objects of one kind
 * with likely duplicates, object pools and memory pools. The two loaded-object pages enumerate
 * only when their button is pressed and then draw from the stored sample, whose time also tells
 * whether one exists. The two pool pages read their figures afresh on each draw. All pages draw
 * through the current Gui, where every Begin call needs its matching End before the method
 * returns.
 */
#include <algorithm>
#include <ctime>

#include "Engine/Core/Type.h"
#include "Engine/Gui/Gui.h"
#include "GameFramework/Debugger/DebuggerWindows.h"
#include "GameFramework/GameModuleSystem.h"
#include "GameFramework/MemoryPool/MemoryPool.h"
#include "GameFramework/ObjectPool/ObjectPoolModule.h"
#include "GameFramework/Utility/UtilityText.h"

namespace QEL {

namespace {

using Corvel::GuiOptions;

// A likely duplicate's cell, in yellow.
std::string Highlighted(const std::string& text, bool highlight)
{
    return highlight ? Utility::Text::Format("<color=yellow>{0}</color>", text) : text;
}

} // namespace

// Gives local time to the second. The std::tm fields need correcting, as years count from 1900 and
// months from 0: tm_year 124 with tm_mon 0 is January 2024. localtime_r fills the caller's buffer
// instead of the static one that localtime shares.
std::string DebuggerText::LocalTime(Corvel::Clock::TimePoint time)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
    localtime_r(&seconds, &local);
    return Utility::Text::Format("{0:D4}-{1:D2}-{2:D2} {3:D2}:{4:D2}:{5:D2}", local.tm_year + 1900, local.tm_mon + 1,
                                 local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

// Replaces the previous sample with one record per type name, found by a linear search, while the
// totals add up over all objects.
void DebuggerModule::RuntimeMemorySummaryWindow::TakeSample()
{
    m_Records.clear();
    m_SampleTime = Corvel::Clock::UtcNow();
    m_SampleCount = 0;
    m_SampleSize = 0;
    for (const Corvel::LoadedObjectInfo& object : Corvel::LoadedObjects::Enumerate(Corvel::ObjectKind::Object)) {
        m_SampleSize += object.Size;
        m_SampleCount++;
        auto record = std::find_if(m_Records.begin(), m_Records.end(),
                                   [&](const Record& r) { return r.Name == object.TypeName; });
        if (record == m_Records.end()) {
            m_Records.push_back(Record{object.TypeName, 0, 0});
            // push_back may reallocate and invalidate the iterator, so it is taken again from the
            // end. The record starts at zero because the lines below count the first object like
            // any other.
            record = m_Records.end() - 1;
        }
        record->Count++;
        record->Size += object.Size;
    }
    // Largest total first; at equal size the type with fewer objects, then by name. Two types of
    // 300 bytes with one and two objects therefore list the single object first. Names are unique
    // among the records, so the order is fully determined.
    std::stable_sort(m_Records.begin(), m_Records.end(), [](const Record& a, const Record& b) {
        if (a.Size != b.Size)
            return a.Size > b.Size;
        if (a.Count != b.Count)
            return a.Count < b.Count;
        return a.Name < b.Name;
    });
}

void DebuggerModule::RuntimeMemorySummaryWindow::OnDrawScrollableWindow()
{
    Corvel::Gui& gui = *Corvel::Gui::GetCurrent();
    gui.Label("<b>Runtime Memory Summary</b>");
    gui.BeginVertical(true);
    // The sample is taken in the middle of the draw, so the code below already shows the new
    // figures.
    if (gui.Button("Take Sample", GuiOptions{0.0f, 30.0f}))
        TakeSample();
    if (!m_SampleTime.has_value()) {
        gui.Label("<b>Please take sample first.</b>");
    } else {
        gui.Label(Utility::Text::Format("<b>{0} Objects ({1}) obtained at {2}.</b>", m_SampleCount,
                                        GetByteLengthString(m_SampleSize), DebuggerText::LocalTime(*m_SampleTime)));
        gui.BeginHorizontal();
        gui.Label("<b>Type</b>");
        gui.Label("<b>Count</b>", GuiOptions{120.0f, 0.0f});
        gui.Label("<b>Size</b>", GuiOptions{120.0f, 0.0f});
        gui.EndHorizontal();
        // Rows use the same GuiOptions as the header cells, which keeps the columns lined up;
        // change both together.
        for (const Record& record : m_Records) {
            gui.BeginHorizontal();
            gui.Label(record.Name);
            gui.Label(Utility::Text::Format("{0}", record.Count), GuiOptions{120.0f, 0.0f});
            gui.Label(GetByteLengthString(record.Size), GuiOptions{120.0f, 0.0f});
            gui.EndHorizontal();
        }
    }
    gui.EndVertical();
}

// Takes a fresh sample of the objects of kind m_Kind, sorts it, and marks entries that equal their
// predecessor in name, type and size.
void DebuggerModule::RuntimeMemoryInformationWindow::TakeSample()
{
    m_SampleTime = Corvel::Clock::UtcNow();
    m_SampleSize = 0;
    m_DuplicateSampleSize = 0;
    m_DuplicateSimpleCount = 0;
    m_Samples.clear();
    // The reference is not const so that the name and type strings can be moved into the sample
    // instead of copied.
    for (Corvel::LoadedObjectInfo& object : Corvel::LoadedObjects::Enumerate(m_Kind)) {
        m_SampleSize += object.Size;
        m_Samples.push_back(Sample{std::move(object.Name), std::move(object.TypeName), object.Size, false});
    }
    // The sort compares all three fields used by the duplicate test, which brings equal entries
    // next to each other. Leaving one out could separate duplicates, and the neighbour comparison
    // below would miss them.
    std::stable_sort(m_Samples.begin(), m_Samples.end(), [](const Sample& a, const Sample& b) {
        if (a.Size != b.Size)
            return a.Size > b.Size;
        if (a.Type != b.Type)
            return a.Type < b.Type;
        return a.Name < b.Name;
    });
    // Starts at 1 because each entry is compared with the one before it; with no entries or one,
    // the loop does not run. The first of a run is not counted: three equal objects of 100 bytes
    // give two duplicates and 200 bytes, the part beyond a single copy.
    for (std::size_t i = 1; i < m_Samples.size(); i++) {
        const Sample& previous = m_Samples[i - 1];
        Sample& sample = m_Samples[i];
        if (sample.Name == previous.Name && sample.Type == previous.Type && sample.Size == previous.Size) {
            sample.Highlight = true;
            m_DuplicateSampleSize += sample.Size;
            m_DuplicateSimpleCount++;
        }
    }
}

void DebuggerModule::RuntimeMemoryInformationWindow::OnDrawScrollableWindow()
{
    Corvel::Gui& gui = *Corvel::Gui::GetCurrent();
    const std::string kind(Corvel::ObjectKindName(m_Kind));
    gui.Label(Utility::Text::Format("<b>{0} Runtime Memory Information</b>", kind));
    gui.BeginVertical(true);
    if (gui.Button(Utility::Text::Format("Take Sample for {0}", kind), GuiOptions{0.0f, 30.0f}))
        TakeSample();
    if (!m_SampleTime.has_value()) {
        gui.Label(Utility::Text::Format("<b>Please take sample for {0} first.</b>", kind));
    } else {
        const std::string time = DebuggerText::LocalTime(*m_SampleTime);
        // Counts and sizes here cover the whole sample, so duplicates can be reported that are not
        // among the rows drawn below.
        if (m_DuplicateSimpleCount > 0) {
            gui.Label(Utility::Text::Format(
                "<b>{0} {1}s ({2}) obtained at {3}, while {4} {1}s ({5}) might be duplicated.</b>", m_Samples.size(),
                kind, GetByteLengthString(m_SampleSize), time, m_DuplicateSimpleCount,
                GetByteLengthString(m_DuplicateSampleSize)));
        } else {
            gui.Label(Utility::Text::Format("<b>{0} {1}s ({2}) obtained at {3}.</b>", m_Samples.size(), kind,
                                            GetByteLengthString(m_SampleSize), time));
        }
        if (!m_Samples.empty()) {
            gui.BeginHorizontal();
            gui.Label(Utility::Text::Format("<b>{0} Name</b>", kind));
            gui.Label("<b>Type</b>", GuiOptions{240.0f, 0.0f});
            gui.Label("<b>Size</b>", GuiOptions{80.0f, 0.0f});
            gui.EndHorizontal();
        }
        // Caps the rows drawn, not the sample. As the samples are sorted by size, the rows shown
        // are the largest ones.
        const std::size_t shown = std::min(m_Samples.size(), static_cast<std::size_t>(ShowSampleCount));
        for (std::size_t i = 0; i < shown; i++) {
            const Sample& sample = m_Samples[i];
            gui.BeginHorizontal();
            gui.Label(Highlighted(sample.Name, sample.Highlight));
            gui.Label(Highlighted(sample.Type, sample.Highlight), GuiOptions{240.0f, 0.0f});
            gui.Label(Highlighted(GetByteLengthString(sample.Size), sample.Highlight), GuiOptions{80.0f, 0.0f});
            gui.EndHorizontal();
        }
    }
    gui.EndVertical();
}

void DebuggerModule::ObjectPoolInformationWindow::Initialize(std::span<const std::any> args)
{
    (void)args;
    _mObjectPoolModule = GameModuleSystem::GetModule<ObjectPoolModule>();
}

void DebuggerModule::ObjectPoolInformationWindow::OnDrawScrollableWindow()
{
    Corvel::Gui& gui = *Corvel::Gui::GetCurrent();
    gui.Label("<b>Object Pool Information</b>");
    ObjectPoolModule* module = _mObjectPoolModule.Get();
    // The module is looked up again when the handle kept from Initialize yields null, and stored
    // below for the next draw.
    if (module == nullptr)
        module = GameModuleSystem::GetModule<ObjectPoolModule>();
    // Returns before BeginVertical, so no layout group is left open; only the title has been
    // drawn.
    if (module == nullptr)
        return;
    _mObjectPoolModule = module;
    gui.BeginVertical(true);
    DrawItem("Object Pool Count", Utility::Text::Format("{0}", module->Count()));
    gui.EndVertical();
    for (ObjectPoolBase* pool : module->GetAllObjectPools(true)) {
        gui.Label(Utility::Text::Format("<b>Object Pool: {0}</b>", pool->FullName()));
        gui.BeginVertical(true);
        DrawItem("Name", pool->Name());
        // A pool may have no object type, in which case the value is left blank.
        DrawItem("Type", pool->ObjectType() != nullptr ? pool->ObjectType()->FullName() : std::string());
        DrawItem("Auto Release Interval", Utility::Text::Format("{0}", pool->GetAutoReleaseInterval()));
        DrawItem("Capacity", Utility::Text::Format("{0}", pool->GetCapacity()));
        DrawItem("Used Count", Utility::Text::Format("{0}", pool->Count()));
        DrawItem("Can Release Count", Utility::Text::Format("{0}", pool->CanReleaseCount()));
        DrawItem("Expire Time", Utility::Text::Format("{0}", pool->GetExpireTime()));
        DrawItem("Priority", Utility::Text::Format("{0}", pool->GetPriority()));
        // A local list, so the emptiness test and the rows below work from the same content.
        const std::vector<ObjectInfo> objects = pool->GetAllObjectInfos();
        gui.BeginHorizontal();
        gui.Label("<b>Name</b>");
        gui.Label("<b>Locked</b>", GuiOptions{60.0f, 0.0f});
        // The heading must follow the same AllowMultiSpawn test as the cell in the rows: a pool
        // that can spawn one object several times shows how many times, other pools show just
        // whether it is in use.
        gui.Label(pool->AllowMultiSpawn() ? "<b>Count</b>" : "<b>In Use</b>", GuiOptions{60.0f, 0.0f});
        gui.Label("<b>Flag</b>", GuiOptions{60.0f, 0.0f});
        gui.Label("<b>Priority</b>", GuiOptions{60.0f, 0.0f});
        gui.Label("<b>Last Use Time</b>", GuiOptions{120.0f, 0.0f});
        gui.EndHorizontal();
        if (objects.empty()) {
            gui.Label("<i>Object Pool is Empty ...</i>");
        } else {
            for (const ObjectInfo& object : objects) {
                gui.BeginHorizontal();
                // An unnamed object gets a visible placeholder instead of a blank cell.
                gui.Label(object.Name().empty() ? std::string("<None>") : object.Name());
                gui.Label(Utility::Text::Format("{0}", object.Locked()), GuiOptions{60.0f, 0.0f});
                gui.Label(pool->AllowMultiSpawn() ? Utility::Text::Format("{0}", object.SpawnCount())
                                                  : Utility::Text::Format("{0}", object.IsInUse()),
                          GuiOptions{60.0f, 0.0f});
                gui.Label(Utility::Text::Format("{0}", object.CustomCanReleaseFlag()), GuiOptions{60.0f, 0.0f});
                gui.Label(Utility::Text::Format("{0}", object.Priority()), GuiOptions{60.0f, 0.0f});
                gui.Label(DebuggerText::LocalTime(object.LastUseTime()), GuiOptions{120.0f, 0.0f});
                gui.EndHorizontal();
            }
        }
        gui.EndVertical();
    }
}

void DebuggerModule::MemoryPoolPoolInformationWindow::OnDrawScrollableWindow()
{
    Corvel::Gui& gui = *Corvel::Gui::GetCurrent();
    gui.Label("<b>Memory Pool Information</b>");
    gui.BeginVertical(true);
    DrawItem("Enable Strict Check", Utility::Text::Format("{0}", MemoryPool::GetEnableStrictCheck()));
    DrawItem("Memory Pool Count", Utility::Text::Format("{0}", MemoryPool::Count()));
    gui.EndVertical();
    // Toggle takes the current state and returns the new one, so a click already affects the
    // sorting, heading and names in this draw.
    m_ShowFullClassName = gui.Toggle(m_ShowFullClassName, "Show Full Class Name");

    // Groups in first-seen order.
    std::vector<std::pair<std::string, std::vector<MemoryPoolInfo>>> groups;
    for (const MemoryPoolInfo& info : MemoryPool::GetAllMemoryPoolInfos()) {
        // The root namespace stands in for the code module a class comes from.
        std::string group = info.Type() != nullptr ? info.Type()->FullName() : std::string();
        // "QEL.Sample.Item" becomes "QEL". A name without a dot is kept whole, since substr
        // accepts the npos that find returns, and entries without a type share the group with the
        // empty name.
        group = group.substr(0, group.find('.'));
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == group; });
        if (it == groups.end()) {
            groups.emplace_back(group, std::vector<MemoryPoolInfo>());
            // Adding a group may reallocate the vector, so the iterator is set anew to the last
            // element.
            it = groups.end() - 1;
        }
        it->second.push_back(info);
    }
    // Used for both sorting and labels, so the rows are ordered by the name that is actually
    // visible. An entry without a type gets an empty name.
    const auto nameOf = [this](const MemoryPoolInfo& info) -> std::string {
        if (info.Type() == nullptr)
            return {};
        return m_ShowFullClassName ? info.Type()->FullName() : info.Type()->Name();
    };
    for (auto& [group, infos] : groups) {
        // Short names can coincide, as with "QEL.A.Node" and "QEL.B.Node"; the stable sort then
        // keeps the order in which the pools were reported, and rows do not swap between draws for
        // that reason.
        std::stable_sort(infos.begin(), infos.end(),
                         [&](const MemoryPoolInfo& a, const MemoryPoolInfo& b) { return nameOf(a) < nameOf(b); });
        gui.Label(Utility::Text::Format("<b>Assembly: {0}</b>", group));
        gui.BeginVertical(true);
        gui.BeginHorizontal();
        gui.Label(m_ShowFullClassName ? "<b>Full Class Name</b>" : "<b>Class Name</b>");
        for (const char* title : {"<b>Unused</b>", "<b>Using</b>", "<b>Acquire</b>", "<b>Release</b>", "<b>Add</b>",
                                  "<b>Remove</b>"})
            gui.Label(title, GuiOptions{60.0f, 0.0f});
        gui.EndHorizontal();
        for (const MemoryPoolInfo& info : infos) {
            gui.BeginHorizontal();
            gui.Label(nameOf(info));
            // The values must stay in the order of the titles above, as nothing but position links
            // a number to its heading.
            for (int value : {info.UnusedMemoryCount(), info.UsingMemoryCount(), info.AcquireMemoryCount(),
                              info.ReleaseMemoryCount(), info.AddMemoryCount(), info.RemoveMemoryCount()})
                gui.Label(Utility::Text::Format("{0}", value), GuiOptions{60.0f, 0.0f});
            gui.EndHorizontal();
        }
        gui.EndVertical();
    }
}

} // namespace QEL
