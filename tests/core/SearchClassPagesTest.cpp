// Firm pages on a synthetic city: whichever way a page is read (the application's indexes or not,
// walking the firms in display order or not, a where text listed or tested office by office) it holds
// the rows, in the order, that the directory's original statements give on the plain file. The
// original statements are kept here as the reference, with their values formatted in as they were.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <set>

#include "citykit/CitySchema.h"
#include "citykit/SynthCity.h"
#include "core/SQDB.h"
#include "core/SearchClass.h"
#include "core/SearchIndexes.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/base/Strings.h"
#include "support/RunTool.h"

using platform::format;
using platform::lookup;

namespace {

// ---- The original statements ----------------------------------------------------------------

SQRow referencePage(SQDB& db, const std::string& sql, int page) {
  auto rows = db.resultsOfQuery(format("%s limit %d offset %d", sql.c_str(), 21, page * 20));
  Value::Array res;
  for (size_t i = 0; i < rows.size() && i < 20; ++i) res.emplace_back(rows[i]);
  SQRow out;
  out["res"] = Value(std::move(res));
  out["count"] = Value(static_cast<int64_t>(rows.size()));
  return out;
}

std::optional<std::string> referenceWhere(SQDB& db, const std::string& q) {
  auto rows = db.resultsOfQuery(
      "SELECT dva.id_obj as idf, dva.obj_type as obj_type FROM db_vchars_adr dva WHERE (dva.obj_type = 'adress' OR "
      "dva.obj_type = 'district' OR dva.obj_type = 'subdistrict') and dva.vchar MATCH '" +
      q + "' ORDER BY dva.obj_type ASC");
  if (rows.empty()) return std::nullopt;
  std::string ids;
  bool found = false;
  for (const auto& r : rows) {
    const std::string type = lookup(r, "obj_type").asText();
    if (type == "adress") {
      ids += (ids.empty() ? "" : ",") + lookup(r, "idf").asText();
      found = true;
    } else if (!found) {
      const char* column = type == "district" ? "id_district" : "id_subdistrict";
      for (const auto& a : db.resultsOfQuery(format("SELECT ma.id_adress as idf FROM map_adress ma WHERE ma.id_street > "
                                                    "0 AND ma.%s = %d",
                                                    column, lookup(r, "idf").asInt()))) {
        ids += (ids.empty() ? "" : ",") + lookup(a, "idf").asText();
        found = true;
      }
    }
  }
  return ids;
}

std::optional<int> referenceRubric(SQDB& db, const std::string& E) {
  auto rub = db.resultsOfQuery(format(
      "SELECT dbt.tsv as name,dbt.id_obj as idf FROM db_vchars_tsv dbt INNER JOIN db_rub dr ON dr.idr = dbt.id_obj "
      "WHERE (dbt.obj_type = 'rub' or dbt.obj_type = 'tag') AND dbt.tsv MATCH '%s' AND length(dr.name) = %d AND "
      "(SELECT count(*) FROM dbl_office dblo WHERE dblo.idr = dr.idr) > 0",
      E.c_str(), static_cast<int>(platform::charLength(E))));
  if (rub.empty()) return std::nullopt;
  return lookup(rub.front(), "idf").asInt();
}

SQRow referenceRubricFirms(SQDB& db, int rubric, int page) {
  return referencePage(db,
                       format("SELECT distinct dbb.id_branch as idf, dbb.name as name FROM dbl_office as dblo INNER JOIN "
                              "db_branch as dbb ON dbb.id_branch = dbo.id_branch INNER JOIN db_office as dbo ON "
                              "dbo.id_office = dblo.id_office and dblo.idr = %d ORDER BY priority DESC, name COLLATE "
                              "RUSSIAN",
                              rubric),
                       page);
}

SQRow referenceWhatWhere(SQDB& db, const std::string& what, const std::string& where, int page) {
  const std::string W = SearchClass::get_search_string(what, true);
  const std::string P = SearchClass::get_search_string(where, true);
  std::optional<int> rubric;
  if (!W.empty()) rubric = referenceRubric(db, SearchClass::get_search_string(what, false));
  std::string sql;
  if (!P.empty()) {
    std::optional<std::string> ids = referenceWhere(db, P);
    if (!ids) return referencePage(db, "SELECT 1 WHERE 0", 0);
    if (W.empty())
      sql = "SELECT dbb.name as name, 'branch' as obj_type, dbb.id_branch as idf FROM db_branch dbb INNER JOIN "
            "db_office dbo ON dbo.id_branch = dbb.id_branch AND dbo.id_adress != 0 and dbo.id_adress in (" +
            *ids + ") GROUP BY dbb.id_branch ORDER BY dbb.priority DESC, name COLLATE RUSSIAN";
    else if (rubric)
      sql = format("SELECT dbb.id_branch as idf, 'branch' as obj_type, dbb.name as name FROM dbl_office as dblo INNER "
                   "JOIN db_office dbo ON dbo.id_office = dblo.id_office INNER JOIN db_office dbo2 ON (dbo.id_branch = "
                   "dbo2.id_branch and dbo2.id_adress != 0 and dbo2.id_adress in (%s)) INNER JOIN db_branch as dbb ON "
                   "dbb.id_branch = dbo.id_branch AND dblo.idr = %d GROUP BY dbb.id_branch ORDER BY dbb.priority DESC, "
                   "name COLLATE RUSSIAN",
                   ids->c_str(), *rubric);
    else
      sql = format("SELECT dbb.name as name,t1.obj_type as obj_type, t1.id_obj as idf FROM db_vchars_tsv t1 INNER JOIN "
                   "db_branch dbb ON dbb.id_branch = t1.id_obj INNER JOIN db_office dbo ON (dbo.id_branch = t1.id_obj "
                   "and dbo.id_adress != 0 and dbo.id_adress in (%s)) AND t1.obj_type = 'branch' and t1.tsv MATCH '%s' "
                   "GROUP BY t1.id_obj ORDER BY dbb.priority DESC, name COLLATE RUSSIAN",
                   ids->c_str(), W.c_str());
  } else if (!W.empty()) {
    if (rubric) return referenceRubricFirms(db, *rubric, page);
    sql = "SELECT dbb.name as name,t1.obj_type as obj_type, t1.id_obj as idf FROM db_vchars_tsv t1 INNER JOIN "
          "db_branch dbb ON dbb.id_branch = t1.id_obj AND t1.obj_type = 'branch' and t1.tsv MATCH '" +
          W + "' GROUP BY idf ORDER BY dbb.priority DESC, name COLLATE RUSSIAN";
  } else {
    return referencePage(db, "SELECT 1 WHERE 0", 0);
  }
  return referencePage(db, sql, page);
}

// ---- The cities -------------------------------------------------------------------------------

std::string text(const SQRow& r, const char* key) { return lookup(r, key).asText(); }

// A page as text, so that a difference reads as names.
std::string render(const SQRow& page) {
  std::string out = "count " + lookup(page, "count").asText() + ":";
  for (const auto& r : lookup(page, "res").array()) {
    out += " [" + r["idf"].asText() + " " + r["name"].asText();
    if (r.contains("obj_type")) out += " " + r["obj_type"].asText();
    out += "]";
  }
  return out;
}

// A rubric whose rows name equal firms (same name, same priority) against the order of their ids, so
// that the order in which the rubric lists them decides their places.
void addReversedRubric(SQDB& db) {
  auto firms = db.resultsOfQuery(
      "SELECT dbb.id_branch as idf FROM db_branch dbb JOIN (SELECT name, priority FROM db_branch GROUP BY name, "
      "priority HAVING count(*) > 2 LIMIT 30) eq ON eq.name = dbb.name AND eq.priority = dbb.priority ORDER BY "
      "dbb.id_branch DESC");
  ASSERT_GT(firms.size(), 40u);
  ASSERT_TRUE(db.executeQuery("INSERT INTO db_rub VALUES (999, 'Равные имена', NULL)"));
  ASSERT_TRUE(db.executeQuery("INSERT INTO db_vchars_tsv VALUES ('Равные имена', 'rub', 999)"));
  for (const auto& f : firms)
    ASSERT_TRUE(db.executeQuery(
        "INSERT INTO dbl_office SELECT 999, id_office, 1 FROM db_office WHERE id_branch = ?1 ORDER BY id_office DESC",
        {lookup(f, "idf")}));
}

class SynthPages : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new platform::TempDir;
    const citykit::SynthCity city = citykit::makeSynthCity(2, 2026);
    for (const char* name : {"plain.db3", "indexed.db3"}) {
      auto db = citykit::createCityDatabase(dir_->file(name));
      ASSERT_TRUE(db && citykit::writeSynthCity(*db, city));
      addReversedRubric(*db);
    }
    plain_ = new SQDB;
    indexed_ = new SQDB;
    ASSERT_TRUE(plain_->openPath(dir_->file("plain.db3")));
    ASSERT_TRUE(indexed_->openPath(dir_->file("indexed.db3")));
    ASSERT_TRUE(SearchIndexes::ensure(*indexed_));
  }
  static void TearDownTestSuite() {
    delete plain_;
    delete indexed_;
    delete dir_;
  }

  // Every (what, where) pair of the table read every way, page by page, against the reference.
  void compareAll(const std::vector<std::pair<std::string, std::string>>& texts) {
    struct Way {
      const char* name;
      SQDB* db;
      SearchClass::Walk walk;
      int broad;
    } ways[] = {
        {"plain file", plain_, SearchClass::Walk::Auto, 2000},
        {"indexes, as chosen", indexed_, SearchClass::Walk::Auto, 2000},
        {"indexes, walking", indexed_, SearchClass::Walk::Always, 3},
        {"indexes, never walking", indexed_, SearchClass::Walk::Never, 3},
        {"indexes, walks abandoned", indexed_, SearchClass::Walk::Abandon, 3},
        {"indexes, broad where texts chosen", indexed_, SearchClass::Walk::Auto, 3},
    };
    for (const auto& [what, where] : texts) {
      const int total = lookup(referenceWhatWhere(*plain_, what, where, 0), "count").asInt();
      std::set<int> pages{0, 1, 2};
      if (total == 21) {
        int n = 0;
        while (lookup(referenceWhatWhere(*plain_, what, where, n), "count").asInt() == 21) ++n;
        pages.insert({n, n + 1});
      }
      for (int page : pages) {
        const SQRow expected = referenceWhatWhere(*plain_, what, where, page);
        for (const Way& way : ways) {
          SearchClass sc(*way.db);
          sc.walk = way.walk;
          sc.broadWhereRows = way.broad;
          EXPECT_EQ(render(sc.what_where(what, where, page)), render(expected))
              << "'" << what << "' / '" << where << "' page " << page << ", " << way.name;
        }
      }
    }
  }

  static inline platform::TempDir* dir_ = nullptr;
  static inline SQDB* plain_ = nullptr;
  static inline SQDB* indexed_ = nullptr;
};

}  // namespace

