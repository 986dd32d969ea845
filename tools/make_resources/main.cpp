// Draws every image the map and the screens load, and the map label glyph table ("Font.txt" with
// "Font.png"), into the folder given as the only argument. All artwork is drawn here with cairo and
// pango from the DejaVu fonts, so the build needs no image files.

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/Files.h"
#include "platform/base/Strings.h"

namespace {

// Colour as cairo channel values, each from 0 to 1.
struct RGB {
  double r, g, b;
};
// Each transport kind has one fill colour. Its markers on the map (drawMapImages) and its path
// badges use the same colour.
constexpr RGB kBus{0.13, 0.55, 0.25}, kTram{0.80, 0.18, 0.16}, kMetro{0.16, 0.33, 0.78}, kPam{0.45, 0.36, 0.28};
constexpr RGB kWalk{0.45, 0.45, 0.50}, kWhite{1, 1, 1}, kSelect{1.0, 0.76, 0.0}, kRoute{0.05, 0.31, 0.92};

// Output folder. main sets it before any drawing, and save and drawGlyphTable join file names onto
// it.
std::string gOut;
// Counts only the PNGs that save wrote. The glyph table is not counted here; main reports it on
// its own.
int gWritten = 0;
// Once set it stays set, so main returns 1 if any save failed, even when later images were
// written.
bool gFailed = false;

void set(cairo_t* cr, RGB c, double a = 1) { cairo_set_source_rgba(cr, c.r, c.g, c.b, a); }

// new_sub_path stops the shape joining to an earlier current point. The four arcs go corner by
// corner, starting at the top right, with angles rising. r should be no more than half of w and of
// h, or the corners cross.
void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// Text centred on (cx, cy) in DejaVu Sans, `px` pixels high.
// Vertically the ink is centred (signs), or with `lineCentred` the line box (words with descenders).
void centredText(cairo_t* cr, const std::string& text, double cx, double cy, double px, RGB c, bool bold = true,
                 bool lineCentred = false) {
  // The text is centred horizontally on its ink box, so glyph side bearings do not push it off
  // centre. For "А" the ink's x offset and width are taken off cx.
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* fd = pango_font_description_from_string(bold ? "DejaVu Sans Bold" : "DejaVu Sans");
  pango_font_description_set_absolute_size(fd, px * PANGO_SCALE);
  pango_layout_set_font_description(layout, fd);
  pango_layout_set_text(layout, text.c_str(), -1);
  PangoRectangle ink, logical;
  pango_layout_get_pixel_extents(layout, &ink, &logical);
  set(cr, c);
  // Vertical centring uses the ink box by default. With lineCentred it uses the line box, so
  // "Маршруты" and "Поиск" share a baseline whatever their descenders.
  double top = lineCentred ? logical.y + logical.height / 2.0 : ink.y + ink.height / 2.0;
  cairo_move_to(cr, cx - ink.x - ink.width / 2.0, cy - top);
  pango_cairo_show_layout(cr, layout);
  // Pango gives us the layout and the font description, so both are freed here once the text is
  // drawn.
  pango_font_description_free(fd);
  g_object_unref(layout);
}

// Draws one w x h transparent ARGB image through `draw`, then writes it as a PNG named `name` in
// gOut. It records success in gWritten and failure in gFailed, and returns whether the write
// worked. Each drawer gets the size as doubles, so it can scale its shapes by fractions of w and
// h.
bool save(const std::string& name, int w, int h, const std::function<void(cairo_t*, double, double)>& draw) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_BEST);
  draw(cr, w, h);
  // The context is destroyed and the surface flushed before writing, so every drawing step is in
  // the pixels the PNG encoder reads.
  cairo_destroy(cr);
  cairo_surface_flush(s);
  std::string path = platform::joinPath(gOut, name);
  bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  if (!ok) std::fprintf(stderr, "make_resources: cannot write %s\n", path.c_str());
  gWritten += ok;
  gFailed |= !ok;
  return ok;
}

