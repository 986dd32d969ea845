// Composing a phone screen of about forty views (labels, buttons, pictures, a list of rows) with
// their cached textures, headless (Mesa, software rendering), against drawing the very same quads
// (backgrounds and textures) bare, without the view tree. The target is a ratio of at most 1.5.
// Each frame ends with glFinish, so the driver's work is inside the time.
//
//   build/bench_ui --benchmark_min_time=2

#include <benchmark/benchmark.h>

#include <GLES/gl.h>

#include <memory>
#include <vector>

#include "platform/graphics/Canvas.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/UIActivityIndicatorView.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"
#include "platform/window/Compositor.h"
#include "platform/window/HeadlessScreen.h"

using namespace platform;

namespace {

// A menu-like screen: a bar with a title and two buttons, ten rows of two labels and a chevron
// picture each, six buttons, a spinner and a footer.
std::shared_ptr<UIWindow> makeScreen() {
  // The device kind is set first because the window's frame on the next line is taken from
  // UIScreen::bounds().
  UIScreen::setDevice(DeviceKind::Phone);
  auto window = std::make_shared<UIWindow>(UIScreen::bounds());
  window->makeKeyAndVisible();
  // The content view starts 20 points down the window and is 460 points tall; every frame below is
  // relative to it or to its subviews.
  auto screen = std::make_shared<UIView>(CGRectMake(0, 20, 320, 460));
  screen->setBackgroundColor(UIColor::whiteColor());
  window->addSubview(screen);
  auto bar = std::make_shared<UIView>(CGRectMake(0, 0, 320, 44));
  bar->setBackgroundColor(UIColor(0.4, 0.5, 0.62));
  screen->addSubview(bar);
  auto title = std::make_shared<UILabel>(CGRectMake(80, 7, 160, 30));
  title->setText("Велигорск");
  title->setTextAlignment(UITextAlignmentCenter);
  title->setTextColor(UIColor::whiteColor());
  bar->addSubview(title);
  for (int i = 0; i < 2; ++i) {
    // Index 0 puts the left button at x 5 and index 1 the right one at x 250, which ends at 315
    // inside the 320-point bar.
    auto b = std::make_shared<UIButton>(CGRectMake(i ? 250.0f : 5.0f, 7, 65, 30), UIButtonTypeRoundedRect);
    b->setTitle(i ? "Карта" : "  Меню");
    bar->addSubview(b);
  }
  Image chevron(12, 16);
  // A pixel is painted where |x − d| < 2, with d = y in the top half and 15 − y in the bottom
  // half. For example, y = 0 paints x 0 and 1, y = 7 and y = 8 paint x 6 to 8, and y = 15 paints x
  // 0 and 1 again, giving a right-pointing grey chevron.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 12; ++x)
      if (std::abs(x - (y < 8 ? y : 15 - y)) < 2) {
        uint8_t* p = chevron.pixel(x, y);
        p[0] = p[1] = p[2] = 128, p[3] = 255;
      }
  // One UIImage is shared by the image views of all ten rows.
  auto chevronImage = UIImage::imageWithImage(chevron);
  for (int r = 0; r < 10; ++r) {
    // Rows stack under the 44-point bar, 30 points each, so row 9 starts at 314 and ends at 344.
    auto row = std::make_shared<UIView>(CGRectMake(0, 44 + 30.0f * r, 320, 30));
    row->setBackgroundColor(r % 2 ? UIColor::colorWithWhite(0.96) : UIColor::whiteColor());
    screen->addSubview(row);
    auto name = std::make_shared<UILabel>(CGRectMake(10, 2, 200, 26));
    name->setText("Кафе «Север», " + std::to_string(r + 1));
    name->setFont(UIFont::boldSystemFontOfSize(14));
    row->addSubview(name);
    auto detail = std::make_shared<UILabel>(CGRectMake(210, 2, 80, 26));
    detail->setText(std::to_string(100 + r) + " м");
    detail->setTextColor(UIColor::grayColor());
    row->addSubview(detail);
    auto icon = std::make_shared<UIImageView>(chevronImage);
    icon->setFrame(CGRectMake(300, 7, 12, 16));
    row->addSubview(icon);
  }
  for (int i = 0; i < 6; ++i) {
    // Two columns at x 10 and 165 and three rows at y 350, 382 and 414. For example, i = 5 gives x
    // 165, y 414.
    auto b = std::make_shared<UIButton>(CGRectMake(10 + 155.0f * (i % 2), 350 + 32.0f * (i / 2), 145, 28),
                                        UIButtonTypeRoundedRect);
    b->setTitle("Кнопка " + std::to_string(i + 1));
    screen->addSubview(b);
  }
  auto spinner = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyleGray);
  spinner->setFrame(CGRectMake(150, 330, 20, 20));
  spinner->startAnimating();
  screen->addSubview(spinner);
  auto footer = std::make_shared<UILabel>(CGRectMake(10, 440, 300, 18));
  footer->setText("Данные: версия 2");
  footer->setFont(UIFont::systemFontOfSize(12));
  screen->addSubview(footer);
  return window;
}

// Counts the view itself plus every descendant, recursively; the result is only reported as a
// counter.
int countViews(const UIView& v) {
  int n = 1;
  for (auto& s : v.subviews()) n += countViews(*s);
  return n;
}