TEST_F(SynthPages, WhatTextsGiveTheOriginalPages) {
  std::vector<std::pair<std::string, std::string>> texts;
  // The commonest first words of firm names, whole and as prefixes: many equal names of equal priority.
  std::map<std::string, int> first;
  for (const auto& r : plain_->resultsOfQuery("SELECT name FROM db_branch")) {
    std::string w = text(r, "name").substr(0, text(r, "name").find(' '));
    ++first[platform::toLower(w)];
  }
  std::vector<std::pair<int, std::string>> common;
  for (const auto& [w, n] : first) common.push_back({n, w});
  std::sort(common.rbegin(), common.rend());
  for (size_t i = 0; i < 4 && i < common.size(); ++i) {
    texts.push_back({common[i].second, ""});
    texts.push_back({platform::prefixChars(common[i].second, 2), ""});
  }
  // Every rubric by its name and by its tags; a rubric with offices lists them all.
  for (const auto& r : plain_->resultsOfQuery("SELECT tsv FROM db_vchars_tsv WHERE obj_type != 'branch'"))
    texts.push_back({text(r, "tsv"), ""});
  // Texts that name nothing, or nothing but separators, and punctuation inside words.
  for (const char* t : {"", "нигде", ",.;", "«Сатурн»", "ООО «", "кафе…", "фитнес—клуб", "a\"b", "Равные имена"})
    texts.push_back({t, ""});
  compareAll(texts);
}