// A map pin: a disc holding a sign, with its tip at the bottom centre (the markers are drawn lifted
// by half their height, so the tip marks the place).
void pin(cairo_t* cr, double w, double h, RGB fill, RGB ring, double ringWidth, const std::string& sign) {
  // The ring is stroked on the path, half inside and half outside. Taking ringWidth / 2 + 1 off
  // the radius keeps its outer edge 1 pixel inside the image. For a 44 x 56 phone pin with ring 4:
  // r = 22 - 2 - 1 = 19, cy = 22, and the tip sits at y = 55.
  double r = w / 2 - ringWidth / 2 - 1;
  double cx = w / 2, cy = r + ringWidth / 2 + 1;
  cairo_move_to(cr, cx, h - 1);
  cairo_line_to(cr, cx - r * 0.55, cy + r * 0.8);
  // cairo_arc draws with the angle rising, so going from 0.8π to 0.2π runs through 2π. The arc
  // goes from the lower left over the top to the lower right. close_path then draws the right side
  // back to the tip.
  cairo_arc(cr, cx, cy, r, M_PI * 0.8, M_PI * 0.2);
  cairo_close_path(cr);
  set(cr, fill);
  cairo_fill_preserve(cr);
  set(cr, ring);
  cairo_set_line_width(cr, ringWidth);
  cairo_stroke(cr);
  // The letter is 1.15 r high and centred on the disc, not on the whole pin.
  centredText(cr, sign, cx, cy, r * 1.15, kWhite);
}

// A walking figure inside a w-wide square at (x, y).
void walker(cairo_t* cr, double x, double y, double w, RGB c) {
  set(cr, c);
  // Every size is a fraction of w, so the figure scales with the badge that holds it. The round
  // caps round off the ends of the limbs.
  cairo_set_line_width(cr, w * 0.09);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // The head is a filled disc, drawn before the limbs. The fill clears the path, so the limb
  // strokes do not include the head circle.
  cairo_arc(cr, x + w * 0.52, y + w * 0.15, w * 0.1, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_move_to(cr, x + w * 0.5, y + w * 0.3);
  cairo_line_to(cr, x + w * 0.45, y + w * 0.62);
  cairo_line_to(cr, x + w * 0.3, y + w * 0.92);
  cairo_move_to(cr, x + w * 0.45, y + w * 0.62);
  cairo_line_to(cr, x + w * 0.65, y + w * 0.92);
  cairo_move_to(cr, x + w * 0.25, y + w * 0.5);
  cairo_line_to(cr, x + w * 0.5, y + w * 0.33);
  cairo_line_to(cr, x + w * 0.72, y + w * 0.5);
  cairo_stroke(cr);
}

// A round route marker: a disc with a sign, ringed.
void badge(cairo_t* cr, double w, double h, RGB fill, RGB ring, const std::string& sign) {
  // The ring is 4 wide and stroked on the circle, so it reaches r + 2. Taking 3 off leaves 1 pixel
  // of margin: for 48 x 48, r = 21.
  double r = std::min(w, h) / 2 - 3;
  cairo_arc(cr, w / 2, h / 2, r, 0, 2 * M_PI);
  set(cr, fill);
  cairo_fill_preserve(cr);
  set(cr, ring);
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
  // "walk" is a sentinel rather than a letter. It draws the walker figure in a 1.4 r square
  // centred on the disc.
  if (sign == "walk")
    walker(cr, w / 2 - r * 0.7, h / 2 - r * 0.7, r * 1.4, kWhite);
  else
    centredText(cr, sign, w / 2, h / 2, r * 1.1, kWhite);
}

void star(cairo_t* cr, double cx, double cy, double R, RGB fill) {
  for (int i = 0; i < 10; ++i) {
    // Ten points, 36° apart, starting straight up. Even indices sit on the outer radius R and odd
    // ones on 0.45 R, which gives a five-pointed star.
    double a = -M_PI / 2 + i * M_PI / 5, r = (i % 2) ? R * 0.45 : R;
    if (i == 0)
      cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    else
      cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
  }
  cairo_close_path(cr);
  set(cr, fill);
  cairo_fill_preserve(cr);
  set(cr, RGB{0.35, 0.35, 0.35}, 0.6);
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);
}

