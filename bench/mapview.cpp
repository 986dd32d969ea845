// Map view frames on the large synthetic city, headless (Mesa, software rendering), at phone and
// tablet size, panning across tiles. Counters split each frame's time into tile loading (queries
// and decoding), CPU-side preparation (the view's own work outside the draw passes) and GL (the
// draw passes, which are almost entirely driver calls, plus finishing the frame).
//
//   VELKOR_BENCH_SCALE   synthetic city scale (default 40)
//   VELKOR_BENCH_CITY    an existing city file to use instead

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "citykit/CitySchema.h"
#include "citykit/SynthCity.h"
#include "core/City.h"
#include "application/Globals.h"
#include "core/SQDB.h"
#include "map/EAGLView.h"
#include "platform/base/Files.h"
#include "platform/gl/GLContext.h"

namespace {

struct BenchCity {
  platform::TempDir dir;
  std::string path;
  SQDB db;
  BenchCity() {
    if (const char* given = std::getenv("VELKOR_BENCH_CITY")) {
      path = given;
    } else {
      const char* s = std::getenv("VELKOR_BENCH_SCALE");
      const int scale = s ? std::atoi(s) : 40;
      path = dir.file("bench.db3");
      auto created = citykit::createCityDatabase(path);
      citykit::SynthCity model = citykit::makeSynthCity(scale > 0 ? scale : 40, 1);
      if (!created || !citykit::writeSynthCity(*created, model)) std::fprintf(stderr, "bench: no city written\n");
    }
    if (!db.openPath(path)) std::fprintf(stderr, "bench: cannot open %s\n", path.c_str());
  }
};

BenchCity& benchCity() {
  static BenchCity city;
  return city;
}

void report(benchmark::State& state, const EAGLView::FrameStats& s) {
  if (s.frames == 0) return;
  const double n = s.frames;
  const double cpu = s.totalSeconds - s.loadSeconds - s.drawSeconds - s.presentSeconds;
  // Wall-clock frames per second of the view's own frames, and microseconds per frame of each part.
  state.counters["fps"] = n / s.totalSeconds;
  state.counters["load_us"] = s.loadSeconds / n * 1e6;
  state.counters["cpu_us"] = cpu / n * 1e6;
  state.counters["gl_draw_us"] = s.drawSeconds / n * 1e6;
  state.counters["gl_finish_us"] = s.presentSeconds / n * 1e6;
  state.counters["tiles_per_frame"] = s.tilesLoaded / n;
}

// A view of the device's size over the bench city for one benchmark, showing `zoom` (-1: the city's
// default).
struct ViewScope {
  std::shared_ptr<City> city = std::make_shared<City>();
  std::unique_ptr<EAGLView> view;
  ViewScope(int device, int zoom) {
    const bool tablet = device == kDeviceTablet;
    view = std::make_unique<EAGLView>(0, 0, tablet ? 1024.f : 320.f, tablet ? 768.f : 480.f,
                                      tablet ? EAGLView::Device::Tablet : EAGLView::Device::Phone);
    view->SetCity(city, &benchCity().db, zoom, -1, -1);
  }
  // False (and the benchmark marked failed) when there is no map or no GL.
  bool ready(benchmark::State& state) const {
    if (view->CurrentZoomRect && view->context()) return true;
    state.SkipWithError("no map or no GL");
    return false;
  }
};

// Pans diagonally across the finest level, a few points per frame, evicting as the application
// does when memory runs short (here every 60 frames).
void panFrames(benchmark::State& state, int device, bool finest) {
  ViewScope scope(device, finest ? 9 : -1);
  if (!scope.ready(state)) return;
  EAGLView& view = *scope.view;
  const float W = view.CurrentZoomRect->width, H = view.CurrentZoomRect->height;
  float x = view.frameWidth / 2, y = view.frameHeight / 2;
  view.SetPosition({x, y});
  view.update(1.0f / 60);
  view.stats = {};
  int frame = 0;
  for (auto _ : state) {
    x += 9;
    y += 5;
    if (x > W - view.frameWidth / 2) x = view.frameWidth / 2;
    if (y > H - view.frameHeight / 2) y = view.frameHeight / 2;
    view.SetPosition({x, y});
    view.update(1.0f / 60);
    if (++frame % 60 == 0) view.FreeSomeMemoryPlease();
  }
  report(state, view.stats);
  state.counters["level"] = view.zoom;
}

// The same frame again and again: no loading, the steady cost of drawing what is cached. A still
// view is not drawn again on its own, so each frame is asked for, as a change would ask for it.
void steadyFrames(benchmark::State& state, int device) {
  ViewScope scope(device, 9);
  if (!scope.ready(state)) return;
  EAGLView& view = *scope.view;
  view.update(1.0f / 60);
  view.stats = {};
  for (auto _ : state) {
    view.setNeedsDraw();
    view.update(1.0f / 60);
  }
  if (view.stats.frames != static_cast<decltype(view.stats.frames)>(state.iterations())) {
    state.SkipWithError("a frame asked for was not drawn");
    return;
  }
  report(state, view.stats);
}

// Loading a screenful of tiles from scratch (the first frame after a city or level change).
void coldFrame(benchmark::State& state, int device) {
  ViewScope scope(device, 9);
  if (!scope.ready(state)) return;
  EAGLView& view = *scope.view;
  const int z = view.zoom;
  const auto centre = view.pos;
  view.stats = {};
  for (auto _ : state) {
    state.PauseTiming();
    view.SetCity(scope.city, &benchCity().db, z, centre.x + view.frameWidth / 2, centre.y + view.frameHeight / 2);
    state.ResumeTiming();
    view.update(1.0f / 60);
  }
  report(state, view.stats);
}

void BM_PanPhone(benchmark::State& s) { panFrames(s, kDevicePhone, true); }
void BM_PanTablet(benchmark::State& s) { panFrames(s, kDeviceTablet, true); }
void BM_PanPhoneCoarsest(benchmark::State& s) { panFrames(s, kDevicePhone, false); }
void BM_SteadyPhone(benchmark::State& s) { steadyFrames(s, kDevicePhone); }
void BM_SteadyTablet(benchmark::State& s) { steadyFrames(s, kDeviceTablet); }
void BM_ColdPhone(benchmark::State& s) { coldFrame(s, kDevicePhone); }
void BM_ColdTablet(benchmark::State& s) { coldFrame(s, kDeviceTablet); }

}  // namespace

BENCHMARK(BM_PanPhone)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_PanTablet)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_PanPhoneCoarsest)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_SteadyPhone)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_SteadyTablet)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ColdPhone)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ColdTablet)->Unit(benchmark::kMillisecond)->MinTime(2);

BENCHMARK_MAIN();
