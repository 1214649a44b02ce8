#pragma once
/// A text label. The text is kept exactly as set, rich-text tags included ("<color=#FF0000>...</color>");
/// `richText` says whether drawing interprets them. Text labels are no hit-test targets by default.

#include <string>

#include "Engine/UI/Graphic.h"

namespace Corvel {

class Text final : public Graphic
{
public:
    Text();

    [[nodiscard]] const std::string& GetText() const noexcept { return m_Text; }
    void SetText(std::string text) { m_Text = std::move(text); }
    /// Font size in canvas units; usually 14.
    [[nodiscard]] int GetFontSize() const noexcept { return m_FontSize; }
    void SetFontSize(int size) noexcept { m_FontSize = size; }
    [[nodiscard]] bool GetRichText() const noexcept { return m_RichText; }
    void SetRichText(bool value) noexcept { m_RichText = value; }

private:
    CORVEL_REFLECT(Text)

    std::string m_Text;
    int m_FontSize = 14;
    bool m_RichText = true;
};

} // namespace Corvel