void gradient(cairo_t* cr, double w, double h, RGB top, RGB bottom) {
  // Vertical gradient from y = 0 to y = h. The top colour is at the top edge and the bottom colour
  // at the bottom edge.
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
  cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
  // A w x h rectangle is added to whatever path is current and filled. cityButton clips to its
  // rounded outline first, so the corners outside that outline stay transparent.
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

// A segmented control drawn whole, with segment `selected` pressed.
void segments(cairo_t* cr, double w, double h, const std::vector<std::string>& titles, size_t selected) {
  // Each segment is w / n wide. For 330 wide with three titles that is 110 each, so the dividers
  // fall at 110 and 220. titles must not be empty, and selected should be below titles.size().
  double n = double(titles.size()), sw = w / n;
  roundRect(cr, 1, 1, w - 2, h - 2, 6);
  set(cr, RGB{0.96, 0.96, 0.97});
  cairo_fill_preserve(cr);
  // The pressed segment's fill is clipped to the rounded background. An end segment therefore
  // keeps the rounded corners, and the clip is dropped again before the border.
  cairo_save(cr);
  cairo_clip(cr);
  cairo_rectangle(cr, sw * double(selected), 0, sw, h);
  set(cr, RGB{0.22, 0.42, 0.75});
  cairo_fill(cr);
  cairo_restore(cr);
  // The fill took the clip path away, so the rounded outline is built again for the border stroke.
  roundRect(cr, 1, 1, w - 2, h - 2, 6);
  set(cr, RGB{0.22, 0.42, 0.75});
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  for (size_t i = 0; i < titles.size(); ++i) {
    // No divider goes before the first segment. The dividers reuse the border's 1.5 width and
    // blue.
    if (i) {
      cairo_move_to(cr, sw * double(i), 1);
      cairo_line_to(cr, sw * double(i), h - 1);
      cairo_stroke(cr);
    }
    // Titles are 0.42 of the height, 12.6 px on a 30 px bar, in the regular weight and centred on
    // the line box. White is used on the pressed segment and blue on the others.
    centredText(cr, titles[i], sw * (double(i) + 0.5), h / 2, h * 0.42,
                i == selected ? kWhite : RGB{0.22, 0.42, 0.75}, false, true);
  }
}

void drawMapImages() {
  // Each record pairs the file name of an unselected marker with its selected one, plus a fill
  // colour and the letter shown.
  struct Stop {
    const char* un;
    const char* sel;
    RGB colour;
    const char* sign;
  };
  // Phone markers are drawn at half scale (so at double resolution), tablet ones at full scale.
  const Stop phone[] = {{"BusStationUn.png", "BusStation.png", kBus, "А"},
                        {"TramStationUn.png", "TramStation.png", kTram, "Т"},
                        {"MetroStationUn.png", "MetroStation.png", kMetro, "М"}};
  const Stop tablet[] = {{"busiconun.png", "busicon.png", kBus, "А"},
                         {"tramiconun.png", "tramicon.png", kTram, "Т"},
                         {"metroiconun.png", "metroicon.png", kMetro, "М"}};
  // The unselected and selected versions differ only in the ring: white, or kSelect and thicker.
  // Both are drawn on the same pin shape.
  for (const Stop& s : phone) {
    save(s.un, 44, 56, [&](cairo_t* cr, double w, double h) { pin(cr, w, h, s.colour, kWhite, 4, s.sign); });
    save(s.sel, 44, 56, [&](cairo_t* cr, double w, double h) { pin(cr, w, h, s.colour, kSelect, 6, s.sign); });
  }
  // Tablet pins are smaller, so the rings are thinner to stay in proportion: 2.5 and 4 against 4
  // and 6 on the phone.
  for (const Stop& s : tablet) {
    save(s.un, 28, 36, [&](cairo_t* cr, double w, double h) { pin(cr, w, h, s.colour, kWhite, 2.5, s.sign); });
    save(s.sel, 28, 36, [&](cairo_t* cr, double w, double h) { pin(cr, w, h, s.colour, kSelect, 4, s.sign); });
  }
  // A monument: a small obelisk on a plinth.
  auto monument = [](cairo_t* cr, double w, double h) {
    // The plinth outline is sized by w, so the same lambda serves both the 40 and the 24 pixel
    // monument.
    roundRect(cr, 1, 1, w - 2, h - 2, w * 0.2);
    set(cr, kPam);
    cairo_fill_preserve(cr);
    set(cr, kWhite);
    cairo_set_line_width(cr, w * 0.07);
    cairo_stroke(cr);
    cairo_move_to(cr, w * 0.5, h * 0.15);
    cairo_line_to(cr, w * 0.62, h * 0.3);
    cairo_line_to(cr, w * 0.6, h * 0.7);
    cairo_line_to(cr, w * 0.4, h * 0.7);
    cairo_line_to(cr, w * 0.38, h * 0.3);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_rectangle(cr, w * 0.28, h * 0.72, w * 0.44, h * 0.12);
    cairo_fill(cr);
  };
  save("pam.png", 40, 40, monument);
  save("pamicon.png", 24, 24, monument);

  // The dropped flag: drawn at 0.4 and lifted by half its height, so the pole's foot marks the place.
  save("flag.png", 72, 108, [](cairo_t* cr, double w, double h) {
    set(cr, RGB{0.3, 0.3, 0.3});
    // The pole is 5 pixels wide from y = 4 to h - 4. The foot disc of radius 5, centred at h - 5,
    // marks its lower end.
    cairo_rectangle(cr, w * 0.46, 4, 5, h - 8);
    cairo_fill(cr);
    // The cloth runs from the pole to the right edge, about 12 to 48 pixels down. The two curves
    // make its top and bottom edges wave.
    cairo_move_to(cr, w * 0.5, 6);
    cairo_curve_to(cr, w * 0.7, 0, w * 0.8, 20, w - 2, 12);
    cairo_line_to(cr, w - 2, 48);
    cairo_curve_to(cr, w * 0.8, 56, w * 0.7, 36, w * 0.5, 42);
    cairo_close_path(cr);
    set(cr, RGB{0.87, 0.2, 0.2});
    cairo_fill(cr);
    cairo_arc(cr, w * 0.5, h - 5, 5, 0, 2 * M_PI);
    set(cr, RGB{0.3, 0.3, 0.3});
    cairo_fill(cr);
  });

  // Camera icons fill their whole texture (drawn with texture coordinates 0..1), so all are 64 x 64.
  // The tablet's camera button is lit, as the GPS button is, while the cameras are shown.
  auto cameraOver = [](RGB back) {
    // The background is captured by value, so each call gives a separate drawer. The dark and the
    // blue variants share all their shapes.
    return [back](cairo_t* cr, double w, double h) {
      roundRect(cr, 2, 2, w - 4, h - 4, 10);
      set(cr, back);
      cairo_fill_preserve(cr);
      set(cr, kWhite);
      cairo_set_line_width(cr, 3);
      cairo_stroke(cr);
      // The camera body and the lens triangle are filled in the white left set by the border
      // stroke. The small red disc is drawn on the body after them.
      roundRect(cr, w * 0.14, h * 0.3, w * 0.5, h * 0.4, 5);
      cairo_fill(cr);
      cairo_move_to(cr, w * 0.66, h * 0.5);
      cairo_line_to(cr, w * 0.88, h * 0.32);
      cairo_line_to(cr, w * 0.88, h * 0.68);
      cairo_close_path(cr);
      cairo_fill(cr);
      cairo_arc(cr, w * 0.26, h * 0.41, w * 0.05, 0, 2 * M_PI);
      set(cr, RGB{0.9, 0.1, 0.1});
      cairo_fill(cr);
    };
  };
  // One drawer serves flagcamera.png and CameraIcon.png, so the two are identical pictures.
  const auto camera = cameraOver(RGB{0.15, 0.15, 0.18});
  save("flagcamera.png", 64, 64, camera);
  save("CameraIcon.png", 64, 64, camera);
  save("CameraIconSelected.png", 64, 64, cameraOver(RGB{0.1, 0.45, 0.95}));

  save("location.png", 40, 40, [](cairo_t* cr, double w, double h) {
    // White disc of radius 18 under a blue disc of radius 13, for a 40 x 40 image, leaving a 5
    // pixel white ring.
    cairo_arc(cr, w / 2, h / 2, w / 2 - 2, 0, 2 * M_PI);
    set(cr, kWhite);
    cairo_fill(cr);
    cairo_arc(cr, w / 2, h / 2, w / 2 - 7, 0, 2 * M_PI);
    set(cr, RGB{0.1, 0.45, 0.95});
    cairo_fill(cr);
  });
  save("GpsOuter.png", 128, 128, [](cairo_t* cr, double w, double h) {
    // The radial alpha rises from 0.15 at the centre to 0.35 at 0.85 of the radius, then falls to
    // 0 at the rim. The result is a soft halo with a brighter band just inside the edge.
    cairo_pattern_t* p = cairo_pattern_create_radial(w / 2, h / 2, 0, w / 2, h / 2, w / 2 - 1);
    cairo_pattern_add_color_stop_rgba(p, 0, 0.1, 0.45, 0.95, 0.15);
    cairo_pattern_add_color_stop_rgba(p, 0.85, 0.1, 0.45, 0.95, 0.35);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.1, 0.45, 0.95, 0.0);
    cairo_arc(cr, w / 2, h / 2, w / 2 - 1, 0, 2 * M_PI);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
  });

  // Path markers: the first marker of a leg is ringed in the route colour, the ones between in white.
  save("BusFirst.png", 48, 48, [](cairo_t* cr, double w, double h) { badge(cr, w, h, kBus, kRoute, "А"); });
  // Markers between stops are 40 pixels. The first marker of a leg is 48, with the route-coloured
  // ring.
  save("BusStart.png", 40, 40, [](cairo_t* cr, double w, double h) { badge(cr, w, h, kBus, kWhite, "А"); });
  save("FirstMetro.png", 48, 48, [](cairo_t* cr, double w, double h) { badge(cr, w, h, kMetro, kRoute, "М"); });
  save("MetroStart.png", 40, 40, [](cairo_t* cr, double w, double h) { badge(cr, w, h, kMetro, kWhite, "М"); });
  save("FirstPeshehod.png", 48, 48, [](cairo_t* cr, double w, double h) { badge(cr, w, h, kWalk, kRoute, "walk"); });
  save("WalkStart.png", 40, 40, [](cairo_t* cr, double w, double h) { badge(cr, w, h, kWalk, kWhite, "walk"); });
  save("StartPoint.png", 48, 48, [](cairo_t* cr, double w, double h) { badge(cr, w, h, RGB{0.1, 0.6, 0.2}, kWhite, "A"); });
  save("EndPoint.png", 48, 48, [](cairo_t* cr, double w, double h) { badge(cr, w, h, RGB{0.85, 0.15, 0.15}, kWhite, "B"); });

  // GPS buttons: a cross-hair, lit while following.
  auto gps = [](bool pressed) {
    // pressed picks the dark blue gradient with a white cross-hair. Otherwise the button is a
    // light grey gradient with a blue cross-hair.
    return [pressed](cairo_t* cr, double w, double h) {
      roundRect(cr, 1, 1, w - 2, h - 2, w * 0.18);
      if (pressed)
        gradient(cr, w, h, RGB{0.2, 0.45, 0.85}, RGB{0.1, 0.3, 0.7});
      else
        gradient(cr, w, h, RGB{0.98, 0.98, 0.98}, RGB{0.85, 0.85, 0.87});
      roundRect(cr, 1, 1, w - 2, h - 2, w * 0.18);
      set(cr, RGB{0.4, 0.4, 0.45});
      cairo_set_line_width(cr, 1.5);
      cairo_stroke(cr);
      RGB c = pressed ? kWhite : RGB{0.1, 0.35, 0.8};
      set(cr, c);
      cairo_set_line_width(cr, w * 0.07);
      cairo_arc(cr, w / 2, h / 2, w * 0.22, 0, 2 * M_PI);
      cairo_stroke(cr);
      // Four ticks at 0°, 90°, 180° and 270°, each from 0.15 to 0.36 of the size, so they cross
      // the 0.22 ring. All of them are stroked together after the loop.
      for (int k = 0; k < 4; ++k) {
        double a = k * M_PI / 2;
        cairo_move_to(cr, w / 2 + std::cos(a) * w * 0.15, h / 2 + std::sin(a) * h * 0.15);
        cairo_line_to(cr, w / 2 + std::cos(a) * w * 0.36, h / 2 + std::sin(a) * h * 0.36);
      }
      cairo_stroke(cr);
    };
  };
  save("Gps.png", 40, 40, gps(false));
  save("GpsPressed.png", 40, 40, gps(true));
  save("gpsHD.png", 48, 48, gps(false));
  save("GpsPressedHD.png", 48, 48, gps(true));
}

