// One frame of a scrolled virtualized list of 100 and of 100,000 items (the cost should not depend on
// the count: only the items near the viewport live), and the item lookup by position through the
// position groups against a linear scan of the item sizes, at 100,000 items.

#include <benchmark/benchmark.h>

#include <vector>

#include "Engine/Runtime/Application.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/ScrollRect.h"
#include "Extension/UI/ItemPosMgr.h"
#include "Extension/UI/LoopListView.h"

namespace {

using namespace Corvel;

void BM_ListViewScrollFrame(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Application::Internal::Reset();
    Screen::Internal::SetSize(1000, 1000);
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<RectTransform>();
    GameObject* viewGo = GameObject::Create("List", canvas->transform());
    viewGo->AddComponent<RectTransform>()->SetSizeDelta({300.0f, 500.0f});
    auto* scroll = viewGo->AddComponent<ScrollRect>();
    scroll->SetMovementType(ScrollRect::MovementType::Unrestricted);
    auto* content = GameObject::Create("Content", viewGo->transform())->AddComponent<RectTransform>();
    scroll->SetContent(content);
    GameObject* item = GameObject::Create("Item", canvas->transform());
    item->AddComponent<RectTransform>()->SetSizeDelta({300.0f, 100.0f});
    auto* view = viewGo->AddComponent<QEL::LoopListView>();
    view->ItemPrefabDataList().push_back({item, 10, 0.0f});
    QEL::LoopListViewInitParam param;
    param.mItemDefaultWithPaddingSize = 100.0f; // the usual size, so that unseen items need no re-layout
    view->InitListView(count, [](QEL::LoopListView& v, int) { return v.AllocOrNewListViewItem("Item"); }, &param);
    Application::RunFrames(2);
    // Scroll down and back up through the first 5,000 units, 37 a frame: items come and go every frame.
    float p = 0.0f;
    float step = 37.0f;
    for (auto _ : state) {
        p += step;
        if (p > 5000.0f || p < 0.0f) {
            step = -step;
            p += 2.0f * step;
        }
        content->SetAnchoredPosition({0.0f, p});
        Application::RunFrames(1);
    }
    state.counters["shown"] = view->ShownItemCount();
    Application::Internal::Reset();
}
BENCHMARK(BM_ListViewScrollFrame)->Arg(100)->Arg(100000);

constexpr int kItems = 100000;

/// Sizes 50 to 149 in a fixed pattern.
float SizeOf(int i) { return 50.0f + static_cast<float>((i * 37) % 100); }

void BM_PosGroupQuery(benchmark::State& state)
{
    QEL::ItemPosMgr mgr(100.0f);
    mgr.SetItemMaxCount(kItems);
    for (int i = 0; i < kItems; ++i)
        mgr.SetItemSize(i, SizeOf(i));
    mgr.Update(true);
    const float total = mgr.TotalSize;
    float pos = 0.0f;
    for (auto _ : state) {
        pos += 7919.5f;
        if (pos >= total)
            pos -= total;
        benchmark::DoNotOptimize(mgr.GetItemIndexAndPosAtGivenPos(pos));
    }
}
BENCHMARK(BM_PosGroupQuery);

void BM_LinearScanQuery(benchmark::State& state)
{
    std::vector<float> sizes(kItems);
    float total = 0.0f;
    for (int i = 0; i < kItems; ++i)
        total += sizes[static_cast<std::size_t>(i)] = SizeOf(i);
    float pos = 0.0f;
    for (auto _ : state) {
        pos += 7919.5f;
        if (pos >= total)
            pos -= total;
        float start = 0.0f;
        int found = 0;
        for (int i = 0; i < kItems; ++i) {
            const float end = start + sizes[static_cast<std::size_t>(i)];
            if (pos < end) {
                found = i;
                break;
            }
            start = end;
        }
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(start);
    }
}
BENCHMARK(BM_LinearScanQuery);

} // namespace