TEST_F(SynthPages, WhereTextsGiveTheOriginalPages) {
  std::vector<std::pair<std::string, std::string>> texts;
  std::vector<std::string> wheres{"улица", "район", "микрорайон", "нигде", "1"};
  // A street alone, a street and a house, and the street's own longest word.
  for (const auto& r : plain_->resultsOfQuery(
           "SELECT ms.name as street, mh.name as house FROM map_street ms JOIN map_adress ma ON ma.id_street = "
           "ms.id_street JOIN map_building mb ON mb.id_adress = ma.id_adress JOIN map_house mh ON mh.id_house = "
           "mb.id_house WHERE ms.id_street % 9 = 1 GROUP BY ms.id_street LIMIT 4")) {
    wheres.push_back(text(r, "street"));
    wheres.push_back(text(r, "street") + " " + text(r, "house"));
  }
  for (const auto& where : wheres) {
    texts.push_back({"", where});
    texts.push_back({"Кафе", where});      // a rubric
    texts.push_back({"Равные имена", where});
    texts.push_back({"аптека", where});    // words of firm names
    texts.push_back({"ооо", where});
  }
  compareAll(texts);
}

// A piece holding punctuation between words is matched word by word in the rubric's name column:
// the words that only the type or id columns of a rubric row hold must not make it a rubric.
TEST_F(SynthPages, RubricLookupGivesWhatItsStatementGivesForEveryText) {
  std::vector<std::string> texts;
  for (const auto& r : plain_->resultsOfQuery(
           "SELECT t.tsv as tsv, t.obj_type as type, t.id_obj as id, dr.name as name FROM db_vchars_tsv t JOIN db_rub "
           "dr ON dr.idr = t.id_obj WHERE t.obj_type != 'branch'")) {
    const std::string tsv = platform::toLower(text(r, "tsv"));
    const int64_t room = static_cast<int64_t>(platform::charLength(text(r, "name"))) -
                         static_cast<int64_t>(platform::charLength(tsv));
    texts.push_back(tsv);
    // The row's own words from its other columns, padded with word-less "|" to the name's length.
    for (const std::string& other : {text(r, "type"), text(r, "id"), text(r, "type") + "|" + text(r, "type")}) {
      const int64_t pad = room - 1 - static_cast<int64_t>(other.size());
      if (pad >= 0) texts.push_back(tsv + "|" + other + std::string(static_cast<size_t>(pad), '|'));
    }
  }
  texts.push_back("двигатель|tag|tag");
  ASSERT_GT(texts.size(), 100u);
  int rubrics = 0;
  for (const auto& t : texts) {
    const std::optional<int> expected = referenceRubric(*plain_, SearchClass::get_search_string(t, false));
    rubrics += expected.has_value();
    // The rubric named (or none) shows as the page: its firm list, or the firms whose names hold the words.
    const SQRow want = referenceWhatWhere(*plain_, t, "", 0);
    for (SQDB* db : {plain_, indexed_}) {
      SearchClass sc(*db);
      EXPECT_EQ(render(sc.what_where(t, "", 0)), render(want)) << t << (db == indexed_ ? " (indexes)" : " (plain)");
    }
  }
  EXPECT_GT(rubrics, 20);  // the table names real rubrics, not only texts that name none
}

