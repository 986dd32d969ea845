// The firm directory of the synthetic city: a rubric tree, firms with one or more offices at the
// city's house addresses, working hours, phones, faxes, e-mails and sites.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>

#include "citykit/SynthRandom.h"

namespace citykit::synth {
namespace {

// How a rubric's firms usually keep their hours.
enum class Habit { Office, Shop, Food, Night, AllDay, School, Medical };

struct RubricSeed {
  const char* name;
  const char* parent;  // null: top level
  const char* prefix;  // word in front of a firm's name; "#" prefixes numbered names ("Школа № 12")
  int weight;          // how common its firms are; 0: a pure grouping rubric
  Habit habit;
  bool chains;         // firms often have several offices
  std::vector<std::string> tags;
};

// Parents must come before their children, since the builder looks a parent's id up by name; a
// rubric's id is 101 plus its index, so reordering the table changes the ids of every rubric after
// the change. A rubric can both take firms and have children, as Автосервисы does.
const std::vector<RubricSeed>& seeds() {
  static const std::vector<RubricSeed> kSeeds = {
      {"Питание", nullptr, nullptr, 0, Habit::Food, false, {"еда"}},
      {"Кафе", "Питание", "Кафе", 8, Habit::Food, false, {"кофейня", "кафетерий"}},
      {"Рестораны", "Питание", "Ресторан", 4, Habit::Food, false, {"ресторан"}},
      {"Бары", "Питание", "Бар", 3, Habit::Night, false, {"бар", "паб"}},
      {"Столовые", "Питание", "Столовая", 2, Habit::Office, false, {"столовая"}},
      {"Пиццерии", "Питание", "Пиццерия", 3, Habit::Food, true, {"пицца"}},
      {"Доставка еды", "Питание", "Доставка", 2, Habit::AllDay, false, {"доставка"}},
      {"Медицина", nullptr, nullptr, 0, Habit::Medical, false, {"медицинские услуги"}},
      {"Аптеки", "Медицина", "Аптека", 6, Habit::Shop, true, {"аптека", "лекарства"}},
      {"Поликлиники", "Медицина", "#Городская поликлиника", 2, Habit::Medical, false, {"поликлиника"}},
      {"Стоматологии", "Медицина", "Стоматология", 3, Habit::Medical, false, {"стоматолог", "зубной врач"}},
      {"Больницы", "Медицина", "#Городская больница", 1, Habit::AllDay, false, {"больница"}},
      {"Автомобили", nullptr, nullptr, 0, Habit::Shop, false, {"авто"}},
      {"Автосервисы", "Автомобили", "Автосервис", 5, Habit::Office, false, {"автосервис", "СТО"}},
      {"Ремонт двигателей", "Автосервисы", "Моторный центр", 1, Habit::Office, false, {"двигатель"}},
      {"Кузовной ремонт", "Автосервисы", "Кузовной центр", 1, Habit::Office, false, {"покраска"}},
      {"Автомойки", "Автомобили", "Автомойка", 3, Habit::AllDay, false, {"автомойка", "мойка"}},
      {"Шиномонтаж", "Автомобили", "Шиномонтаж", 2, Habit::Shop, false, {"шины"}},
      {"АЗС", "Автомобили", "АЗС", 2, Habit::AllDay, true, {"заправка", "бензин"}},
      {"Магазины", nullptr, nullptr, 0, Habit::Shop, false, {"магазин"}},
      {"Продукты", "Магазины", "Магазин", 10, Habit::Shop, true, {"продукты", "гастроном"}},
      {"Одежда", "Магазины", "Магазин одежды", 4, Habit::Shop, false, {"одежда"}},
      {"Обувь", "Магазины", "Обувь", 2, Habit::Shop, false, {"обувь"}},
      {"Книги", "Магазины", "Книжный магазин", 2, Habit::Shop, false, {"книжный"}},
      {"Электроника", "Магазины", "Электроника", 3, Habit::Shop, true, {"бытовая техника"}},
      {"Красота", nullptr, nullptr, 0, Habit::Shop, false, {}},
      {"Парикмахерские", "Красота", "Парикмахерская", 6, Habit::Shop, false, {"парикмахерская", "стрижка"}},
      {"Салоны красоты", "Красота", "Салон красоты", 4, Habit::Shop, false, {"маникюр"}},
      {"Услуги", nullptr, nullptr, 0, Habit::Office, false, {}},
      {"Химчистки", "Услуги", "Химчистка", 2, Habit::Office, true, {"химчистка"}},
      {"Ремонт обуви", "Услуги", "Мастерская", 1, Habit::Office, false, {}},
      {"Фотоателье", "Услуги", "Фотоателье", 1, Habit::Office, false, {"фото"}},
      {"Нотариусы", "Услуги", "Нотариальная контора", 1, Habit::Office, false, {"нотариус"}},
      {"Образование", nullptr, nullptr, 0, Habit::School, false, {}},
      {"Школы", "Образование", "#Школа", 3, Habit::School, false, {"школа"}},
      {"Детские сады", "Образование", "#Детский сад", 3, Habit::School, false, {"детсад"}},
      {"Автошколы", "Образование", "Автошкола", 1, Habit::Office, false, {"автошкола"}},
      {"Курсы иностранных языков", "Образование", "Языковой центр", 1, Habit::Office, false, {"английский"}},
      {"Финансы", nullptr, nullptr, 0, Habit::Office, false, {}},
      {"Банки", "Финансы", "Банк", 3, Habit::Office, true, {"банк"}},
      {"Банкоматы", "Финансы", "Банкомат", 2, Habit::AllDay, true, {"банкомат"}},
      {"Страхование", "Финансы", "Страховая компания", 2, Habit::Office, false, {"страховка", "ОСАГО"}},
      {"Спорт", nullptr, nullptr, 0, Habit::Shop, false, {}},
      {"Фитнес-клубы", "Спорт", "Фитнес-клуб", 2, Habit::Shop, false, {"фитнес", "тренажёрный зал"}},
      {"Бассейны", "Спорт", "Бассейн", 1, Habit::Shop, false, {"бассейн"}},
      {"Гостиницы", nullptr, "Гостиница", 2, Habit::AllDay, false, {"гостиница", "отель", "хостел"}},
      {"Культура", nullptr, nullptr, 0, Habit::Shop, false, {}},
      {"Театры", "Культура", "Театр", 1, Habit::Shop, false, {"театр"}},
      {"Кинотеатры", "Культура", "Кинотеатр", 1, Habit::Night, false, {"кино"}},
      {"Музеи", "Культура", "Музей", 1, Habit::Shop, false, {"музей"}},
  };
  return kSeeds;
}

// Words firms are named by: [Russian, Latin for the site and e-mail].
const std::vector<std::pair<const char*, const char*>> kWords = {
    {"Ромашка", "romashka"},   {"Берёзка", "berezka"},     {"Улыбка", "ulybka"},       {"Престиж", "prestizh"},
    {"Меридиан", "meridian"},  {"Астра", "astra"},         {"Лидер", "lider"},         {"Вектор", "vektor"},
    {"Гранд", "grand"},        {"Эдельвейс", "edelveys"},  {"Сатурн", "saturn"},       {"Восток", "vostok"},
    {"Сфера", "sfera"},        {"Виктория", "viktoriya"},  {"Фортуна", "fortuna"},     {"Альянс", "alyans"},
    {"Магистраль", "magistral"}, {"Солнышко", "solnyshko"}, {"Ласточка", "lastochka"}, {"Радуга", "raduga"},
    {"Уют", "uyut"},           {"Надежда", "nadezhda"},    {"Академия", "akademiya"},  {"Арбат", "arbat"},
    {"Каскад", "kaskad"},      {"Орион", "orion"},         {"Пальмира", "palmira"},    {"Старый город", "staryy-gorod"},
    {"Любава", "lyubava"},     {"Визит", "vizit"},         {"Маяк", "mayak"},          {"Кристалл", "kristall"},
    {"Семейный", "semeynyy"},  {"Добрый день", "dobryy-den"}, {"Пятый элемент", "pyatyy-element"}, {"Сказка", "skazka"},
    {"Изумруд", "izumrud"},    {"Глобус", "globus"},       {"Форсаж", "forsazh"},      {"Колизей", "kolizey"},
    {"Янтарь", "yantar"},      {"Рябинка", "ryabinka"},    {"Северное сияние", "severnoe-siyanie"}, {"Домашний", "domashniy"},
    {"Парус", "parus"},        {"Кедр", "kedr"},           {"Гармония", "garmoniya"},  {"Ника", "nika"},
    {"Здоровье", "zdorove"},   {"Айболит", "aybolit"},     {"Мотор", "motor"},         {"Браво", "bravo"},
    {"Тройка", "troyka"},      {"Сибирь", "sibir"},        {"Полёт", "polet"},         {"Фиалка", "fialka"},
    {"Меркурий", "merkuriy"},  {"Импульс", "impuls"},      {"Клякса", "klyaksa"},      {"Апельсин", "apelsin"}};

// Returns n random decimal digits; n of 0 gives an empty string.
std::string digits(Rng& rng, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>('0' + rng.between(0, 9));
  return s;
}

// A local number of 8 characters in "DD-DD-DD" form whose first digit is 2 to 7, e.g. "34-12-67".
std::string localNumber(Rng& rng) {
  return std::to_string(rng.between(2, 7)) + digits(rng, 1) + "-" + digits(rng, 2) + "-" + digits(rng, 2);
}

// One draw r picks the format: below 0.45 a local number (45%), below 0.60 six bare digits (15%),
// below 0.78 the local number after the city code in parentheses (18%), below 0.95 a mobile number
// in "+7 9XX XXX-XX-XX" form (17%), otherwise an 8-800 number (5%).
std::string phoneNumber(Rng& rng, int phoneCode) {
  double r = rng.unit();
  if (r < 0.45) return localNumber(rng);                                          // 8 characters: gets the area code
  if (r < 0.60) return std::to_string(rng.between(2, 7)) + digits(rng, 5);        // 6 digits: gets the area code
  if (r < 0.78) return "(" + std::to_string(phoneCode) + ") " + localNumber(rng);  // already has it
  if (r < 0.95) return "+7 9" + digits(rng, 2) + " " + digits(rng, 3) + "-" + digits(rng, 2) + "-" + digits(rng, 2);
  return "8-800-" + digits(rng, 3) + "-" + digits(rng, 2) + "-" + digits(rng, 2);
}

// Working-hours patterns. Each gives rows in writing order (by day, work before lunch).
enum Pattern {
  kWeekdaysLunch,   // пн-пт 9-18 lunch 13-14, сб-вс day off rows
  kEveryDay,        // 9-21 every day
  kRoundTheClock,   // 0-1440 every day
  kNightEnd,        // evening row, then the after-midnight row of the same day
  kNightStart,      // after-midnight row, then the evening row
  kMedical,         // пн-пт 8-20, сб 9-15, вс no row
  kSanitaryDay,     // вт-сб 10-19 lunch 14-15, пн day off row, вс no row
  kNoHours,         // no rows at all
  // Also compared with firm indices: firms 0 to 7 take the pattern of their own index, and firm 8
  // gets no service at all.
  kPatternCount
};

// Each row lists the day first (1 to 7, Monday being 1), then start and end in minutes since
// midnight (540 is 9:00, 1080 is 18:00, 1440 the end of the day), then the type: 1 work, 2 break,
// 3 day off.
std::vector<SynthHours> hoursOf(Pattern p, Rng& rng) {
  std::vector<SynthHours> h;
  switch (p) {
    case kWeekdaysLunch:
      for (int d = 1; d <= 5; ++d) {
        h.push_back({d, 540, 1080, 1});
        h.push_back({d, 780, 840, 2});
      }
      // Days off carry an empty 0 to 0 range and type 3.
      h.push_back({6, 0, 0, 3});
      h.push_back({7, 0, 0, 3});
      break;
    case kEveryDay: {
      // Opens at 9:00 or 10:00 and closes at 21:00 or 22:00, each by an even coin; the same hours
      // hold for all seven days.
      int b = rng.chance(0.5) ? 540 : 600, e = rng.chance(0.5) ? 1260 : 1320;
      for (int d = 1; d <= 7; ++d) h.push_back({d, b, e, 1});
      break;
    }
    case kRoundTheClock:
      for (int d = 1; d <= 7; ++d) h.push_back({d, 0, 1440, 1});
      break;
    case kNightEnd:
      for (int d = 1; d <= 7; ++d) {
        // The evening row runs 18:00 to midnight; the next row puts the early hours on the same
        // day, ending at 2:00 for days 1 to 4 and at 4:00 from day 5 on.
        h.push_back({d, 1080, 1440, 1});
        h.push_back({d, 0, d >= 5 ? 240 : 120, 1});
      }
      break;
    case kNightStart:
      for (int d = 1; d <= 7; ++d) {
        // The same split as kNightEnd in the opposite row order, always ending at 2:00, so both
        // row orders within a day occur in the data.
        h.push_back({d, 0, 120, 1});
        h.push_back({d, 1080, 1440, 1});
      }
      break;
    case kMedical:
      // Weekdays 8:00 to 20:00 and Saturday 9:00 to 15:00; Sunday has no row at all, unlike the
      // explicit day-off rows of other patterns.
      for (int d = 1; d <= 5; ++d) h.push_back({d, 480, 1200, 1});
      h.push_back({6, 540, 900, 1});
      break;
    case kSanitaryDay:
      // Monday is an explicit day off; Tuesday to Saturday run 10:00 to 19:00 with a 14:00 to
      // 15:00 break.
      h.push_back({1, 0, 0, 3});
      for (int d = 2; d <= 6; ++d) {
        h.push_back({d, 600, 1140, 1});
        h.push_back({d, 840, 900, 2});
      }
      break;
    // kNoHours, and kPatternCount if it is ever passed, give no rows.
    default:
      break;
  }
  return h;
}

// One draw serves both choices: the first 8% gives no hours, so for an office the weekday pattern
// covers r from 0.08 to 0.75, 67% of draws; r = 0.8 for an office gives kSanitaryDay.
Pattern patternFor(Habit habit, Rng& rng) {
  double r = rng.unit();
  if (r < 0.08) return kNoHours;
  switch (habit) {
    case Habit::Office: return r < 0.75 ? kWeekdaysLunch : (r < 0.9 ? kSanitaryDay : kEveryDay);
    case Habit::Shop: return r < 0.7 ? kEveryDay : (r < 0.85 ? kRoundTheClock : kSanitaryDay);
    case Habit::Food: return r < 0.7 ? kEveryDay : (r < 0.85 ? kNightEnd : kNightStart);
    case Habit::Night: return r < 0.55 ? kNightEnd : (r < 0.85 ? kNightStart : kEveryDay);
    case Habit::AllDay: return r < 0.8 ? kRoundTheClock : kEveryDay;
    case Habit::School: return r < 0.8 ? kWeekdaysLunch : kMedical;
    case Habit::Medical: return r < 0.7 ? kMedical : kWeekdaysLunch;
  }
  // Reached only for a value outside the listed habits.
  return kEveryDay;
}

}  // namespace

// Makes a lowercase Latin slug: ASCII letters and digits are kept lowercased, each run of other
// ASCII characters becomes one '-', never leading, Cyrillic letters are transliterated, other
// non-ASCII characters such as « or № are dropped, and trailing dashes are cut; "Городская
// поликлиника" gives "gorodskaya-poliklinika".
std::string translit(const std::string& s) {
  static const std::map<std::string, const char*> kMap = {
      {"а", "a"}, {"б", "b"}, {"в", "v"}, {"г", "g"}, {"д", "d"}, {"е", "e"}, {"ё", "e"}, {"ж", "zh"}, {"з", "z"},
      {"и", "i"}, {"й", "y"}, {"к", "k"}, {"л", "l"}, {"м", "m"}, {"н", "n"}, {"о", "o"}, {"п", "p"}, {"р", "r"},
      {"с", "s"}, {"т", "t"}, {"у", "u"}, {"ф", "f"}, {"х", "kh"}, {"ц", "ts"}, {"ч", "ch"}, {"ш", "sh"},
      {"щ", "shch"}, {"ъ", ""}, {"ы", "y"}, {"ь", ""}, {"э", "e"}, {"ю", "yu"}, {"я", "ya"}};
  // Capitals are first mapped to their lowercase letter, so one transliteration table serves both
  // cases.
  static const std::map<std::string, std::string> kUpper = {
      {"А", "а"}, {"Б", "б"}, {"В", "в"}, {"Г", "г"}, {"Д", "д"}, {"Е", "е"}, {"Ё", "ё"}, {"Ж", "ж"}, {"З", "з"},
      {"И", "и"}, {"Й", "й"}, {"К", "к"}, {"Л", "л"}, {"М", "м"}, {"Н", "н"}, {"О", "о"}, {"П", "п"}, {"Р", "р"},
      {"С", "с"}, {"Т", "т"}, {"У", "у"}, {"Ф", "ф"}, {"Х", "х"}, {"Ц", "ц"}, {"Ч", "ч"}, {"Ш", "ш"}, {"Щ", "щ"},
      {"Ъ", "ъ"}, {"Ы", "ы"}, {"Ь", "ь"}, {"Э", "э"}, {"Ю", "ю"}, {"Я", "я"}};
  std::string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      if (std::isalnum(c)) out += static_cast<char>(std::tolower(c));
      else if (!out.empty() && out.back() != '-') out += '-';
      ++i;
      continue;
    }
    // The UTF-8 sequence length is read from the lead byte: 0xF0 and up is 4 bytes, 0xE0 and up is
    // 3, anything else 2; Cyrillic letters take 2.
    size_t n = (c >= 0xF0) ? 4 : (c >= 0xE0) ? 3 : 2;
    std::string ch = s.substr(i, n);
    i += n;
    auto up = kUpper.find(ch);
    if (up != kUpper.end()) ch = up->second;
    auto it = kMap.find(ch);
    // A character absent from the table adds nothing to the slug.
    if (it != kMap.end()) out += it->second;
  }
  while (!out.empty() && out.back() == '-') out.pop_back();
  return out;
}