void drawScreenImages() {
  save("BarBack.png", 64, 44, [](cairo_t* cr, double w, double h) { gradient(cr, w, h, RGB{0.45, 0.55, 0.68}, RGB{0.22, 0.32, 0.47}); });
  save("NavigationBar.png", 64, 44, [](cairo_t* cr, double w, double h) { gradient(cr, w, h, RGB{0.38, 0.5, 0.66}, RGB{0.18, 0.28, 0.44}); });
  // Map info bubbles: a rounded panel with a pointer at the bottom centre.
  auto bubble = [](cairo_t* cr, double w, double h) {
    // The lowest 10 pixels hold the pointer. For InfoBack1 (126 high) the panel ends at 116 and
    // the pointer's tip is at 125.
    double body = h - 10;
    roundRect(cr, 2, 2, w - 4, body - 2, 10);
    cairo_move_to(cr, w / 2 - 10, body);
    cairo_line_to(cr, w / 2, h - 1);
    cairo_line_to(cr, w / 2 + 10, body);
    cairo_close_path(cr);
    set(cr, RGB{0.1, 0.12, 0.16}, 0.85);
    cairo_fill_preserve(cr);
    set(cr, kWhite, 0.8);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
  };
  save("InfoBack1.png", 314, 126, bubble);
  save("InfoBack2.png", 314, 97, bubble);
  // The tablet draws its bubble picture 120 points high (the view under it is 126).
  save("InfoBack3.png", 456, 120, bubble);
  save("CheckIcon.png", 13, 13, [](cairo_t* cr, double w, double h) {
    set(cr, RGB{0.2, 0.35, 0.7});
    cairo_set_line_width(cr, 2.2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, w * 0.12, h * 0.55);
    cairo_line_to(cr, w * 0.42, h * 0.85);
    cairo_line_to(cr, w * 0.9, h * 0.15);
    cairo_stroke(cr);
  });
  auto cityButton = [](RGB top, RGB bottom) {
    return [top, bottom](cairo_t* cr, double w, double h) {
      // The gradient fills the whole rectangle, so a clip to the rounded outline trims the
      // corners. Restoring drops the clip, and the outline is built again because clipping
      // consumed it.
      cairo_save(cr);
      roundRect(cr, 1, 1, w - 2, h - 2, 6);
      cairo_clip(cr);
      gradient(cr, w, h, top, bottom);
      cairo_restore(cr);
      roundRect(cr, 1, 1, w - 2, h - 2, 6);
      set(cr, RGB{0.55, 0.55, 0.6});
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
    };
  };
  save("citygray.png", 90, 30, cityButton(RGB{0.97, 0.97, 0.98}, RGB{0.84, 0.85, 0.88}));
  save("cityred.png", 90, 30, cityButton(RGB{1.0, 0.93, 0.92}, RGB{0.95, 0.78, 0.76}));
  save("city.png", 30, 29, [](cairo_t* cr, double w, double h) {
    set(cr, RGB{0.25, 0.4, 0.65});
    const double bars[][2] = {{0.08, 0.5}, {0.28, 0.2}, {0.5, 0.35}, {0.72, 0.1}};
    // Every bar ends at 0.95 h and starts at its own fraction of the height. All four are added to
    // one path and filled at once.
    for (auto& b : bars) cairo_rectangle(cr, w * b[0], h * b[1], w * 0.18, h * (0.95 - b[1]));
    cairo_fill(cr);
  });
  save("member.png", 30, 29, [](cairo_t* cr, double w, double h) {
    set(cr, RGB{0.25, 0.4, 0.65});
    cairo_arc(cr, w / 2, h * 0.3, w * 0.18, 0, 2 * M_PI);
    cairo_fill(cr);
    // Angles π to 2π make the upper half-circle, centred near the bottom, for the shoulders under
    // the head.
    cairo_arc(cr, w / 2, h * 0.95, w * 0.36, M_PI, 2 * M_PI);
    cairo_fill(cr);
  });
  auto arrow = [](bool left) {
    return [left](cairo_t* cr, double w, double h) {
      roundRect(cr, 1, 1, w - 2, h - 2, 5);
      set(cr, RGB{0.3, 0.38, 0.5}, 0.9);
      cairo_fill(cr);
      // d flips the chevron. For SlideLeft (28 wide) the points run x = 18.2, 9.8, 18.2, so it
      // points left; SlideRight mirrors it.
      double d = left ? -1 : 1;
      cairo_move_to(cr, w / 2 - d * w * 0.15, h * 0.3);
      cairo_line_to(cr, w / 2 + d * w * 0.15, h * 0.5);
      cairo_line_to(cr, w / 2 - d * w * 0.15, h * 0.7);
      set(cr, kWhite);
      cairo_set_line_width(cr, 2.5);
      cairo_stroke(cr);
    };
  };
  save("SlideLeft.png", 28, 44, arrow(true));
  save("SlideRight.png", 28, 44, arrow(false));
  auto sign = [](bool plus) {
    return [plus](cairo_t* cr, double w, double h) {
      cairo_arc(cr, w / 2, h / 2, w / 2 - 1, 0, 2 * M_PI);
      set(cr, plus ? RGB{0.2, 0.6, 0.25} : RGB{0.8, 0.2, 0.2});
      cairo_fill(cr);
      set(cr, kWhite);
      // The horizontal bar is always drawn. plus adds a vertical bar of the same size, and both
      // are filled by one cairo_fill.
      cairo_rectangle(cr, w * 0.22, h * 0.44, w * 0.56, h * 0.12);
      if (plus) cairo_rectangle(cr, w * 0.44, h * 0.22, w * 0.12, h * 0.56);
      cairo_fill(cr);
    };
  };
  save("plus.png", 29, 29, sign(true));
  save("minus.png", 29, 29, sign(false));

  // Rating stars: single stars for the review form, lines of five for the rating bar, drawn at twice
  // the 83 x 15 points they are shown at.
  struct Star {
    const char* name;
    RGB colour;
  };
  const Star stars[] = {{"yellow_star", {1.0, 0.8, 0.1}},  {"green1_star", {0.7, 0.85, 0.2}},
                        {"green2_star", {0.5, 0.8, 0.2}},  {"green3_star", {0.3, 0.72, 0.2}},
                        {"green4_star", {0.1, 0.62, 0.2}}, {"grey_star", {0.78, 0.78, 0.78}}};
  for (const Star& s : stars) {
    // The lambdas capture s by reference. That is enough because save calls each drawer before it
    // returns.
    save(std::string(s.name) + ".png", 30, 30, [&](cairo_t* cr, double w, double h) { star(cr, w / 2, h / 2 + 1, w / 2 - 1, s.colour); });
    // Star centres at 15 + 34 k give 15, 49, 83, 117 and 151. With R = 14 the last star reaches
    // 165 of the 166 pixels.
    save(std::string(s.name) + "_line.png", 166, 30, [&](cairo_t* cr, double, double h) {
      for (int k = 0; k < 5; ++k) star(cr, 15 + k * 34, h / 2 + 1, 14, s.colour);
    });
  }

  // Segmented controls, one picture per pressed segment.
  const std::vector<std::string> search{"Поиск", "Остановки", "Маршруты"}, stops{"Остановки", "Маршруты"},
      way{"Транспорт", "Автомобиль"};
  // Each name fixes which segment is pressed. search has three titles on 330 pixels; stops and way
  // have two on 260 or 220.
  save("SegmentSearchHD.png", 330, 30, [&](cairo_t* cr, double w, double h) { segments(cr, w, h, search, 0); });
  save("SegmentBusstopHD.png", 330, 30, [&](cairo_t* cr, double w, double h) { segments(cr, w, h, search, 1); });
  save("SegmentRouteHD.png", 330, 30, [&](cairo_t* cr, double w, double h) { segments(cr, w, h, search, 2); });
  // A single-title control has no dividers and the whole bar is pressed. The braced list builds a
  // temporary vector that lasts for the call.
  save("SegmentWTWR.png", 330, 30, [&](cairo_t* cr, double w, double h) { segments(cr, w, h, {"Поиск"}, 0); });
  save("SegmentStopHD.png", 260, 30, [&](cairo_t* cr, double w, double h) { segments(cr, w, h, stops, 0); });
  save("SegmentRoute2HD.png", 260, 30, [&](cairo_t* cr, double w, double h) { segments(cr, w, h, stops, 1); });
  save("SegmentBusHD.png", 260, 30, [&](cairo_t* cr, double w, double h) { segments(cr, w, h, way, 0); });
  save("SegmentCarHD.png", 260, 30, [&](cairo_t* cr, double w, double h) { segments(cr, w, h, way, 1); });
  save("SegmentStop.png", 220, 30, [&](cairo_t* cr, double w, double h) { segments(cr, w, h, stops, 0); });
  save("SegmentRoute.png", 220, 30, [&](cairo_t* cr, double w, double h) { segments(cr, w, h, stops, 1); });
  save("SegmentBus.png", 220, 30, [&](cairo_t* cr, double w, double h) { segments(cr, w, h, way, 0); });
  save("SegmentCar.png", 220, 30, [&](cairo_t* cr, double w, double h) { segments(cr, w, h, way, 1); });
}