// A firm card's where filter keeps the offices the original statement kept, however the where text's
// addresses reach the statement.
TEST_F(SynthPages, FirmCardWhereFilterKeepsTheOriginalOffices) {
  auto officesOf = [](SQDB& db, int firm, const std::string& filter) {
    std::vector<int> out;
    for (const auto& r : db.resultsOfQuery(format(
             "SELECT dbo.id_office as id_office FROM db_branch dbb  INNER JOIN db_office dbo  ON (dbo.id_branch = "
             "dbb.id_branch) AND dbb.id_branch = %d %s ORDER BY dbo.ord ASC",
             firm, filter.c_str())))
      out.push_back(lookup(r, "id_office").asInt());
    return out;
  };
  std::vector<std::string> wheres{"улица", "район", "микрорайон", "нигде", "1"};
  for (const auto& r : plain_->resultsOfQuery("SELECT name FROM map_street WHERE id_street % 7 = 2 LIMIT 4"))
    wheres.push_back(text(r, "name"));
  auto firms = plain_->resultsOfQuery(
      "SELECT id_branch FROM db_office GROUP BY id_branch HAVING count(*) > 2 ORDER BY count(*) DESC LIMIT 6");
  ASSERT_FALSE(firms.empty());
  for (const auto& f : firms) {
    const int firm = lookup(f, "id_branch").asInt();
    for (const auto& where : wheres) {
      const std::vector<int> all = officesOf(*plain_, firm, "");
      const std::optional<std::string> ids = referenceWhere(*plain_, SearchClass::get_search_string(where, true));
      const std::vector<int> kept =
          ids ? officesOf(*plain_, firm, "AND (dbo.id_adress is NULL OR dbo.id_adress in (" + *ids + ")) ") : all;
      for (SQDB* db : {plain_, indexed_}) {
        for (int broad : {2000, 3}) {
          SearchClass sc(*db);
          sc.broadWhereRows = broad;
          const SQRow card = sc.get_firm(firm, where);
          std::vector<int> got;
          for (const auto& o : lookup(card, "offices").array()) got.push_back(o["id_office"].asInt());
          EXPECT_EQ(got, kept) << firm << " / " << where << " / " << broad;
          EXPECT_EQ(lookup(card, "more_address"), Value(kept.size() != all.size())) << firm << " / " << where;
        }
      }
    }
  }
}

