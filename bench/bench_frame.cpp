// Engine frame cost, headless: an empty frame; 1,000 running tweens and 1,000 waiting tasks;
// the per-frame dirty check of a screen of 300 graphics; a full software draw of that screen;
// the check that the direct blends match SDL.

#include <benchmark/benchmark.h>

#include <string>

#include "platform/io/Paths.h"
#include "platform/loop/Engine.h"
#include "platform/render/DrawList.h"
#include "platform/render/OffscreenTarget.h"
#include "platform/render/SoftwareBlend.h"
#include "platform/render/UiRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Tasks.h"
#include "platform/scene/Tween.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace {
using namespace engine;

constexpr double DT = 1.0 / 60.0;
// Seconds, long enough that nothing ends while being measured: at 60 frames a second it is 600
// million frames.
constexpr float FOREVER = 1e7f;

// Suspends once on its wait and has nothing to do afterwards, so a started copy stays a waiting
// task for the whole run.
Task Waiting() {
    co_await WaitForSeconds{FOREVER};
}

void BM_EmptyFrame(benchmark::State& p_state) {
    // Reset on both sides of the loop keeps objects of one benchmark out of the frames of the
    // next, as all of them share one engine in the process.
    Engine::Reset();
    for (auto _ : p_state) {
        Engine::Frame(DT);
    }
    Engine::Reset();
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

void BM_FrameWithTweensAndTasks(benchmark::State& p_state) {
    Engine::Reset();
    const int count = static_cast<int>(p_state.range(0));
    GameObject& holder = GameObject::Create("Holder");
    // Sized once and never grown: each tween below keeps a raw pointer to its element, which a
    // reallocation would leave dangling. The closing Reset runs while the vector is still alive.
    std::vector<float> values(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        GameObject& object = GameObject::Create("Item" + std::to_string(i), &holder);
        float* value = &values[static_cast<std::size_t>(i)];
        // Each object carries one tween and one task, so an argument of 1000 gives 1,000 of both.
        // Even items ease with OutQuad and odd ones with OutBack, 500 each.
        Tweens::To<float>(
            &object, [value] { return *value; }, [value](float v) { *value = v; }, 1.0f, FOREVER)
            .SetEase(i % 2 == 0 ? Ease::OutQuad : Ease::OutBack);
        Tasks::Start(Waiting(), &object);
    }
    Engine::Frame(DT); // the tweens start
    for (auto _ : p_state) {
        Engine::Frame(DT);
    }
    // Read before the Reset, to report what was still running after the last timed frame.
    p_state.counters["tweens"] = static_cast<double>(Tweens::Count());
    p_state.counters["tasks"] = static_cast<double>(Tasks::RunningCount());
    Engine::Reset();
}
BENCHMARK(BM_FrameWithTweensAndTasks)->Arg(1000)->Unit(benchmark::kMicrosecond);

// About what a game screen holds: a background, 30 rows of 5 boxes with letters, 26 keys.
void BuildScreen() {
    GameObject& canvasObject = GameObject::Create("Canvas");
    canvasObject.Rect().Stretch();
    canvasObject.AddComponent<Canvas>();
    canvasObject.AddComponent<Image>().color = Color::FromHex(0x121213);
    for (int i = 0; i < 150; ++i) {
        GameObject& box = GameObject::Create("Box" + std::to_string(i), &canvasObject);
        // Five columns 200 apart and 30 rows 60 apart, leaving gaps of 20 and 10 around each box.
        // Box 7 is column 2, row 1, so it sits at (0, 840); the last row is at -840.
        box.Rect().Place(
            {0.5f, 0.5f},
            {-400.0f + 200.0f * static_cast<float>(i % 5), 900.0f - 60.0f * static_cast<float>(i / 5)},
            {180, 50});
        Image& image = box.AddComponent<Image>();
        image.shape = Image::Shape::RoundedRectangle;
        image.color = Color::FromHex(0x3A3A3C);
        GameObject& letter = GameObject::Create("Letter", &box);
        letter.Rect().Stretch();
        Text& text = letter.AddComponent<Text>();
        text.text = std::string(1, static_cast<char>('A' + i % 26));
        text.fontSize = 40;
    }
}

void BM_DirtyCheckOfAScreen(benchmark::State& p_state) {
    Engine::Reset();
    BuildScreen();
    for (auto _ : p_state) {
        // Nothing changes between passes and no frame runs, so this is the price of finding out
        // that a still screen needs no drawing.
        benchmark::DoNotOptimize(DrawList::Build().Hash());
    }
    Engine::Reset();
}
BENCHMARK(BM_DirtyCheckOfAScreen)->Unit(benchmark::kMicrosecond);

void BM_SoftwareDrawOfAScreen(benchmark::State& p_state) {
    Engine::Reset();
    BuildScreen();
    OffscreenTarget target(540, 960);
    UiRenderer renderer(target, Paths::StreamingAssetsPath());
    // Built once outside the loop, so that only the drawing is timed; every pass draws the full
    // list again.
    const DrawList list = DrawList::Build();
    for (auto _ : p_state) {
        renderer.Draw(list, 540, 960);
    }
    Engine::Reset();
}
BENCHMARK(BM_SoftwareDrawOfAScreen)->Unit(benchmark::kMicrosecond);
// The check that the direct blends match this SDL, run once per process before they are used.
void BM_BlendCalibration(benchmark::State& p_state) {
    for (auto _ : p_state) {
        benchmark::DoNotOptimize(SoftwareBlend::Calibrate());
    }
}
BENCHMARK(BM_BlendCalibration)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
