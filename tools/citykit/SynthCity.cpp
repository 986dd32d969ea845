/*
 * Generates a synthetic city from a scale and a seed. The city has a grid of rows and columns
 * split by a river, with parks, a square, a railway and an industrial zone, plus named streets cut
 * into roads at every crossing, districts, addresses, numbered houses, bus, tram and metro routes
 * with their stops, and traffic cameras. Builder::build runs these steps in a fixed order, and
 * each step reads what the earlier ones left in SynthCity and in the builder's own state. One
 * shared counter hands out object ids: roads get theirs first, then houses, then stop markers. The
 * map is built from one forked generator and the directory from another.
 */
#include "citykit/SynthCity.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <queue>
#include <set>
#include <unordered_map>
#include <utility>

#include "citykit/SynthRandom.h"

namespace citykit {
namespace {

using synth::Rng;

// ---------------------------------------------------------------------------------------------
// Geometry

SynthPoint operator+(SynthPoint a, SynthPoint b) { return {a.x + b.x, a.y + b.y}; }
SynthPoint operator-(SynthPoint a, SynthPoint b) { return {a.x - b.x, a.y - b.y}; }
SynthPoint operator*(SynthPoint a, double k) { return {a.x * k, a.y * k}; }
double dot(SynthPoint a, SynthPoint b) { return a.x * b.x + a.y * b.y; }
double cross(SynthPoint a, SynthPoint b) { return a.x * b.y - a.y * b.x; }
double len(SynthPoint a) { return std::sqrt(dot(a, a)); }
double dist(SynthPoint a, SynthPoint b) { return len(a - b); }
SynthPoint unitv(SynthPoint a) {
  double l = len(a);
  // A zero-length vector yields the east unit vector, so a degenerate segment still has a
  // direction and nothing divides by zero.
  return l > 0 ? a * (1.0 / l) : SynthPoint{1, 0};
}
// The right-hand side of a direction on a y-down map (east -> south).
SynthPoint rightOf(SynthPoint d) { return {-d.y, d.x}; }

// Sums the segment lengths; a line with fewer than two points has length 0.
double lineLength(const SynthLine& l) {
  double s = 0;
  for (size_t i = 1; i < l.size(); ++i) s += dist(l[i - 1], l[i]);
  return s;
}

// Point and unit direction at arc length `s` along a polyline.
std::pair<SynthPoint, SynthPoint> pointAt(const SynthLine& l, double s) {
  // Subtracts each segment's length from s until s falls inside a segment. The last segment takes
  // any remainder, and the clamp keeps points within each segment. Example: for the line
  // (0,0),(10,0),(10,10) and s=15, the first segment leaves s=5, and the second returns (10,5)
  // with direction (0,1).
  for (size_t i = 1; i < l.size(); ++i) {
    double seg = dist(l[i - 1], l[i]);
    if (s <= seg || i + 1 == l.size()) {
      SynthPoint d = unitv(l[i] - l[i - 1]);
      double k = seg > 0 ? std::clamp(s, 0.0, seg) : 0;
      return {l[i - 1] + d * k, d};
    }
    s -= seg;
  }
  // A single-point line never enters the loop, so it returns that point facing east.
  return {l.front(), {1, 0}};
}

double segDist(SynthPoint p, SynthPoint a, SynthPoint b) {
  SynthPoint ab = b - a;
  double l2 = dot(ab, ab);
  // Projects p onto the segment and clamps the projection to the segment's ends; a zero-length
  // segment measures the distance to a.
  double t = l2 > 0 ? std::clamp(dot(p - a, ab) / l2, 0.0, 1.0) : 0;
  return dist(p, a + ab * t);
}

bool insidePolygon(SynthPoint p, const SynthLine& poly) {
  bool in = false;
  // Even-odd ray casting: each edge that straddles p's y and meets the horizontal ray to the right
  // of p flips the result. The j index makes the last vertex connect back to the first.
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const SynthPoint& a = poly[i];
    const SynthPoint& b = poly[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

// The corners run (x0,y0), (x1,y0), (x1,y1), (x0,y1), so the outline closes back to the first
// corner.
SynthLine rect(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

// Linear interpolation of y on an x-monotone polyline.
double yAtX(const SynthLine& l, double x) {
  for (size_t i = 1; i < l.size(); ++i) {
    // An x outside the line's range falls into the first or last segment and is extrapolated along
    // it. Example: for (0,0),(10,10) and x=15, the result is y=15.
    if (x <= l[i].x || i + 1 == l.size()) {
      double t = (x - l[i - 1].x) / (l[i].x - l[i - 1].x);
      return l[i - 1].y + (l[i].y - l[i - 1].y) * t;
    }
  }
  return l.back().y;
}

// A uniform grid of buckets for neighbourhood tests.
class Buckets {
 public:
  explicit Buckets(double cell) : cell_(cell) {}
  // The item is added to every cell that its box overlaps, so a query needs only the cells under
  // its own box.
  void add(SynthPoint lo, SynthPoint hi, int item) {
    for (int gx = key(lo.x); gx <= key(hi.x); ++gx)
      for (int gy = key(lo.y); gy <= key(hi.y); ++gy) map_[pack(gx, gy)].push_back(item);
  }
  // Calls fn(item) for items in cells touching the box; an item may come more than once.
  template <class Fn>
  bool any(SynthPoint lo, SynthPoint hi, Fn fn) const {
    // Stops scanning as soon as fn returns true and reports true; otherwise returns false after
    // every touched cell.
    for (int gx = key(lo.x); gx <= key(hi.x); ++gx)
      for (int gy = key(lo.y); gy <= key(hi.y); ++gy) {
        auto it = map_.find(pack(gx, gy));
        if (it == map_.end()) continue;
        for (int item : it->second)
          if (fn(item)) return true;
      }
    return false;
  }

 private:
  // floor, not truncation, so negative coordinates land in the right cell: with cell 50, -10 maps
  // to cell -1, not 0.
  int key(double v) const { return static_cast<int>(std::floor(v / cell_)); }
  // x goes in the high 32 bits and y is cast to unsigned first, so a negative y cannot spill its
  // sign bits over x.
  static int64_t pack(int x, int y) { return (static_cast<int64_t>(x) << 32) ^ static_cast<uint32_t>(y); }
  double cell_;
  std::unordered_map<int64_t, std::vector<int>> map_;
};

// ---------------------------------------------------------------------------------------------
// Names

struct AdjName {
  const char* fem;   // улица, набережная
  const char* masc;  // проспект, переулок, бульвар
};

// Words placed after the street kind word, as in "улица" followed by a word from this list.
const std::vector<std::string> kGenitive = {
    "Гагарина",   "Пушкина",     "Кирова",      "Чехова",      "Горького",     "Гоголя",     "Победы",
    "Дружбы",     "Свободы",     "Строителей",  "Космонавтов", "Маяковского",  "Некрасова",  "Толстого",
    "Жукова",     "Островского", "Лермонтова",  "Куйбышева",   "Фрунзе",       "Калинина",   "Суворова",
    "Кутузова",   "Тургенева",   "Чайковского", "Менделеева",  "Ломоносова",   "Циолковского", "Королёва",
    "Мичурина",   "Чкалова",     "Крупской",    "Титова",      "Энтузиастов",  "Металлургов", "Нахимова",
    "Есенина",    "Шевченко",    "Герцена",     "Белинского",  "Пирогова",     "Достоевского", "Тимирязева",
    "Попова",     "Крылова",     "Карла Маркса", "Розы Люксембург", "8 Марта",  "Рылеева",    "Глинки",
    "Комарова",   "Репина",      "Ватутина",    "Фадеева",     "Урицкого",     "Дзержинского", "Володарского"};

// Each entry has the two gender forms, so the adjective agrees with the kind word that form()
// picks.
const std::vector<AdjName> kAdjectives = {
    {"Садовая", "Садовый"},       {"Лесная", "Лесной"},         {"Школьная", "Школьный"},
    {"Полевая", "Полевой"},       {"Советская", "Советский"},   {"Московская", "Московский"},
    {"Заводская", "Заводской"},   {"Речная", "Речной"},         {"Почтовая", "Почтовый"},
    {"Трудовая", "Трудовой"},     {"Новая", "Новый"},           {"Луговая", "Луговой"},
    {"Зелёная", "Зелёный"},       {"Солнечная", "Солнечный"},   {"Центральная", "Центральный"},
    {"Вокзальная", "Вокзальный"}, {"Больничная", "Больничный"}, {"Рабочая", "Рабочий"},
    {"Майская", "Майский"},       {"Северная", "Северный"},     {"Южная", "Южный"},
    {"Спортивная", "Спортивный"}, {"Кооперативная", "Кооперативный"}, {"Берёзовая", "Берёзовый"},
    {"Кленовая", "Кленовый"},     {"Тихая", "Тихий"},           {"Светлая", "Светлый"},
    {"Октябрьская", "Октябрьский"}, {"Комсомольская", "Комсомольский"}, {"Пролетарская", "Пролетарский"},
    {"Первомайская", "Первомайский"}, {"Сибирская", "Сибирский"}, {"Уральская", "Уральский"}};

// Gives each street a full name and a short name; a full name is never handed out twice in one
// city.
class StreetNamer {
 public:
  explicit StreetNamer(Rng& rng) : rng_(rng) {}

  // Fills name and shortName; `forced` is a genitive word to use first (may be null).
  void name(SynthStreet& s, const char* forced = nullptr) {
    for (int attempt = 0;; ++attempt) {
      // A forced word applies only to the first attempt, because it is cleared below; a retry
      // draws from the pools at random.
      bool genitive = forced || rng_.chance(0.6);
      std::string full, shrt;
      if (genitive) {
        std::string w = forced ? forced : rng_.pick(kGenitive);
        forced = nullptr;
        form(s.kind, w, nullptr, full, shrt);
      } else {
        const AdjName& a = rng_.pick(kAdjectives);
        form(s.kind, "", &a, full, shrt);
      }
      // After 41 failed attempts an ordinal is added in front of the name. Example: the first
      // repeat of a full name gets n=1 and becomes "2-я" plus that name for streets and
      // embankments, or "2-й" plus that name for other kinds. A prefixed name that is already
      // taken raises the count on the next attempt.
      if (attempt > 40) {  // the pools ran out for this kind: number the repeats
        int n = ++repeats_[full];
        std::string ord = std::to_string(n + 1) + ((s.kind == StreetKind::Street || s.kind == StreetKind::Embankment) ? "-я " : "-й ");
        full = ord + full;
        shrt = ord + shrt;
      }
      if (used_.insert(full).second) {
        s.name = full;
        s.shortName = shrt;
        return;
      }
    }
  }

 private:
  // Adjectives come before the kind word except for lanes, where they follow it; genitive words
  // always follow the kind word.
  void form(StreetKind k, const std::string& gen, const AdjName* a, std::string& full, std::string& shrt) {
    switch (k) {
      case StreetKind::Street:
        if (a) full = std::string(a->fem) + " улица", shrt = std::string(a->fem) + " ул.";
        else full = "улица " + gen, shrt = "ул. " + gen;
        break;
      case StreetKind::Avenue:
        if (a) full = std::string(a->masc) + " проспект", shrt = std::string(a->masc) + " пр-т";
        else full = "проспект " + gen, shrt = "пр-т " + gen;
        break;
      case StreetKind::Lane:
        if (a) full = std::string("переулок ") + a->masc, shrt = std::string("пер. ") + a->masc;
        else full = "переулок " + gen, shrt = "пер. " + gen;
        break;
      case StreetKind::Boulevard:
        if (a) full = std::string(a->masc) + " бульвар", shrt = std::string(a->masc) + " б-р";
        else full = "бульвар " + gen, shrt = "б-р " + gen;
        break;
      case StreetKind::Embankment:
        if (a) full = std::string(a->fem) + " набережная", shrt = std::string(a->fem) + " наб.";
        else full = "набережная " + gen, shrt = "наб. " + gen;
        break;
      case StreetKind::Highway: {
        // Highways are named after where they lead, not after the pools.
        static const char* kHighways[] = {"Московское", "Северное", "Южное", "Объездное", "Кольцевое"};
        (void)gen;
        (void)a;
        // Highways cycle through five fixed names and count up on every call, so a retry after a
        // duplicate gets the next name. A sixth highway falls through to the numbered repeats.
        full = std::string(kHighways[highways_ % 5]) + " шоссе";
        shrt = std::string(kHighways[highways_ % 5]) + " ш.";
        ++highways_;
        break;
      }
    }
  }

  Rng& rng_;
  std::set<std::string> used_;
  std::map<std::string, int> repeats_;
  int highways_ = 0;
};

// ---------------------------------------------------------------------------------------------
// The plan of streets before they are cut into roads

struct StreetPlan {
  SynthStreet street;
  SynthLine line;
  double speed = 40;
};

// Road width in map units for each kind; houses are set back by half of it, and stops are offset
// from it.
double widthOf(StreetKind k) {
  switch (k) {
    case StreetKind::Avenue: return 21;
    case StreetKind::Boulevard: return 18;
    case StreetKind::Lane: return 7;
    case StreetKind::Highway: return 18;
    default: return 12;
  }
}

// Driving speed per kind; path() divides road length by it, so a faster kind makes its roads
// cheaper.
double speedOf(StreetKind k) {
  switch (k) {
    case StreetKind::Avenue: return 60;
    case StreetKind::Boulevard: return 50;
    case StreetKind::Lane: return 20;
    case StreetKind::Highway: return 90;
    case StreetKind::Embankment: return 50;
    default: return 40;
  }
}

// Fills one SynthCity step by step; the private fields carry the grid, the river, the plans and
// the spatial indexes from one step to the next.
class Builder {
 public:
  Builder(SynthCity& c, Rng& rng) : c_(c), rng_(rng), namer_(rng) {}

  // The order is required. Roads need the plans, addresses need the roads and districts, houses
  // need roadBuckets_ from cutRoads, numbering needs the lots, and transport and cameras need the
  // finished road graph.
  void build() {
    layout();
    planStreets();
    cutRoads();
    makeDistricts();
    makeAddressesOfStreets();
    placeHouses();
    numberHouses();
    makeTransport();
    makeCameras();
  }

 private:
  // --- layout of the grid, the river, parks and the railway
  void layout() {
    // Both grid sizes grow with the square root of the scale, so the number of blocks grows
    // roughly in step with the scale. Scale 1 gives 8 columns and 7 rows; scale 4 gives 16 and 14.
    int s = std::max(1, c_.scale);
    double k = std::sqrt(static_cast<double>(s));
    nc_ = std::max(6, static_cast<int>(std::lround(8 * k)));
    nr_ = std::max(6, static_cast<int>(std::lround(7 * k)));
    // With 7 rows the river row is 3, so the river runs between rows 3 and 4.
    riverRow_ = (nr_ - 1) / 2;  // the river runs between rows riverRow_ and riverRow_ + 1
    const double margin = 150;
    double x = margin;
    for (int i = 0; i < nc_; ++i) {
      colX_.push_back(x);
      // Columns are 145 to 195 units apart; rows below are 120 to 160 apart, except that the river
      // gap is 270.
      x += 170 + rng_.range(-25, 25);
    }
    double y = margin;
    for (int j = 0; j < nr_; ++j) {
      rowY_.push_back(y);
      y += (j == riverRow_) ? 270 : 140 + rng_.range(-20, 20);
    }
    c_.width = std::round(colX_.back() + margin);
    // The extra 60 below the last row leaves room for the railway, which runs 60 to 95 units south
    // of it.
    c_.height = std::round(rowY_.back() + margin + 60);

    // The river: a gentle wave across the whole map between two rows.
    double yc = (rowY_[riverRow_] + rowY_[riverRow_ + 1]) / 2;
    double phase = rng_.range(0, 6.28);
    // Samples every 40 units, and the last sample is clamped to the map width, so the river spans
    // exactly 0 to width.
    for (double px = 0;; px += 40) {
      double xx = std::min(px, c_.width);
      // The wave has an amplitude of 12 units and a period of 900 units; the random phase shifts
      // it along x.
      river_.push_back({xx, yc + 12 * std::sin(xx / 900.0 * 6.2831853 + phase)});
      if (xx >= c_.width) break;
    }
    SynthLine water;
    // The water polygon runs west to east along the north edge and then back east to west along
    // the south edge, giving a band 2*kRiverHalf wide.
    for (const auto& p : river_) water.push_back({p.x, p.y - kRiverHalf});
    for (auto it = river_.rbegin(); it != river_.rend(); ++it) water.push_back({it->x, it->y + kRiverHalf});
    static const char* kRivers[] = {"Каменка", "Серебрянка", "Быстрица", "Светлая", "Ольховка"};
    c_.riverName = std::string("река ") + kRivers[rng_.next() % 5];
    c_.areas.push_back({AreaKind::Water, c_.riverName, water});

    // Parks: a few blocks, one of them next to the centre.
    int cc = nc_ / 2, cr = std::max(0, riverRow_ - 1);
    // Park cells exclude the last column, the last row and the river row; the central cell is
    // always a park, and every other cell has a 5% chance.
    for (int i = 0; i + 1 < nc_; ++i)
      for (int j = 0; j + 1 < nr_; ++j) {
        if (j == riverRow_) continue;
        bool central = (i == cc && j == cr);
        if (central || rng_.chance(0.05)) parkCells_.insert({i, j});
      }
    static const char* kParks[] = {"Парк культуры и отдыха", "Сквер Победы", "Городской сад", "Парк Дружбы",
                                   "Сквер Памяти", "Парк Юбилейный", "Детский парк", "Берёзовая роща"};
    int n = 0;
    for (auto [i, j] : parkCells_) {
      const double inset = 14;
      SynthLine outline = rect(colX_[i] + inset, rowY_[j] + inset, colX_[i + 1] - inset, rowY_[j + 1] - inset);
      parks_.push_back(outline);
      c_.areas.push_back({AreaKind::Park, kParks[n++ % 8], outline});
      // The pond goes into the first cell in set order, which is the lowest column and then the
      // lowest row. That need not be the central park.
      if (n == 1) {  // a pond in the first park
        SynthPoint m{(colX_[i] + colX_[i + 1]) / 2, (rowY_[j] + rowY_[j + 1]) / 2};
        // The pond is an octagon whose radius is 18% of the cell's shorter side, stretched 1.3
        // times along x.
        double r = std::min(colX_[i + 1] - colX_[i], rowY_[j + 1] - rowY_[j]) * 0.18;
        SynthLine pond;
        for (int a = 0; a < 8; ++a) {
          double ang = a * 6.2831853 / 8;
          pond.push_back({m.x + r * 1.3 * std::cos(ang), m.y + r * std::sin(ang)});
        }
        c_.areas.push_back({AreaKind::Water, "пруд", pond});
      }
    }
    // A square at the central crossing (north-east quarter of it, kept free of houses).
    {
      SynthPoint p{colX_[cc], rowY_[cr]};
      SynthLine sq = rect(p.x + 14, p.y + 14, p.x + 70, p.y + 60);
      // Putting the square in parks_ makes boxFree keep houses off it, just as it does for the
      // parks.
      parks_.push_back(sq);
      c_.areas.push_back({AreaKind::Square, "площадь Ленина", sq});
    }
    // The railway along the south edge, and an industrial zone next to it.
    double ry = rowY_.back();
    railway_ = {{0, ry + 95}, {c_.width, ry + 60}};
    c_.railways.push_back({"железная дорога", railway_});
    // ic is always 1, because the grid has at least 6 columns. The industrial zone sits in that
    // column's second-to-last row.
    int ic = std::min(nc_ - 2, 1);
    industrial_ = rect(colX_[ic] + 10, rowY_[nr_ - 2] + 10, colX_[ic + 1] - 10, rowY_[nr_ - 1] - 10);
    // If that cell is a park, the outline is cleared; placeHouses checks for an empty outline
    // before testing lots against it.
    if (!parkCells_.count({ic, nr_ - 2})) c_.areas.push_back({AreaKind::Industrial, "промзона", industrial_});
    else industrial_.clear();
  }

  // --- streets as whole lines
  void addPlan(StreetKind kind, SynthLine line, const char* forced = nullptr, bool oneWay = false) {
    StreetPlan p;
    p.street.kind = kind;
    p.street.width = widthOf(kind);
    p.street.oneWay = oneWay;
    p.speed = speedOf(kind);
    // Names are drawn when the plan is made, so the order of addPlan calls fixes which street gets
    // which name.
    namer_.name(p.street, forced);
    p.line = std::move(line);
    plans_.push_back(std::move(p));
  }

  void planStreets() {
    int cc = nc_ / 2, cr = std::max(0, riverRow_ - 1);
    double x0 = colX_.front(), x1 = colX_.back();
    // Embankments on both banks, sampled on the river's own points so they stay parallel to it.
    SynthLine north, south;
    for (const auto& p : river_) {
      // Only river samples inside the grid's x range are kept; the two ends are added at x0 and x1
      // so each embankment spans exactly the grid.
      if (p.x < x0 || p.x > x1) continue;
      north.push_back({p.x, p.y - kRiverHalf - 18});
      south.push_back({p.x, p.y + kRiverHalf + 18});
    }
    north.insert(north.begin(), {x0, yAtX(river_, x0) - kRiverHalf - 18});
    north.push_back({x1, yAtX(river_, x1) - kRiverHalf - 18});
    south.insert(south.begin(), {x0, yAtX(river_, x0) + kRiverHalf + 18});
    south.push_back({x1, yAtX(river_, x1) + kRiverHalf + 18});
    northBank_ = north;
    southBank_ = south;

    // Rows (west to east; a few one-way). The central row north of the river is проспект Мира.
    for (int j = 0; j < nr_; ++j) {
      StreetKind kind = StreetKind::Street;
      const char* forced = nullptr;
      // The comma operator sets both the kind and the forced name in a single branch.
      if (j == cr) kind = StreetKind::Avenue, forced = "Мира";
      else if (j == nr_ - 2 && nr_ > 6) kind = StreetKind::Boulevard;
      // Only plain streets away from the first and last rows can be one-way, with an 18% chance.
      // Reversing half of them flips the allowed direction, because a one-way road may only be
      // driven from its first point to its last.
      bool oneWay = kind == StreetKind::Street && j != 0 && j != nr_ - 1 && rng_.chance(0.18);
      SynthLine l{{x0, rowY_[j]}, {x1, rowY_[j]}};
      if (oneWay && rng_.chance(0.5)) std::reverse(l.begin(), l.end());
      addPlan(kind, l, forced, oneWay);
      // Each embankment is planned right after the row street on its side of the river.
      if (j == riverRow_) addPlan(StreetKind::Embankment, north);
      if (j == riverRow_ + 1) {
        SynthLine s = south;
        addPlan(StreetKind::Embankment, s);
      }
    }
    // Columns (north to south). The central one is улица Ленина; some cross the river on bridges.
    for (int i = 0; i < nc_; ++i) {
      // The central column and every column with i%3==1 run straight over the river. The other
      // columns stop at the embankment lines, so they end on those streets.
      bool bridge = i == cc || i % 3 == 1;
      const char* forced = i == cc ? "Ленина" : nullptr;
      double yTop = rowY_.front(), yBot = rowY_.back();
      if (bridge) {
        addPlan(StreetKind::Street, {{colX_[i], yTop}, {colX_[i], yBot}}, forced);
      } else {
        addPlan(StreetKind::Street, {{colX_[i], yTop}, {colX_[i], yAtX(north, colX_[i])}}, forced);
        addPlan(StreetKind::Street, {{colX_[i], yAtX(south, colX_[i])}, {colX_[i], yBot}});
      }
    }
    // Diagonal avenues across the grid and over the river.
    addPlan(StreetKind::Avenue, {{x0, (rowY_[0] + rowY_[1]) / 2}, {x1, (rowY_[nr_ - 2] + rowY_[nr_ - 1]) / 2}});
    if (c_.scale >= 4)
      // Starts further east, so that the two avenues meet on land rather than over the river.
      addPlan(StreetKind::Avenue,
              {{colX_[nc_ / 4], (rowY_[nr_ - 2] + rowY_[nr_ - 1]) / 2 + 20}, {x1, (rowY_[0] + rowY_[1]) / 2 + 20}});
    // A highway out of town from the end of проспект Мира.
    addPlan(StreetKind::Highway, {{x1, rowY_[cr]}, {c_.width, rowY_[cr] + 40}});
    if (c_.scale >= 4) addPlan(StreetKind::Highway, {{0, rowY_[nr_ - 1] - 30}, {x0, rowY_[nr_ - 1]}});
    // Lanes through the middle of some blocks; many are one-way.
    for (int i = 0; i + 1 < nc_; ++i)
      for (int j = 0; j + 1 < nr_; ++j) {
        // Each eligible block gets a lane with a 25% chance. Half of the lanes are one-way, and
        // half of those are reversed.
        if (j == riverRow_ || parkCells_.count({i, j}) || !rng_.chance(0.25)) continue;
        double x = (colX_[i] + colX_[i + 1]) / 2 + rng_.range(-15, 15);
        bool oneWay = rng_.chance(0.5);
        SynthLine l{{x, rowY_[j]}, {x, rowY_[j + 1]}};
        if (oneWay && rng_.chance(0.5)) std::reverse(l.begin(), l.end());
        addPlan(StreetKind::Lane, l, nullptr, oneWay);
      }
  }

  // --- cutting street lines into roads at every crossing
  int nodeAt(SynthPoint p) {
    // Points within 1 unit of an existing node reuse that node, which keeps its first position.
    // This is what joins two streets crossing at the same point.
    int found = -1;
    nodeBuckets_.any({p.x - 1, p.y - 1}, {p.x + 1, p.y + 1}, [&](int n) {
      if (dist(c_.nodes[n].p, p) < 1.0) {
        found = n;
        return true;
      }
      return false;
    });
    if (found >= 0) return found;
    c_.nodes.push_back({p, {}});
    int n = static_cast<int>(c_.nodes.size()) - 1;
    nodeBuckets_.add(p, p, n);
    return n;
  }

  // Splits each planned line at its ends and at every crossing with another street. Each stretch
  // between two consecutive distinct nodes becomes a road.
  void cutRoads() {
    // Cuts per street: (segment index, parameter) -> node.
    struct Cut {
      // A value such as 2.25 means a quarter of the way along the third segment, so sorting by it
      // orders the cuts along the line.
      double at;  // segment index + t
      SynthPoint p;
    };
    std::vector<std::vector<Cut>> cuts(plans_.size());
    struct Seg {
      int street;
      int index;
      SynthPoint a, b;
    };
    std::vector<Seg> segs;
    Buckets segBuckets(200);
    for (size_t s = 0; s < plans_.size(); ++s) {
      const auto& l = plans_[s].line;
      // The two ends are always cuts, so every street starts and ends on a node.
      cuts[s].push_back({0, l.front()});
      cuts[s].push_back({static_cast<double>(l.size() - 1), l.back()});
      for (size_t i = 1; i < l.size(); ++i) {
        Seg g{static_cast<int>(s), static_cast<int>(i - 1), l[i - 1], l[i]};
        // The 2-unit padding puts segments that only touch into shared cells.
        segBuckets.add({std::min(g.a.x, g.b.x) - 2, std::min(g.a.y, g.b.y) - 2},
                       {std::max(g.a.x, g.b.x) + 2, std::max(g.a.y, g.b.y) + 2}, static_cast<int>(segs.size()));
        segs.push_back(g);
      }
    }
    const double eps = 1e-6;
    for (size_t gi = 0; gi < segs.size(); ++gi) {
      const Seg& g = segs[gi];
      std::set<int> seen;
      segBuckets.any({std::min(g.a.x, g.b.x) - 2, std::min(g.a.y, g.b.y) - 2},
                     {std::max(g.a.x, g.b.x) + 2, std::max(g.a.y, g.b.y) + 2}, [&](int hi) {
                       // Only pairs with the higher index are tested, and seen drops items that
                       // come back from several cells, so each pair is tested once.
                       if (static_cast<size_t>(hi) <= gi || !seen.insert(hi).second) return false;
                       const Seg& h = segs[hi];
                       // A street is never cut by itself; its neighbouring segments already share
                       // a vertex.
                       if (h.street == g.street) return false;
                       SynthPoint r = g.b - g.a, q = h.b - h.a;
                       double den = cross(r, q);
                       if (std::fabs(den) < eps) return false;  // parallel streets never meet here
                       // Solves g.a + t*r = h.a + u*q; t and u are the fractions along g and h.
                       double t = cross(h.a - g.a, q) / den;
                       double u = cross(h.a - g.a, r) / den;
                       // The tolerance is 0.5 units expressed as a fraction of each segment, so an
                       // end that stops just short still counts. Example: on a 200-unit segment,
                       // tolT is 0.0025.
                       double tolT = 0.5 / std::max(len(r), 1.0), tolU = 0.5 / std::max(len(q), 1.0);
                       if (t < -tolT || t > 1 + tolT || u < -tolU || u > 1 + tolU) return false;
                       // Clamping keeps the cut point on both segments, so both streets get the
                       // same point and nodeAt merges them.
                       t = std::clamp(t, 0.0, 1.0);
                       u = std::clamp(u, 0.0, 1.0);
                       SynthPoint p = g.a + r * t;
                       cuts[g.street].push_back({g.index + t, p});
                       cuts[h.street].push_back({h.index + u, p});
                       return false;
                     });
    }
    // Street goids start at 1; nextGoid_ carries the count on to the house pairs in numberHouses.
    int64_t nextGoid = 1;
    for (size_t s = 0; s < plans_.size(); ++s) {
      auto& cs = cuts[s];
      std::sort(cs.begin(), cs.end(), [](const Cut& a, const Cut& b) { return a.at < b.at; });
      StreetPlan& plan = plans_[s];
      SynthStreet street = plan.street;
      // Street ids are 1-based, in plan order.
      street.id = static_cast<int64_t>(c_.streets.size()) + 1;
      street.goid = nextGoid++;
      int streetIndex = static_cast<int>(c_.streets.size());
      const SynthLine& l = plan.line;
      int prevNode = -1;
      double prevAt = 0;
      SynthLine pts;
      for (const Cut& cut : cs) {
        int n = nodeAt(cut.p);
        if (prevNode < 0) {
          prevNode = n;
          prevAt = cut.at;
          pts = {c_.nodes[n].p};
          continue;
        }
        // A second cut at the same node, such as an end that is also a crossing, is skipped, so no
        // zero-length road is made.
        if (n == prevNode) continue;
        // Interior polyline vertices between the two cuts.
        for (int v = static_cast<int>(std::floor(prevAt)) + 1; v < cut.at && v < static_cast<int>(l.size()); ++v)
          if (v > prevAt + 1e-9) pts.push_back(l[v]);
        pts.push_back(c_.nodes[n].p);
        SynthRoad road;
        road.goid = street.goid;
        road.street = streetIndex;
        road.from = prevNode;
        road.to = n;
        road.points = pts;
        road.oneWay = street.oneWay;
        road.width = street.width;
        road.speedKmh = plan.speed;
        road.length = lineLength(pts);
        int ri = static_cast<int>(c_.roads.size());
        c_.roads.push_back(std::move(road));
        street.roads.push_back(ri);
        c_.nodes[prevNode].roads.push_back(ri);
        c_.nodes[n].roads.push_back(ri);
        prevNode = n;
        prevAt = cut.at;
        pts = {c_.nodes[n].p};
      }
      c_.streets.push_back(std::move(street));
    }
    nextGoid_ = nextGoid;
    // Road ids come first among map object ids; bridges are the roads over the water.
    for (auto& r : c_.roads) {
      // Road ids come from the shared object counter before any house or stop takes one.
      r.id = nextObjectId_++;
      // A road is a bridge if any sample, taken every 5 units from its start, lies within
      // kRiverHalf of the river's centre line.
      for (double s = 0; s <= r.length; s += 5) {
        SynthPoint p = pointAt(r.points, s).first;
        if (std::fabs(p.y - yAtX(river_, p.x)) < kRiverHalf) {
          r.bridge = true;
          break;
        }
      }
    }
    // Roads are indexed by their bounding boxes, for the house placement checks in boxFree.
    roadBuckets_ = std::make_unique<Buckets>(100);
    for (size_t ri = 0; ri < c_.roads.size(); ++ri) {
      const auto& r = c_.roads[ri];
      SynthPoint lo{1e18, 1e18}, hi{-1e18, -1e18};
      for (const auto& p : r.points) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
      }
      roadBuckets_->add(lo, hi, static_cast<int>(ri));
    }
  }

  // --- districts and subdistricts
  void makeDistricts() {
    static const char* kNorth[] = {"Ленинский", "Центральный", "Октябрьский", "Советский"};
    static const char* kSouth[] = {"Заречный", "Кировский", "Промышленный"};
    static const char* kSub[] = {"Солнечный", "Северный", "Южный", "Берёзовый", "Звёздный", "Восточный",
                                 "Западный", "Радужный", "Юбилейный", "Сосновый", "Лесной", "Молодёжный",
                                 "Весенний", "Первомайский"};
    // Larger cities (scale 4 and up) get three northern and two southern districts; smaller ones
    // get two and one.
    int nNorth = c_.scale >= 4 ? 3 : 2;
    int nSouth = c_.scale >= 4 ? 2 : 1;
    // The split uses the river's centre at mid-map, so districts are straight rectangles that only
    // roughly follow the wavy river.
    splitY_ = yAtX(river_, c_.width / 2);
    int sub = 0;
    auto add = [&](const char* name, double x0, double y0, double x1, double y1) {
      SynthDistrict d;
      d.id = static_cast<int64_t>(c_.districts.size()) + 1;
      d.name = std::string(name) + " район";
      d.outline = rect(x0, y0, x1, y1);
      c_.districts.push_back(d);
      // Each district is cut at its middle y into two subdistricts; their names cycle through 14
      // words.
      double ym = (y0 + y1) / 2;
      for (int h = 0; h < 2; ++h) {
        SynthSubdistrict s;
        s.id = static_cast<int64_t>(c_.subdistricts.size()) + 1;
        s.districtId = d.id;
        s.name = std::string("микрорайон ") + kSub[sub++ % 14];
        s.outline = h == 0 ? rect(x0, y0, x1, ym) : rect(x0, ym, x1, y1);
        c_.subdistricts.push_back(s);
      }
    };
    for (int i = 0; i < nNorth; ++i)
      add(kNorth[i % 4], c_.width * i / nNorth, 0, c_.width * (i + 1) / nNorth, splitY_);
    for (int i = 0; i < nSouth; ++i)
      add(kSouth[i % 3], c_.width * i / nSouth, splitY_, c_.width * (i + 1) / nSouth, c_.height);
  }

  std::pair<int64_t, int64_t> districtAt(SynthPoint p) const {
    // Returns the first subdistrict whose outline contains p, or the first district and
    // subdistrict when none does.
    for (const auto& s : c_.subdistricts)
      if (insidePolygon(p, s.outline)) return {s.districtId, s.id};
    return {c_.districts.front().id, c_.subdistricts.front().id};
  }

  // --- the city's own address and each street's
  void makeAddressesOfStreets() {
    SynthAddress city;
    city.id = nextAddressId_++;
    city.type = 15;
    c_.cityAddressId = city.id;
    c_.addresses.push_back(city);
    for (auto& s : c_.streets) {
      SynthAddress a;
      a.id = nextAddressId_++;
      a.streetId = s.id;
      a.type = 2;
      // A street's district is taken from the midpoint of its middle road.
      const SynthRoad& mid = c_.roads[s.roads[s.roads.size() / 2]];
      std::tie(a.districtId, a.subdistrictId) = districtAt(pointAt(mid.points, mid.length / 2).first);
      // A street's address lists the object id of every road of that street.
      for (int ri : s.roads) a.objects.push_back(c_.roads[ri].id);
      a.goid = s.goid;
      a.text = s.name;
      s.addressId = a.id;
      c_.addresses.push_back(std::move(a));
    }
  }

  // --- houses along the roads
  struct Box {
    // c is the centre, t and n are unit vectors along the street and away from it, and hw and hd
    // are the half sizes along them.
    SynthPoint c, t, n;
    double hw, hd;  // half extents along t and n
  };
  // Separating-axis test: if the two boxes' projections come apart on any of the four edge
  // directions, they do not overlap.
  static bool overlap(const Box& a, const Box& b) {
    const SynthPoint axes[4] = {a.t, a.n, b.t, b.n};
    for (const auto& ax : axes) {
      double ra = a.hw * std::fabs(dot(a.t, ax)) + a.hd * std::fabs(dot(a.n, ax));
      double rb = b.hw * std::fabs(dot(b.t, ax)) + b.hd * std::fabs(dot(b.n, ax));
      if (std::fabs(dot(b.c - a.c, ax)) > ra + rb) return false;
    }
    return true;
  }

  bool boxFree(const Box& b) const {
    // Checks the centre and the four corners against the map margin of 10, the river band widened
    // by 4, every park and the square, and 18 units around the railway.
    SynthPoint corners[5] = {b.c, b.c + b.t * b.hw + b.n * b.hd, b.c + b.t * b.hw - b.n * b.hd,
                             b.c - b.t * b.hw + b.n * b.hd, b.c - b.t * b.hw - b.n * b.hd};
    for (const auto& p : corners) {
      if (p.x < 10 || p.y < 10 || p.x > c_.width - 10 || p.y > c_.height - 10) return false;
      if (std::fabs(p.y - yAtX(river_, std::clamp(p.x, 0.0, c_.width))) < kRiverHalf + 4) return false;
      for (const auto& park : parks_)
        if (insidePolygon(p, park)) return false;
      if (segDist(p, railway_[0], railway_[1]) < 18) return false;
    }
    // The search box is padded by the box's half diagonal plus 15, to catch every nearby road and
    // house.
    double r = std::hypot(b.hw, b.hd);
    SynthPoint lo{b.c.x - r - 15, b.c.y - r - 15}, hi{b.c.x + r + 15, b.c.y + r + 15};
    bool hitsRoad = roadBuckets_->any(lo, hi, [&](int ri) {
      const SynthRoad& road = c_.roads[ri];
      for (size_t i = 1; i < road.points.size(); ++i) {
        // Sample the box's edges too, so a thin road between two corners is still seen.
        for (int k = 0; k < 9; ++k) {
          // k runs over the 3x3 grid of factors -1, 0 and 1, giving the corners, the edge
          // midpoints and the centre.
          double fx = (k % 3 - 1), fy = (k / 3 - 1);
          SynthPoint p = b.c + b.t * (b.hw * fx) + b.n * (b.hd * fy);
          // A sample within half the road's width plus 3 units of any road segment rejects the
          // box.
          if (segDist(p, road.points[i - 1], road.points[i]) < road.width / 2 + 3) return true;
        }
      }
      return false;
    });
    if (hitsRoad) return false;
    return !houseBuckets_.any(lo, hi, [&](int h) { return overlap(b, boxes_[h]); });
  }

  int addHouse(const Box& b, int road, bool lShape) {
    SynthHouse h;
    h.road = road;
    h.center = b.c;
    SynthPoint a = b.t * b.hw, n = b.n * b.hd;
    // L-shaped outlines are only drawn that way; overlap checks and the house buckets still use
    // the full box.
    if (lShape) {
      // An L: the back corner away from the street is cut out.
      h.outline = {b.c - a - n, b.c + a - n, b.c + a + n * 0.0, b.c + n * 0.0, b.c + n, b.c - a + n};
    } else {
      h.outline = {b.c - a - n, b.c + a - n, b.c + a + n, b.c - a + n};
    }
    // 30% of houses draw their floors from the 5 to 16 range, and the rest from 1 to 5.
    h.floors = rng_.chance(0.3) ? rng_.between(5, 16) : rng_.between(1, 5);
    int hi = static_cast<int>(c_.houses.size());
    c_.houses.push_back(std::move(h));
    boxes_.push_back(b);
    double r = std::hypot(b.hw, b.hd);
    // Each house is indexed by the square around its circumscribed circle.
    houseBuckets_.add({b.c.x - r, b.c.y - r}, {b.c.x + r, b.c.y + r}, hi);
    return hi;
  }

  struct Lot {
    int street;
    int side;      // 0 left (odd numbers), 1 right (even numbers)
    double arc;    // position along the street
    int house;     // the front building
    int korpus;    // the building behind it with the same number, or -1
    bool corner;
    bool industrial;
  };

  // Returns the widest half-width among the node's other roads, so houses along a road start past
  // the edge of the street crossing it.
  double nodeClearance(int node, int exceptRoad) const {
    double w = 0;
    for (int r : c_.nodes[node].roads)
      if (r != exceptRoad) w = std::max(w, c_.roads[r].width / 2);
    return w;
  }

  bool nodeHasOtherStreet(int node, int street) const {
    for (int r : c_.nodes[node].roads)
      if (c_.roads[r].street != street) return true;
    return false;
  }

  // Highways get no houses. arcBase adds up the lengths of the street's roads, including bridges
  // and short roads, so lot.arc measures along the whole street.
  void placeHouses() {
    for (size_t si = 0; si < c_.streets.size(); ++si) {
      const SynthStreet& st = c_.streets[si];
      if (st.kind == StreetKind::Highway) continue;
      double arcBase = 0;
      for (int ri : st.roads) {
        const SynthRoad& road = c_.roads[ri];
        // Example: on a 170-unit road starting at an avenue (half-width 10.5) and ending at a
        // 12-wide street, houses may stand from 16.5 to 158.
        double start = nodeClearance(road.from, ri) + 6, end = road.length - nodeClearance(road.to, ri) - 6;
        if (!road.bridge && end - start >= 14) {
          for (int side = 0; side < 2; ++side) {
            // The side facing the river is skipped: a road that starts north of the river has the
            // water on its right, given the west-to-east embankment lines that planStreets builds.
            if (st.kind == StreetKind::Embankment && side == (road.points.front().y < yAtX(river_, road.points.front().x) ? 1 : 0))
              continue;  // no houses on the water side
            double pos = start + rng_.range(0, 6);
            while (true) {
              // Each house draws a random frontage, depth and gap; the loop stops when the next
              // frontage would pass the end of the road.
              double w = rng_.range(14, 26), d = rng_.range(10, 18), gap = rng_.range(4, 12);
              if (pos + w > end) break;
              double arc = pos + w / 2;
              auto [p, t] = pointAt(road.points, arc);
              // Side 0 uses the left normal of the road's direction and side 1 the right one.
              SynthPoint n = side == 0 ? SynthPoint{t.y, -t.x} : rightOf(t);
              double setback = road.width / 2 + rng_.range(4, 9);
              // The box centre sits half the road width, plus 4 to 9 units, plus half the box's
              // depth from the road's centre line.
              Box b{p + n * (setback + d / 2), t, n, w / 2, d / 2};
              if (boxFree(b)) {
                Lot lot{static_cast<int>(si), side, arcBase + arc, addHouse(b, ri, rng_.chance(0.2)), -1, false, false};
                // A lot within 35 units of a node where another street meets becomes a corner lot
                // half of the time.
                lot.corner = ((arc < 35 && nodeHasOtherStreet(road.from, road.street)) ||
                              (road.length - arc < 35 && nodeHasOtherStreet(road.to, road.street))) &&
                             rng_.chance(0.5);
                lot.industrial = !industrial_.empty() && insidePolygon(b.c, industrial_);
                // A non-corner lot has a 6% chance of a second building 6 units behind the first,
                // which shares its number.
                if (!lot.corner && rng_.chance(0.06)) {
                  double w2 = rng_.range(14, 24), d2 = rng_.range(10, 16);
                  Box b2{p + n * (setback + d + 6 + d2 / 2), t, n, w2 / 2, d2 / 2};
                  if (boxFree(b2)) lot.korpus = addHouse(b2, ri, false);
                }
                lots_.push_back(lot);
              }
              pos += w + gap;
            }
          }
        }
        arcBase += road.length;
      }
    }
  }

  void numberHouses() {
    // Lots are sorted by street, then side, then position along the street, so numbers rise along
    // each side.
    std::sort(lots_.begin(), lots_.end(), [](const Lot& a, const Lot& b) {
      if (a.street != b.street) return a.street < b.street;
      if (a.side != b.side) return a.side < b.side;
      return a.arc < b.arc;
    });
    std::map<std::string, int64_t> houseIds;
    // Building-number ids are 1-based, in order of first use, and shared by every street with the
    // same number text.
    auto houseId = [&](const std::string& number) {
      auto it = houseIds.find(number);
      if (it != houseIds.end()) return it->second;
      int64_t id = static_cast<int64_t>(houseIds.size()) + 1;
      houseIds.emplace(number, id);
      return id;
    };
    bool zeroPadded = false;
    int next = 0;
    std::string prevBase;
    int letters = 0;
    for (size_t i = 0; i < lots_.size(); ++i) {
      const Lot& lot = lots_[i];
      if (i == 0 || lot.street != lots_[i - 1].street || lot.side != lots_[i - 1].side) {
        // Each side starts over: the left side counts 1, 3, 5 and so on, and the right side 2, 4,
        // 6.
        next = lot.side == 0 ? 1 : 2;
        prevBase.clear();
        letters = 0;
      }
      static const char* kLetters[] = {"а", "б", "в"};
      std::string number;
      // An 8% chance reuses the previous base with a letter, up to three times, without advancing
      // next. Example: 5, then 5а, then 7. Corner lots never get a letter.
      if (!prevBase.empty() && !lot.corner && letters < 3 && rng_.chance(0.08)) {
        number = prevBase + kLetters[letters++];
      } else {
        prevBase = std::to_string(next);
        letters = 0;
        number = prevBase;
        next += 2;
        // Corner numbers take a slash part, as in "12/7".
        if (lot.corner) number += "/" + std::to_string(rng_.between(1, 40));
        // Only a plain "7" matches, once per city; a corner "7/3" does not. A letter after it
        // still builds on the base "7", not "07".
        if (number == "7" && !zeroPadded) {  // one address typed with a leading zero, as real data has
          number = "07";
          zeroPadded = true;
        }
      }
      const SynthStreet& st = c_.streets[lot.street];
      // Both buildings of a pair share a fresh goid; a single building gets 0.
      int64_t goid = lot.korpus >= 0 ? nextGoid_++ : 0;
      for (int part = 0; part < (lot.korpus >= 0 ? 2 : 1); ++part) {
        int hi = part == 0 ? lot.house : lot.korpus;
        SynthHouse& h = c_.houses[hi];
        h.id = 0;  // assigned below in house order
        SynthAddress a;
        a.id = nextAddressId_++;
        a.streetId = st.id;
        a.type = 1;
        std::tie(a.districtId, a.subdistrictId) = districtAt(h.center);
        // The building type codes here (1, 2 and 3) are the keys of houseTypes set at the end of
        // this method.
        a.buildings.push_back({houseId(number), 1, number});
        a.text = st.name + ", " + number;
        h.label = number;
        if (lot.korpus >= 0) {
          std::string k = std::to_string(part + 1);
          a.buildings.push_back({houseId(k), 2, k});
          a.text += " корп. " + k;
          h.label += " к" + k;
        } else if (lot.industrial) {
          a.buildings.push_back({houseId("1"), 3, "1"});
          a.text += " стр. 1";
          h.label += " с1";
        }
        a.goid = goid;
        h.goid = goid;
        a.house = hi;
        // The house's index into the address list, taken before the address is added.
        h.address = static_cast<int>(c_.addresses.size());
        c_.addresses.push_back(std::move(a));
      }
    }
    // House object ids follow the road ids, in the order the houses were placed.
    for (auto& h : c_.houses) h.id = nextObjectId_++;
    for (auto& a : c_.addresses)
      if (a.house >= 0) a.objects = {c_.houses[a.house].id};
    // Houses that got no address (none today) would break the id links: drop nothing silently.
    c_.houseTypes = {{1, "д."}, {2, "корп."}, {3, "стр."}};
  }

  // --- transport
  // Shortest path by driving time, respecting one-way roads. Returns (road, forward) steps.
  std::vector<std::pair<int, bool>> path(int a, int b) const {
    // Dijkstra by driving time (length over speed). Stale queue entries are skipped, and the
    // search stops once b is taken from the queue.
    std::vector<double> best(c_.nodes.size(), 1e18);
    std::vector<std::pair<int, bool>> via(c_.nodes.size(), {-1, true});
    using Q = std::pair<double, int>;
    std::priority_queue<Q, std::vector<Q>, std::greater<Q>> q;
    best[a] = 0;
    q.push({0, a});
    while (!q.empty()) {
      auto [d, n] = q.top();
      q.pop();
      if (d > best[n]) continue;
      if (n == b) break;
      for (int ri : c_.nodes[n].roads) {
        const SynthRoad& r = c_.roads[ri];
        // Highways are never used, and a one-way road is only driven from its from node to its to
        // node.
        if (r.street >= 0 && c_.streets[r.street].kind == StreetKind::Highway) continue;
        bool fwd = r.from == n;
        if (!fwd && r.oneWay) continue;
        int m = fwd ? r.to : r.from;
        double nd = d + r.length / r.speedKmh;
        if (nd < best[m]) {
          best[m] = nd;
          via[m] = {ri, fwd};
          q.push({nd, m});
        }
      }
    }
    std::vector<std::pair<int, bool>> out;
    // The result is empty when b cannot be reached, and also when a equals b, because the walk
    // back has nothing to follow.
    if (best[b] >= 1e18) return out;
    for (int n = b; n != a;) {
      auto [ri, fwd] = via[n];
      out.push_back({ri, fwd});
      // Walks back from b, stepping to the road's start for a forward step and to its end for a
      // backward one.
      n = fwd ? c_.roads[ri].from : c_.roads[ri].to;
    }
    std::reverse(out.begin(), out.end());
    return out;
  }

  // Linear scan; on a tie the lower-numbered node wins.
  int nearestNode(SynthPoint p) const {
    int best = 0;
    for (size_t n = 1; n < c_.nodes.size(); ++n)
      if (dist(c_.nodes[n].p, p) < dist(c_.nodes[best].p, p)) best = static_cast<int>(n);
    return best;
  }

  std::string crossName(int node, int street) const {
    // Returns the short name of the first road at the node that belongs to another street, or an
    // empty string at a dead end.
    for (int r : c_.nodes[node].roads)
      if (c_.roads[r].street != street) return c_.streets[c_.roads[r].street].shortName;
    return {};
  }

  bool inWater(SynthPoint p) const {
    for (const auto& a : c_.areas)
      if (a.kind == AreaKind::Water && insidePolygon(p, a.outline)) return true;
    return false;
  }

  // A stop stands beside its road on the right of its direction, a little past the middle. Where
  // that is in the water (a bank, a bridge) it moves along the road, then to the road's other side,
  // until it stands on land. Returns the place and, for a stop moved along the road, the node at the
  // end it now stands nearer (else -1).
  std::pair<SynthPoint, int> stopPlace(const SynthRoad& r, bool fwd, int type) const {
    // Tram stops sit 2 units inside the road's edge and bus stops 2 units outside it.
    const double offset = r.width / 2 + (type == kStopTram ? -2.0 : 2.0);
    auto place = [&](double part, double side) {
      // part is measured from where travel starts, so a backward pass measures it from the road's
      // to end.
      auto [p, t] = pointAt(r.points, r.length * (fwd ? part : 1 - part));
      SynthPoint dir = fwd ? t : t * -1.0;
      return p + rightOf(dir) * (offset * side);
    };
    constexpr double kMiddle = 0.6;
    // Tries six positions on the right of travel first, then the same six on the left.
    for (double side : {1.0, -1.0})
      for (double part : {kMiddle, 0.75, 0.9, 0.45, 0.3, 0.1}) {
        SynthPoint p = place(part, side);
        if (inWater(p)) continue;
        if (part == kMiddle) return {p, -1};
        // Reports the end that is nearer in the road's own direction: under halfway is from,
        // otherwise to.
        return {p, (fwd ? part : 1 - part) < 0.5 ? r.from : r.to};
      }
    return {place(kMiddle, 1), -1};  // a road wholly over water: none in the towns made here
  }

  // Returns one stop per road, direction and type, caching it so later routes reuse it. A zero
  // result means this road gets no stop.
  int64_t stopFor(int road, bool fwd, int type, bool force) {
    const SynthRoad& r = c_.roads[road];
    auto key = std::make_tuple(road, fwd, type);
    auto it = stopSlots_.find(key);
    if (it != stopSlots_.end()) return it->second;
    // Stops stand on every other long road, so routes sharing a street share its stops.
    bool wanted = r.length >= 60 && (static_cast<uint64_t>(r.id) * 2654435761ULL) % 5 < 2;
    if (!wanted && !force) return 0;
    // The name key leaves out the direction, so the stops on both sides of a road share one name.
    auto nameKey = std::make_pair(road, type);
    auto nit = stopNames_.find(nameKey);
    if (nit == stopNames_.end()) {
      static const std::vector<std::string> kLandmarks = {
          "Школа № 12", "Поликлиника", "Центральный рынок", "Дом культуры", "Стадион «Труд»", "Городская больница",
          "Почтамт", "Универмаг", "Кинотеатр «Октябрь»", "Драмтеатр", "Автовокзал", "Детская библиотека",
          "Политехнический колледж", "Хлебозавод", "Музей"};
      // The name comes from the crossing at the end the vehicle heads for, or else from the other
      // end.
      std::string name = crossName(fwd ? r.to : r.from, r.street);
      if (name.empty()) name = crossName(fwd ? r.from : r.to, r.street);
      // Each landmark names one stop place only, or a route would pass "Музей" twice.
      if ((name.empty() || rng_.chance(0.15)) && nextLandmark_ < kLandmarks.size()) name = kLandmarks[nextLandmark_++];
      if (name.empty()) name = "Конечная";
      nit = stopNames_.emplace(nameKey, name).first;
    }
    SynthStop s;
    s.id = static_cast<int64_t>(c_.stops.size()) + 1;
    s.name = nit->second;
    s.type = type;
    s.road = road;
    int movedTo = -1;
    std::tie(s.p, movedTo) = stopPlace(r, fwd, type);
    // Both ways share the name of the crossing one of them heads for; a stop moved out of the river
    // may stand at the road's other end, across the water from that crossing, and takes the name of
    // the street it stands beside there. A landmark's name names no bank and stays.
    if (movedTo >= 0 && (s.name == crossName(r.from, r.street) || s.name == crossName(r.to, r.street))) {
      if (std::string beside = crossName(movedTo, r.street); !beside.empty()) s.name = beside;
    }
    stopSlots_.emplace(key, s.id);
    c_.stops.push_back(std::move(s));
    return c_.stops.back().id;
  }

  // Joins the roads' points into one line, reversing backward roads and dropping each later road's
  // first point, which repeats the previous end.
  void addRoute(const std::string& name, int type, const std::vector<std::pair<int, bool>>& steps, int direction) {
    SynthRoute rt;
    rt.id = static_cast<int64_t>(c_.routes.size()) + 1;
    rt.name = name;
    rt.type = type;
    rt.direction = direction;
    for (size_t i = 0; i < steps.size(); ++i) {
      auto [ri, fwd] = steps[i];
      const SynthRoad& r = c_.roads[ri];
      rt.roads.push_back(ri);
      SynthLine pts = r.points;
      if (!fwd) std::reverse(pts.begin(), pts.end());
      for (size_t k = rt.line.empty() ? 0 : 1; k < pts.size(); ++k) rt.line.push_back(pts[k]);
      // The first and last steps force a stop, so every non-empty route starts and ends at one.
      // Repeated consecutive stops are added once.
      int64_t stop = stopFor(ri, fwd, type, i == 0 || i + 1 == steps.size());
      if (stop && (rt.stops.empty() || rt.stops.back() != stop)) rt.stops.push_back(stop);
    }
    c_.routes.push_back(std::move(rt));
  }

  // A route between two far nodes through a third, both ways (each way on its own legal path).
  bool makeSurfaceRoute(const std::string& name, int type, int a, int via, int b) {
    // Each way is searched on its own path, because one-way roads can make the return differ.
    auto p1 = path(a, via), p2 = path(via, b);
    auto q1 = path(b, via), q2 = path(via, a);
    // Fails when any leg is empty, including when via equals either end.
    if (p1.empty() || p2.empty() || q1.empty() || q2.empty()) return false;
    p1.insert(p1.end(), p2.begin(), p2.end());
    q1.insert(q1.end(), q2.begin(), q2.end());
    // A path that runs back over its own last road makes a loop, which real routes avoid.
    addRoute(name, type, p1, 0);
    addRoute(name, type, q1, 1);
    return true;
  }

  void makeTransport() {
    std::vector<int> gridNodes;
    for (size_t n = 0; n < c_.nodes.size(); ++n) {
      const auto& p = c_.nodes[n].p;
      // Candidate ends lie within the grid's x range and have at least two roads.
      if (p.x >= colX_.front() - 1 && p.x <= colX_.back() + 1 && c_.nodes[n].roads.size() >= 2)
        gridNodes.push_back(static_cast<int>(n));
    }
    double diag = std::hypot(colX_.back() - colX_.front(), rowY_.back() - rowY_.front());
    // Scale 1 gives 6 buses and scale 4 gives 12, but never fewer than 5.
    int buses = std::max(5, static_cast<int>(std::lround(6 * std::sqrt(static_cast<double>(c_.scale)))));
    std::set<int> numbers;
    for (int k = 0; k < buses; ++k) {
      int number;
      // Numbers are drawn without repeats from 1 to the larger of 60 and three times the bus
      // count.
      do number = rng_.between(1, std::max(60, buses * 3));
      while (numbers.count(number));
      numbers.insert(number);
      std::string name = std::to_string(number) + (rng_.chance(0.12) ? "к" : "");
      // Up to 30 tries for ends at least 45% of the grid diagonal apart. If every try fails, that
      // number gets no route.
      for (int attempt = 0; attempt < 30; ++attempt) {
        int a = rng_.pick(gridNodes), b = rng_.pick(gridNodes), v = rng_.pick(gridNodes);
        if (dist(c_.nodes[a].p, c_.nodes[b].p) < diag * 0.45) continue;
        if (makeSurfaceRoute(name, kStopBus, a, v, b)) break;
      }
    }
    // Trams run along whole rows.
    int trams = 1 + c_.scale / 8;
    for (int k = 0; k < trams; ++k) {
      // Trams use odd rows, moving two rows on from a river row. Example: with 7 rows and the
      // river at row 3, the second tram moves from row 3 to row 5.
      int row = (k * 2 + 1) % nr_;
      if (row == riverRow_ || row == riverRow_ + 1) row = (row + 2) % nr_;
      int a = nearestNode({colX_.front(), rowY_[row]}), b = nearestNode({colX_.back(), rowY_[row]});
      int v = nearestNode({colX_[nc_ / 2], rowY_[row]});
      makeSurfaceRoute("Т" + std::to_string(k + 1), kStopTram, a, v, b);
    }
    // Metro: a line under улица Ленина, and at larger scales one under проспект Мира.
    static const std::vector<std::string> kStations = {
        "Площадь Ленина", "Центральная", "Речной вокзал", "Заречная", "Спортивная", "Студенческая", "Парк Победы",
        "Вокзальная", "Октябрьская", "Молодёжная", "Северная", "Южная", "Театральная", "Пролетарская",
        "Библиотечная", "Заводская", "Площадь Мира", "Рабочая", "Космическая", "Садовая"};
    size_t nextStation = 0;
    // Stations are new stops at the given points, not tied to any road. Each line gets two routes,
    // the second reversed, and station names cycle through the list.
    auto metroLine = [&](const std::string& name, std::vector<SynthPoint> points) {
      std::vector<int64_t> ids;
      for (const auto& p : points) {
        SynthStop s;
        s.id = static_cast<int64_t>(c_.stops.size()) + 1;
        s.name = kStations[nextStation++ % kStations.size()];
        s.type = kStopMetro;
        s.p = p;
        c_.stops.push_back(s);
        ids.push_back(s.id);
      }
      for (int dir = 0; dir < 2; ++dir) {
        SynthRoute rt;
        rt.id = static_cast<int64_t>(c_.routes.size()) + 1;
        rt.name = name;
        rt.type = kStopMetro;
        rt.direction = dir;
        rt.stops = ids;
        for (const auto& p : points) rt.line.push_back(p);
        if (dir == 1) {
          std::reverse(rt.stops.begin(), rt.stops.end());
          std::reverse(rt.line.begin(), rt.line.end());
        }
        c_.routes.push_back(std::move(rt));
      }
    };
    {
      double x = colX_[nc_ / 2] + 25;
      std::vector<SynthPoint> pts;
      // Example: 7 rows give step 2, so stations at rows 0, 2, 4 and 6. With 8 rows the last one
      // is at row 6, so a station past row 7 is added.
      int step = std::clamp(nr_ / 4, 2, 6);  // stations about a kilometre apart in a big city
      for (int j = 0; j < nr_; j += step) pts.push_back({x, rowY_[j] + 25});
      if (pts.back().y < rowY_.back()) pts.push_back({x, rowY_.back() + 25});
      metroLine("М1", pts);
    }
    if (c_.scale >= 4) {
      int cr = std::max(0, riverRow_ - 1);
      double y = rowY_[cr] + 25;
      std::vector<SynthPoint> pts;
      int step = std::clamp(nc_ / 5, 2, 6);
      for (int i = 0; i < nc_; i += step) pts.push_back({colX_[i] + 25, y});
      metroLine("М2", pts);
    }
    // Marker ids follow the houses' ids; routes and walking links are listed per stop.
    for (auto& s : c_.stops) s.markerId = nextObjectId_++;
    for (const auto& rt : c_.routes)
      for (int64_t id : rt.stops) {
        auto& v = c_.stops[id - 1].routes;
        if (v.empty() || v.back() != rt.id) v.push_back(rt.id);
      }
    Buckets near(300);
    for (size_t i = 0; i < c_.stops.size(); ++i) near.add(c_.stops[i].p, c_.stops[i].p, static_cast<int>(i));
    for (size_t i = 0; i < c_.stops.size(); ++i) {
      auto& s = c_.stops[i];
      std::sort(s.routes.begin(), s.routes.end());
      s.routes.erase(std::unique(s.routes.begin(), s.routes.end()), s.routes.end());
      // Links every other stop within 300 units; the sort and unique that follow remove any
      // repeats the bucket scan returns.
      near.any({s.p.x - 300, s.p.y - 300}, {s.p.x + 300, s.p.y + 300}, [&](int j) {
        if (static_cast<size_t>(j) != i && dist(c_.stops[j].p, s.p) <= 300) s.nearStops.push_back(c_.stops[j].id);
        return false;
      });
      std::sort(s.nearStops.begin(), s.nearStops.end());
      s.nearStops.erase(std::unique(s.nearStops.begin(), s.nearStops.end()), s.nearStops.end());
    }
  }

  void makeCameras() {
    std::vector<int> candidates;
    // A candidate is a node where at least two streets meet and at least one of them is an avenue,
    // a boulevard or an embankment.
    for (size_t n = 0; n < c_.nodes.size(); ++n) {
      std::set<int> streets;
      bool major = false;
      for (int r : c_.nodes[n].roads) {
        streets.insert(c_.roads[r].street);
        StreetKind k = c_.streets[c_.roads[r].street].kind;
        major = major || k == StreetKind::Avenue || k == StreetKind::Boulevard || k == StreetKind::Embankment;
      }
      if (streets.size() >= 2 && major) candidates.push_back(static_cast<int>(n));
    }
    // Aims for one camera per 12 nodes, and at least 3.
    size_t want = std::max<size_t>(3, c_.nodes.size() / 12);
    for (size_t k = 0; k < candidates.size() && c_.cameras.size() < want; ++k) {
      // Each candidate is skipped 60% of the time, unless the remaining candidates are only just
      // enough to reach the target.
      if (!rng_.chance(0.4) && candidates.size() - k > want - c_.cameras.size()) continue;
      int n = candidates[k];
      std::vector<std::string> names;
      for (int r : c_.nodes[n].roads) {
        const std::string& nm = c_.streets[c_.roads[r].street].shortName;
        if (std::find(names.begin(), names.end(), nm) == names.end()) names.push_back(nm);
      }
      // A node whose streets all share one short name gets no camera.
      if (names.size() < 2) continue;
      SynthCamera cam;
      cam.id = static_cast<int64_t>(c_.cameras.size()) + 1;
      cam.name = names[0] + " / " + names[1];
      // The camera sits 9 units east of the crossing and 9 units north, since y grows downward.
      cam.p = c_.nodes[n].p + SynthPoint{9, -9};
      c_.cameras.push_back(cam);
    }
  }

  // Half the river's width, used for the water band, the bank streets, bridge detection and the
  // house keep-out band.
  static constexpr double kRiverHalf = 35;

  SynthCity& c_;
  Rng& rng_;
  StreetNamer namer_;
  int nc_ = 0, nr_ = 0, riverRow_ = 0;
  std::vector<double> colX_, rowY_;
  SynthLine river_, northBank_, southBank_, railway_, industrial_;
  std::set<std::pair<int, int>> parkCells_;
  std::vector<SynthLine> parks_;
  std::vector<StreetPlan> plans_;
  Buckets nodeBuckets_{50};
  std::unique_ptr<Buckets> roadBuckets_;
  Buckets houseBuckets_{60};
  std::vector<Box> boxes_;
  std::vector<Lot> lots_;
  double splitY_ = 0;
  int64_t nextObjectId_ = 1;
  int64_t nextAddressId_ = 1;
  int64_t nextGoid_ = 1;
  // Keyed by road, direction and stop type; the value is the stop id that stopFor returns.
  std::map<std::tuple<int, bool, int>, int64_t> stopSlots_;
  std::map<std::pair<int, int>, std::string> stopNames_;
  size_t nextLandmark_ = 0;
};

}  // namespace

// A scale below 1 becomes 1. The map and the directory each draw from their own fork of the seeded
// generator, and the map is built first.
SynthCity makeSynthCity(int scale, uint64_t seed) {
  SynthCity c;
  c.scale = std::max(1, scale);
  c.seed = seed;
  c.cityId = 1;
  c.name = "Велигорск";
  c.phoneCode = 38599;
  c.dbName = "veligorsk";
  c.version = "2026.12.01";
  Rng rng(seed);
  Rng mapRng = rng.fork(1);
  Rng dirRng = rng.fork(2);
  Builder(c, mapRng).build();
  synth::makeSynthDirectory(c, dirRng);
  return c;
}

}  // namespace citykit