// Whatever is typed, no way of reading a page fails a statement.
TEST_F(SynthPages, HostileTextsNeverBreakAnyWayOfReading) {
  const std::string texts[] = {"'", "''; DROP TABLE db_branch; --", "\"ооо", "OR", "ооо OR 1", "(", "NEAR",
                               "a\"b\"c\"", "*", "-ооо", "ооо NOT 1", "^", "tsv:ооо", "c1obj_type:branch",
                               std::string(2000, 'x'), "\xFF\xFE", "ооо\xC3"};
  platform::LogCapture log;
  for (SQDB* db : {plain_, indexed_}) {
    for (auto walk : {SearchClass::Walk::Always, SearchClass::Walk::Never, SearchClass::Walk::Auto,
                      SearchClass::Walk::Abandon}) {
      SearchClass sc(*db);
      sc.walk = walk;
      sc.broadWhereRows = 3;
      for (const auto& t : texts) {
        for (const std::string& where : {std::string(), std::string("улица"), t}) {
          EXPECT_LE(lookup(sc.what_where(t, where, 0), "count").asInt(), 21);
          EXPECT_LE(lookup(sc.what_where("кафе", where, 1), "count").asInt(), 21);
        }
      }
    }
  }
  EXPECT_TRUE(log.lines().empty()) << log.lines().front();
  EXPECT_GT(indexed_->getIntEntry("SELECT count(*) FROM db_branch"), 1000);
}

namespace {

int collectStatement(unsigned, void* out, void*, void* sql) {
  static_cast<std::vector<std::string>*>(out)->push_back(static_cast<const char*>(sql));
  return 0;
}

}  // namespace

// A where text's addresses reach the statements as bound values: however many it matches, no
// statement grows with them (written out, a broad text's ids once outgrew what SQLite accepts).
TEST_F(SynthPages, WhereAddressesAreBoundNeverWrittenIntoTheStatement) {
  const auto ids = plain_->resultsOfQuery(
      "SELECT id_obj FROM db_vchars_adr WHERE vchar MATCH 'улица*' AND obj_type = 'adress'");
  ASSERT_GT(ids.size(), 1000u);
  for (SQDB* db : {plain_, indexed_}) {
    for (int broad : {2000, 3}) {
      std::vector<std::string> statements;
      sqlite3_trace_v2(db->db(), SQLITE_TRACE_STMT, collectStatement, &statements);
      SearchClass sc(*db);
      sc.broadWhereRows = broad;
      const SQRow page = sc.what_where("", "улица", 0);
      const SQRow withWhat = sc.what_where("аптека", "улица", 0);
      const SQRow card = sc.get_firm(lookup(page, "res").array().front()["idf"].asInt(), std::string("улица"));
      sqlite3_trace_v2(db->db(), 0, nullptr, nullptr);
      EXPECT_EQ(lookup(page, "count").asInt(), 21);
      EXPECT_GT(lookup(withWhat, "count").asInt(), 0);
      EXPECT_FALSE(lookup(card, "offices").array().empty());
      ASSERT_FALSE(statements.empty());
      for (const auto& sql : statements) EXPECT_LT(sql.size(), 1500u) << sql.substr(0, 300);
    }
  }
}