// The quads a frame of the screen draws: each view's background and its picture, in window points.
struct Quad {
  // Position and size in window points, after parent offsets have been added.
  float x, y, w, h;
  UIColor background;
  // Zero means the view drew no content, so the quad has only its background.
  GLuint texture = 0;
  // Texture coordinates of the content's right and bottom edge inside the power-of-two texture;
  // they stay 1 when there is no texture.
  float u1 = 1, v1 = 1;
};

// Walks the tree depth-first, parent before children. Each view's frame origin is added to the
// offset it was given, and its children are placed relative to that point minus the view's bounds
// origin. A hidden view skips its whole subtree.
void collect(UIView& v, float ox, float oy, std::vector<Quad>& out) {
  if (v.isHidden()) return;
  CGRect f = v.frame();
  float x = ox + f.origin.x, y = oy + f.origin.y;
  Quad q{x, y, f.size.width, f.size.height, v.backgroundColor()};
  int pw = static_cast<int>(f.size.width), ph = static_cast<int>(f.size.height);
  // The window itself, and any view with zero width or height, gets no texture.
  if (pw > 0 && ph > 0 && !dynamic_cast<UIWindow*>(&v)) {
    Canvas c(pw, ph);
    // A texture is made only when the view reports that it rendered content into the canvas.
    if (v.renderContent(c)) {
      Image img = c.toImage();
      // The sizes are rounded up to powers of two. A 145×28 button becomes a 256×32 texture, so u1
      // = 145/256 ≈ 0.57 and v1 = 28/32 = 0.875.
      int tw = 1, th = 1;
      while (tw < pw) tw <<= 1;
      while (th < ph) th <<= 1;
      glGenTextures(1, &q.texture);
      glBindTexture(GL_TEXTURE_2D, q.texture);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      // The full power-of-two texture is allocated without data, and the next line uploads only
      // the pw×ph region at its corner.
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, tw, th, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, pw, ph, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
      q.u1 = static_cast<float>(pw) / tw;
      q.v1 = static_cast<float>(ph) / th;
    }
  }
  // Every visible view is pushed, even one with a clear background and no texture; the draw loop
  // skips whatever it has nothing to draw for.
  out.push_back(q);
  for (auto& s : v.subviews()) collect(*s, x - v.bounds().origin.x, y - v.bounds().origin.y, out);
}

void BM_ComposeCachedScreen(benchmark::State& state) {
  RunLoop::main().setVirtualClock(true);
  auto window = makeScreen();
  // Null when no GL context can be made, in which case the benchmark is skipped rather than
  // failed.
  auto screen = HeadlessScreen::create(320, 480);
  if (!screen) {
    state.SkipWithError("no GL");
    return;
  }
  screen->compose(*window);  // the first frame draws every texture
  // Finishing here keeps the warm-up frame's driver work out of the first timed iteration.
  glFinish();
  int canvasDraws = 0;
  for (auto _ : state) {
    screen->compose(*window);
    glFinish();
    // Summed over all frames, then reported per iteration (kAvgIterations), so it shows how many
    // canvas renders a cached frame still does.
    canvasDraws += screen->compositor().lastFrame().canvasDraws;
  }
  state.counters["views"] = countViews(*window);
  state.counters["textures"] = static_cast<double>(screen->compositor().cachedTextures());
  // Taken from the last frame only, for comparison with the bare benchmark's quad count.
  state.counters["quads"] = screen->compositor().lastFrame().quads;
  state.counters["canvas_draws"] = benchmark::Counter(canvasDraws, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ComposeCachedScreen)->Unit(benchmark::kMicrosecond);

void BM_SameTexturesAsBareQuads(benchmark::State& state) {
  RunLoop::main().setVirtualClock(true);
  auto window = makeScreen();
  auto screen = HeadlessScreen::create(320, 480);
  if (!screen) {
    state.SkipWithError("no GL");
    return;
  }
  // collect creates GL textures, so this screen's context must be bound before it runs.
  screen->bind();
  // Laid out before collect reads the frames, so the quads match what compose draws.
  window->layoutAll();
  std::vector<Quad> quads;
  // All textures are built once, outside the timed loop, just as the compose path draws from its
  // cache.
  collect(*window, 0, 0, quads);
  int drawn = 0;
  for (auto _ : state) {
    Compositor::beginFrame(320, 480, 1);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Reset every frame, so the counter holds a single frame's count.
    drawn = 0;
    for (const Quad& q : quads) {
      if (!q.background.isClear()) {
        // Triangle-strip order: top-left, top-right, bottom-left, bottom-right.
        const GLfloat v[] = {q.x, q.y, q.x + q.w, q.y, q.x, q.y + q.h, q.x + q.w, q.y + q.h};
        // The colour is premultiplied by its alpha.
        float a = static_cast<float>(q.background.alpha());
        glColor4f(static_cast<float>(q.background.red()) * a, static_cast<float>(q.background.green()) * a,
                  static_cast<float>(q.background.blue()) * a, a);
        glVertexPointer(2, GL_FLOAT, 0, v);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        ++drawn;
      }
      if (q.texture) {
        Compositor::drawTexturedQuad(q.texture, q.x, q.y, q.w, q.h, q.u1, q.v1, 1);
        ++drawn;
      }
    }
    glFinish();
  }
  state.counters["quads"] = drawn;
  // Textures are deleted only after timing ends; those of the compose benchmark belong to its
  // compositor.
  for (const Quad& q : quads)
    if (q.texture) glDeleteTextures(1, &q.texture);
}
BENCHMARK(BM_SameTexturesAsBareQuads)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