// Appends rubrics and firms to c; the addresses must already be built, since offices are placed
// only at addresses that have buildings.
void makeSynthDirectory(SynthCity& c, Rng& rng) {
  // The rubric tree; ids start at 101 so that a rubric id is never mistaken for a firm id in tests.
  std::map<std::string, int64_t> ids;
  std::vector<int> leaves;  // indices into seeds() of rubrics that take firms
  for (size_t i = 0; i < seeds().size(); ++i) {
    const auto& s = seeds()[i];
    SynthRubric r;
    r.id = 101 + static_cast<int64_t>(i);
    r.name = s.name;
    // A parent name not yet in ids makes at() throw, which is why seeds() lists parents first.
    r.parentId = s.parent ? ids.at(s.parent) : 0;
    r.tags = s.tags;
    ids[s.name] = r.id;
    c.rubrics.push_back(r);
    // Weight-0 rubrics only group others and never receive firms.
    if (s.weight > 0) leaves.push_back(static_cast<int>(i));
  }
  int total = 0;
  for (int i : leaves) total += seeds()[i].weight;

  std::vector<int64_t> houseAddresses;
  for (const auto& a : c.addresses)
    if (!a.buildings.empty()) houseAddresses.push_back(a.id);

  // At least 200 firms, otherwise 110% of the house addresses: 500 houses give 550 firms, 100 give
  // 200.
  size_t firmCount = std::max<size_t>(200, houseAddresses.size() * 11 / 10);
  std::map<int, int> numbered;  // per rubric: the next "№" number
  int64_t nextOffice = 1, nextService = 1;
  for (size_t f = 0; f < firmCount; ++f) {
    // The first firms of every city walk through the rubrics and the hours patterns in turn, so
    // that even the smallest city has every kind of firm card; the rest are drawn by weight.
    int seedIndex;
    if (f < leaves.size()) {
      seedIndex = leaves[f];
    } else {
      // Weighted pick: r falls in [0, total - 1] and leaf weights are subtracted until r is below
      // the current one; with weights 8, 4, 3 and r = 10, the first step leaves 2, which is below
      // 4, so the second leaf wins.
      int r = rng.between(0, total - 1);
      size_t k = 0;
      while (r >= seeds()[leaves[k]].weight) r -= seeds()[leaves[k++]].weight;
      seedIndex = leaves[k];
    }
    const RubricSeed& seed = seeds()[seedIndex];
    SynthFirm firm;
    // Firm ids run from 1 to firmCount in creation order.
    firm.id = static_cast<int64_t>(f) + 1;
    const auto& picked = kWords[rng.next() % kWords.size()];
    // A second word now and then, so that a big city does not hold a hundred firms of one name.
    static const std::vector<std::pair<const char*, const char*>> kSecond = {
        {"Плюс", "plus"}, {"Люкс", "lyuks"},       {"Центр", "tsentr"}, {"Сервис", "servis"},
        {"Экспресс", "ekspress"}, {"Стиль", "stil"}, {"Мастер", "master"}, {"Профи", "profi"}};
    std::pair<std::string, std::string> word{picked.first, picked.second};
    // 30% of names get a second word, e.g. "Ромашка Плюс" with the Latin "romashka-plus".
    if (rng.chance(0.3)) {
      const auto& second = kSecond[rng.next() % kSecond.size()];
      word.first += std::string(" ") + second.first;
      word.second += std::string("-") + second.second;
    }
    std::string latin = word.second;
    std::string prefix = seed.prefix ? seed.prefix : "";
    // Numbered rubrics name firms by a per-rubric counter from 1, so the second school is "Школа №
    // 2" with the Latin "shkola-2"; the drawn word is then unused.
    if (!prefix.empty() && prefix[0] == '#') {
      int n = ++numbered[seedIndex];
      firm.name = prefix.substr(1) + " № " + std::to_string(n);
      latin = translit(prefix.substr(1)) + "-" + std::to_string(n);
    } else {
      // 65% get the prefix and the quoted word, 20% the bare word, 15% the quoted word in the ООО
      // form.
      double r = rng.unit();
      if (r < 0.65) firm.name = prefix + " «" + word.first + "»";
      else if (r < 0.85) firm.name = word.first;
      else firm.name = std::string("ООО «") + word.first + "»";
    }
    // One firm in five gets a priority from 1 to 10; the rest get 0.
    firm.priority = rng.chance(0.2) ? rng.between(1, 10) : 0;

    int officeCount = 1;
    // Firm 0 always has 2 to 5 offices, so every city has a multi-office firm; other firms get
    // several with 40% chance in chain rubrics and 5% otherwise.
    if (f == 0 || rng.chance(seed.chains ? 0.4 : 0.05)) officeCount = rng.between(2, 5);
    std::vector<int64_t> rubrics = {ids.at(seed.name)};
    // A top-level seed has no parent, so it never gets a sibling rubric.
    if (rng.chance(0.25)) {
      // A second rubric from the same parent (a café that is also a restaurant).
      std::vector<int64_t> siblings;
      for (const auto& r : c.rubrics)
        if (r.parentId != 0 && seed.parent && r.parentId == ids.at(seed.parent) && r.id != rubrics[0])
          siblings.push_back(r.id);
      if (!siblings.empty()) rubrics.push_back(rng.pick(siblings));
    }
    // 3% of firms whose rubric has a parent also list the parent itself.
    if (rng.chance(0.03) && seed.parent) rubrics.push_back(ids.at(seed.parent));

    for (int o = 0; o < officeCount; ++o) {
      SynthOffice office;
      office.id = nextOffice++;
      // ord counts from 1 within the firm, while office ids run across all firms.
      office.ord = o + 1;
      office.rubrics = rubrics;
      // A few offices have no address: some written as 0, some as NULL.
      bool noAddress = (f == 1 && o == 0) || (f == 2 && o == 0) || rng.chance(0.03);
      // Firm 2 always gets NULL; firm 1 and the random cases get NULL or 0 by an even coin.
      if (noAddress) office.addressNull = (f == 2) || rng.chance(0.5);
      else office.addressId = rng.pick(houseAddresses);
      // Firm index 8 equals kPatternCount and never gets a service, so every city has offices
      // without service data; other offices lack one with 3% chance.
      bool hasService = f != kPatternCount && !rng.chance(0.03);
      if (hasService) {
        office.serviceId = nextService++;
        // Firms 0 to 7 use the pattern of their own index in all their offices, covering each
        // pattern once.
        Pattern p = f < kPatternCount ? static_cast<Pattern>(f) : patternFor(seed.habit, rng);
        office.hours = hoursOf(p, rng);
        int phones = rng.between(1, 3);
        for (int k = 0; k < phones; ++k) {
          // The first phone of firms 0 to 3 is always a local number; a duplicate draw is dropped,
          // so an office may end with fewer phones than were drawn.
          std::string n = f < 4 && k == 0 ? localNumber(rng) : phoneNumber(rng, c.phoneCode);
          bool dup = false;
          for (const auto& e : office.phones) dup = dup || e.number == n;
          if (!dup) office.phones.push_back({n, "p"});
        }
        // Every fifth firm, and 20% of the others, adds a fax marked "f"; phones are marked "p".
        if (f % 5 == 0 || rng.chance(0.2)) office.phones.push_back({localNumber(rng), "f"});
        if (f % 2 == 0 || rng.chance(0.4)) {
          office.emails.push_back((rng.chance(0.6) ? "info@" + latin : latin + std::to_string(rng.between(1, 99)) + "@mail") + ".ru");
          if (rng.chance(0.1)) office.emails.push_back("office@" + latin + ".ru");
        }
        if (f % 3 == 0 || rng.chance(0.35)) office.sites.push_back((rng.chance(0.5) ? "www." : "") + latin + ".ru");
      }
      firm.offices.push_back(std::move(office));
    }
    c.firms.push_back(std::move(firm));
  }
}

}  // namespace citykit::synth
