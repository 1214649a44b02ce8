#pragma once
/// The component on the root of every item of a `LoopListView`: where the item sits in the list, which
/// pool it came from, and free slots for the game code.

#include <any>
#include <string>

#include "Engine/Scene/Component.h"
#include "Engine/Scene/Ref.h"

namespace Corvel {
class RectTransform;
}

namespace QEL {

class LoopListView;

enum class ListItemArrangeType
{
    TopToBottom = 0,
    BottomToTop = 1,
    LeftToRight = 2,
    RightToLeft = 3,
};

/// The order of a rectangle's four world corners.
enum class ItemCornerEnum
{
    LeftBottom = 0,
    LeftTop = 1,
    RightTop = 2,
    RightBottom = 3,
};

class LoopListViewItem : public Corvel::Component
{
    CORVEL_REFLECT(LoopListViewItem)

public:
    /// Space after the item along the scroll axis.
    float Padding = 0.0f;

    [[nodiscard]] int GetItemIndex() const noexcept { return _itemIndex; }
    void SetItemIndex(int index) noexcept { _itemIndex = index; }
    [[nodiscard]] int GetItemId() const noexcept { return _itemId; }
    void SetItemId(int id) noexcept { _itemId = id; }
    [[nodiscard]] LoopListView* GetParentListView() const noexcept;
    void SetParentListView(LoopListView* view) noexcept;
    [[nodiscard]] bool GetIsInitHandlerCalled() const noexcept { return _isInitHandlerCalled; }
    void SetIsInitHandlerCalled(bool value) noexcept { _isInitHandlerCalled = value; }
    [[nodiscard]] const std::string& GetItemPrefabName() const noexcept { return _itemPrefabName; }
    void SetItemPrefabName(std::string name) { _itemPrefabName = std::move(name); }
    /// The item's rectangle (looked up on first use).
    [[nodiscard]] Corvel::RectTransform* GetCachedRectTransform();
    [[nodiscard]] float GetDistanceWithViewPortSnapCenter() const noexcept { return _distanceWithViewPortSnapCenter; }
    void SetDistanceWithViewPortSnapCenter(float d) noexcept { _distanceWithViewPortSnapCenter = d; }
    /// The view's fill-and-recycle pass number when the item was handed out.
    [[nodiscard]] int GetItemCreatedCheckFrameCount() const noexcept { return _itemCreatedCheckFrameCount; }
    void SetItemCreatedCheckFrameCount(int n) noexcept { _itemCreatedCheckFrameCount = n; }
    /// Cross-axis position.
    [[nodiscard]] float GetStartPosOffset() const noexcept { return _startPosOffset; }
    void SetStartPosOffset(float offset) noexcept { _startPosOffset = offset; }
    [[nodiscard]] const std::any& GetUserObjectData() const noexcept { return _userObjectData; }
    void SetUserObjectData(std::any data) { _userObjectData = std::move(data); }
    [[nodiscard]] int GetUserIntData1() const noexcept { return _userIntData1; }
    void SetUserIntData1(int v) noexcept { _userIntData1 = v; }
    [[nodiscard]] int GetUserIntData2() const noexcept { return _userIntData2; }
    void SetUserIntData2(int v) noexcept { _userIntData2 = v; }
    [[nodiscard]] const std::string& GetUserStringData1() const noexcept { return _userStringData1; }
    void SetUserStringData1(std::string v) { _userStringData1 = std::move(v); }
    [[nodiscard]] const std::string& GetUserStringData2() const noexcept { return _userStringData2; }
    void SetUserStringData2(std::string v) { _userStringData2 = std::move(v); }
    /// The item object's engine identity number.
    [[nodiscard]] int GetGoId() const noexcept { return _goId; }
    void SetGoId(int id) noexcept { _goId = id; }

    /// The rectangle's height in a vertical list, its width otherwise (0 without a list or rectangle).
    [[nodiscard]] float ItemSize();
    /// `ItemSize` + `Padding`.
    [[nodiscard]] float ItemSizeWithPadding() { return ItemSize() + Padding; }
    /// Edges in the container's space (from the anchored position) for the list's arrangement; 0 on
    /// the other axis.
    [[nodiscard]] float TopY();
    [[nodiscard]] float BottomY();
    [[nodiscard]] float LeftX();
    [[nodiscard]] float RightX();

private:
    int _itemIndex = -1;
    int _itemId = -1;
    Corvel::Ref<LoopListView> _parentListView;
    bool _isInitHandlerCalled = false;
    std::string _itemPrefabName;
    Corvel::Ref<Corvel::RectTransform> _cachedRectTransform;
    float _distanceWithViewPortSnapCenter = 0.0f;
    int _itemCreatedCheckFrameCount = 0;
    float _startPosOffset = 0.0f;
    std::any _userObjectData;
    int _userIntData1 = 0;
    int _userIntData2 = 0;
    std::string _userStringData1;
    std::string _userStringData2;
    int _goId = 0;
};

} // namespace QEL
