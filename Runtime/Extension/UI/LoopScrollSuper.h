#pragma once
/// A simple recycling list: a scroll view that lays out cells of one fixed size in one row (horizontal
/// scrolling) or one column (otherwise) and keeps only as many cell objects as fit in the viewport plus
/// two, moving the cells that scroll out at one end to the other end. It positions cells only: binding
/// their content to entries is the game code's.

#include <map>
#include <unordered_map>
#include <vector>

#include "Engine/Math/Vector.h"
#include "Engine/Scene/Ref.h"
#include "Engine/UI/ScrollRect.h"

namespace Corvel {
class GameObject;
class RectTransform;
} // namespace Corvel

/// One cell: its object and rectangle, pinned to the top-left corner of the content.
class LoopScrollItem
{
public:
    /// Sets the cell's anchors and pivot to (0, 1) and activates it.
    explicit LoopScrollItem(Corvel::GameObject* sceneNode);

    [[nodiscard]] Corvel::GameObject* GetSceneNode() const noexcept { return m_SceneNode.Get(); }
    [[nodiscard]] Corvel::RectTransform* GetRectTransform() const noexcept { return m_RectTransform.Get(); }
    void UpdateAnchoredPos(Corvel::Vector3 pos) const;

private:
    Corvel::Ref<Corvel::GameObject> m_SceneNode;
    Corvel::Ref<Corvel::RectTransform> m_RectTransform;
};

class LoopScrollSuper : public Corvel::ScrollRect
{
    CORVEL_REFLECT(LoopScrollSuper)

public:
    enum class DragDir
    {
        LeftToRight = 0,
        RightToLeft = 1,
        TopToDown = 2,
        DownToTop = 3,
    };

    float PaddingTop = 0.0f;
    float PaddingLeft = 0.0f;
    float PaddingRight = 0.0f;
    float PaddingDown = 0.0f;
    /// Space between cells.
    float Spacing = 0.0f;
    /// The cell template.
    Corvel::Ref<Corvel::GameObject> Item;
    float ItemWidth = 100.0f;
    float ItemHeigth = 100.0f;

    /// Stores the count, the template and the cell size, then lays the list out.
    void Init(int count, Corvel::GameObject* item, float itemWidght, float itemHeight);
    /// Re-places the cell of that entry when it has one.
    void UpdateItem(int index);
    /// An entry was inserted at `index`.
    void Add(int index);
    /// The entry at `index` was removed.
    void Delete(int index);

    [[nodiscard]] int GetItemCount() const noexcept { return m_ItemCount; }
    [[nodiscard]] int GetShowCount() const noexcept { return m_ShowCount; }
    [[nodiscard]] int GetStartIdx() const noexcept { return m_StartIdx; }
    [[nodiscard]] int GetEndIdx() const noexcept { return m_EndIdx; }
    [[nodiscard]] DragDir GetDragDir() const noexcept { return dragDir; }
    /// The cell object of an entry, or null when it has none.
    [[nodiscard]] Corvel::GameObject* GetCellObject(int index) const;
    /// The position of an entry's cell in the content.
    [[nodiscard]] Corvel::Vector3 GetPosByIndex(int index);

protected:
    void OnCreate() override;
    void OnEnabled() override;
    void OnBegin() override;

private:
    void InitLayout();
    void ClearCache();
    void InitContentSize();
    void ComputeShowCount();
    [[nodiscard]] bool IsInView(int index);
    void CreateItem(int idx);
    void RecycleItem(const LoopScrollItem& item);
    void ReUse(const LoopScrollItem& item, int oldIdx, int newIdx);
    void FlushItem(const LoopScrollItem& item, int index);
    void OnValueChanged(Corvel::Vector2 value);
    void TryRest();
    /// After a jump of more than one cell: moves every cell onto the entries in view.
    void RebindToView(bool advancing);
    [[nodiscard]] Corvel::Vector2 ContentPos() const;

    DragDir dragDir = DragDir::TopToDown;
    Corvel::Vector2 m_LastDragPos;
    int m_ItemCount = 0;
    int m_ShowCount = 0;
    std::vector<LoopScrollItem> m_CacheList;
    std::map<int, LoopScrollItem> m_CacheDict;
    std::unordered_map<int, Corvel::Vector3> m_PosCacheDict;
    int m_StartIdx = 0;
    int m_EndIdx = -1;
};