// The glyph table. Record i holds code 32 + i for codes 32..175 and code 880 + i from record 144 on
// (the Cyrillic block 1024..1119), the way label lookup indexes it. Every glyph cell is one line high
// (the base size), so a label quad is exactly 12 level units high; the advance is the cell width, so
// letters sit at the font's own spacing. Glyphs are black with a white halo, on transparent texels.
bool drawGlyphTable() {
  // Texture size in texels, and the gap kept around each cell so halos of neighbouring glyphs do
  // not touch.
  constexpr int kW = 512, kH = 256, kGap = 3;
  constexpr double kLine = 24;  // cell height in texels, and the table's base size
  std::vector<int> codes;
  // 144 codes from 32 to 175, then 96 from 1024 to 1119, for 240 records. Record 144 is therefore
  // code 1024 = 880 + 144.
  for (int c = 32; c <= 175; ++c) codes.push_back(c);
  for (int c = 1024; c <= 1119; ++c) codes.push_back(c);

  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW, kH);
  cairo_t* cr = cairo_create(s);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 100);
  cairo_font_extents_t fe;
  cairo_font_extents(cr, &fe);
  // The font is measured at size 100 and scaled so that ascent plus descent is exactly kLine. If
  // ascent + descent were 120 at size 100, size would become 20.
  double size = 100 * kLine / (fe.ascent + fe.descent);
  cairo_set_font_size(cr, size);
  cairo_font_extents(cr, &fe);

  // The header is the base size, then the record count. One "x y w h" line per code follows, in
  // order.
  std::string table = platform::format("%f\n%d\n", kLine, int(codes.size()));
  double x = kGap, y = kGap;
  bool fits = true;
  for (int code : codes) {
    // Code 127 and codes 128 to 159 are not drawn. They are given zero-width records so the
    // indices of later codes stay in place.
    bool control = code == 127 || (code >= 128 && code < 160);
    // Code 160 uses the fixed text in the line above instead of being converted. Every other code
    // goes to UTF-8 from one UTF-16 unit, which covers all codes up to 1119.
    std::string text = code == 160 ? " " : platform::toUtf8(std::u16string(1, char16_t(code)));
    cairo_text_extents_t te{};
    if (!control) cairo_text_extents(cr, text.c_str(), &te);
    // The advance is rounded up, so x stays a whole number and the int() in the record loses
    // nothing.
    double adv = control ? 0 : std::ceil(te.x_advance);
    // When a glyph does not fit the row, it starts a new row kLine + kGap = 27 texels lower.
    if (x + adv + kGap > kW) {
      x = kGap;
      y += kLine + kGap;
    }
    // Rows begin at y = 3, 30, …, 219, so nine rows fit in 256. Past that, fits goes false, but
    // the loop keeps running and the failure is reported below.
    if (y + kLine + kGap > kH) fits = false;
    if (control) {
      table += "0 0 0 0\n";
      continue;
    }
    // The baseline is set one ascent below the cell top, so the glyph fills its 24 texel cell from
    // y down.
    cairo_move_to(cr, x, y + fe.ascent);
    cairo_text_path(cr, text.c_str());
    cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
    cairo_set_line_width(cr, 2.6);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The white halo is stroked first and the path kept. The dark fill then covers the inner half
    // of the stroke, leaving a 1.3 texel rim, and the fill clears the path for the next glyph.
    cairo_stroke_preserve(cr);
    cairo_set_source_rgb(cr, 0.08, 0.08, 0.1);
    cairo_fill(cr);
    table += platform::format("%d %d %d %d\n", int(x), int(y), int(adv), int(kLine));
    x += adv + kGap;
  }
  cairo_destroy(cr);
  std::string png = platform::joinPath(gOut, "Font.png");
  // The && short-circuits. Nothing is written when the glyphs overflow, and Font.txt is only
  // written after Font.png succeeds.
  bool ok = fits && cairo_surface_write_to_png(s, png.c_str()) == CAIRO_STATUS_SUCCESS &&
            platform::writeFileAtomic(platform::joinPath(gOut, "Font.txt"), table);
  cairo_surface_destroy(s);
  if (!fits) std::fprintf(stderr, "make_resources: the glyphs do not fit in %d x %d\n", kW, kH);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  // Exit code 2 is for wrong usage, 1 for a folder or write failure, and 0 when every file was
  // written.
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_resources OUTPUT_FOLDER\n");
    return 2;
  }
  gOut = argv[1];
  if (!platform::makeDirectories(gOut)) {
    std::fprintf(stderr, "make_resources: cannot create %s\n", gOut.c_str());
    return 1;
  }
  // The images are drawn before the glyph table, and all three steps run even after a failure. The
  // return value comes from gFailed and from `font`.
  drawMapImages();
  drawScreenImages();
  bool font = drawGlyphTable();
  std::printf("make_resources: %d images and the glyph table in %s\n", gWritten, gOut.c_str());
  return (font && !gFailed) ? 0 : 1;
}
