#pragma once

namespace engine {

// A banner size in density-independent pixels (dp).
class AdSize {
public:
    // Passed as a width: the full width of the screen.
    static constexpr int FullWidth = -1;

    AdSize() = default;
    AdSize(int p_width, int p_height, bool p_adaptive = false)
        : _width(p_width), _height(p_height), _adaptive(p_adaptive) {}

    // The anchored adaptive banner for portrait: its height follows the width, at least
    // 50 dp, at most 90 dp and never more than 15 % of the screen's height.
    static AdSize GetPortraitAnchoredAdaptiveBannerAdSizeWithWidth(int p_width);

    // Pixels per dp of this screen.
    static float DensityScale();

    int Width() const { return _width; }
    int Height() const { return _height; }
    bool IsAdaptive() const { return _adaptive; }
    float HeightInPixels() const { return static_cast<float>(_height) * DensityScale(); }

private:
    int _width = 320;
    int _height = 50;
    bool _adaptive = false;
};

} // namespace engine
