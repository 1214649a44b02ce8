/*
 * Compares the screen's aspect with the design's when the component begins and enlarges the object
 * by their ratio.
 */
#include "Extension/UI/ImageBackGroundStretch.h"

#include <cmath>

#include "Engine/Runtime/Application.h"
#include "Engine/Scene/Transform.h"

CORVEL_TYPE_FIELDS(QEL::ImageBackGroundStretch, "QEL.ImageBackGroundStretch", Corvel::Component)
{
    fields.Add("standardAspectValue", &QEL::ImageBackGroundStretch::standardAspectValue);
}

namespace QEL {

namespace {
// Rejects NaN and infinity as well as zero and negatives, which would spoil the division below.
bool PositiveFinite(float v) { return std::isfinite(v) && v > 0.0f; }
} // namespace

void ImageBackGroundStretch::OnBegin() { DoImageStretch(standardAspectValue); }

void ImageBackGroundStretch::DoImageStretch(float standardAspect)
{
    // A screen or design without a size gives no ratio to scale by.
    const int width = Corvel::Screen::GetWidth();
    const int height = Corvel::Screen::GetHeight();
    if (width <= 0 || height <= 0 || !PositiveFinite(standardAspect))
        return;
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    // Returns without touching the local scale, so a scale set earlier stays.
    if (standardAspect == aspect)
        return;
    // Dividing the larger by the smaller keeps the factor at 1 or more: a 0.5625 design on a 1080
    // x 2400 screen (0.45) gives 1.25.
    const float scale = standardAspect > aspect ? standardAspect / aspect : aspect / standardAspect;
    transform()->SetLocalScale({scale, scale, 1.0f});
}

} // namespace QEL
