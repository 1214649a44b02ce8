#pragma once
/// The built-in blur shader "UI/UIGaussianBlurLayer". It reads the float "_DownSampleValue", the
/// spread of its samples in source pixels (0: no spread; NaN or infinite: 0):
/// - pass 0 "DownSample": each destination pixel averages four bilinear samples of the source at
///   diagonal offsets of ± spread source pixels around its centre (with spread 0, a resampled copy);
/// - pass 1 "BlurVertical" and pass 2 "BlurHorizontal": a 7-tap Gaussian along one axis with taps
///   spread source pixels apart.
/// The weights sum to 1, so a uniform image stays as it is. Reads beyond the edge clamp to it.

#include <memory>

namespace Corvel {

class Shader;

namespace internal {

std::shared_ptr<Shader> CreateGaussianBlurShader();

} // namespace internal
} // namespace Corvel
