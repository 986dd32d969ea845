// SearchClass::what_where, the directory search by what and where. One search has several ways to its
// page (a rubric's list, the offices at a few addresses, a walk over the firms in display order within
// a step budget, or the plain statement), so the choice among them lives here, apart from the other
// queries, where what_where reads as the decisions it makes.

#include <cstdint>
#include <optional>
#include <string>

#include "core/SearchClass.h"
#include "core/SearchClassInternal.h"

using searchclass::countUpTo;
using searchclass::emptyPage;
using searchclass::firmOrder;
using searchclass::idIn;
using searchclass::MatchedRowsScope;

namespace {

// The firm has a 'branch' name row matching the full-text query ?n.
std::string nameMatches(const std::string& firm, int n) {
  return "EXISTS (SELECT 1 FROM db_vchars_tsv_content nm INDEXED BY velkor_name_object WHERE " +
         idIn("nm.c2id_obj", firm) + " AND nm.c1obj_type = 'branch' AND +nm.docid IN (SELECT docid FROM db_vchars_tsv "
         "WHERE tsv MATCH ?" + std::to_string(n) + "))";
}

// The firm-name rows matching the full-text query ?1. Read through the full-text table, each matched
// row costs a statement of its own; where the file has the search indexes (whose presence says the
// table keeps its rows in the usual place) the same rows are read from that table by row id.
struct NameRows {
  std::string table, type, id, match;
};
NameRows nameRows(bool direct) {
  if (direct)
    return {"db_vchars_tsv_content t1", "t1.c1obj_type", "t1.c2id_obj",
            "t1.docid IN (SELECT docid FROM db_vchars_tsv WHERE tsv MATCH ?1)"};
  return {"db_vchars_tsv t1", "t1.obj_type", "t1.id_obj", "t1.tsv MATCH ?1"};
}

}  // namespace

SQRow SearchClass::what_where(const std::string& what, const std::string& where, int page) {
  const std::string W = get_search_string(what, true);
  const std::string P = get_search_string(where, true);

  // A what text that spells a rubric's name (and the rubric has offices) means that rubric.
  std::optional<int64_t> rubric;
  if (!W.empty()) rubric = findRubric(get_search_string(what, false));

  if (!P.empty()) {
    const WhereSet ids = resolveWhere(P);
    if (ids.kind == WhereSet::None) return emptyPage();
    const MatchedRowsScope scope(db(), ids.matched.get());
    if (W.empty()) return firmsAt(ids, page);
    if (rubric) return rubricFirmsAt(*rubric, ids, page);
    return namedFirmsAt(W, ids, page);
  }
  if (W.empty()) return emptyPage();
  if (rubric) return get_firms_rub(static_cast<int>(*rubric), page);
  return namedFirms(W, page);
}

SQRow SearchClass::firmsAt(const WhereSet& ids, int page) const {
  const std::string plain =
      "SELECT dbb.name as name, 'branch' as obj_type, dbb.id_branch as idf FROM db_branch dbb INNER JOIN db_office "
      "dbo ON dbo.id_branch = dbb.id_branch AND dbo.id_adress != 0 and " +
      officeIn("dbo", ids, 1) + " GROUP BY dbb.id_branch ORDER BY dbb.priority DESC, name COLLATE RUSSIAN, idf";
  if (ids.kind != WhereSet::Match) return pagedResult(plain, page, withWhere({}, ids));
  // Many addresses: nearly every firm has an office at one of them.
  const std::string walkSql =
      "SELECT dbb.name as name, 'branch' as obj_type, dbb.id_branch as idf FROM db_branch dbb INDEXED BY " +
      firmOrder() +
      " WHERE EXISTS (SELECT 1 FROM db_office dbo INDEXED BY velkor_office_firm WHERE dbo.id_branch = "
      "dbb.id_branch AND dbo.id_adress != 0 AND " +
      officeIn("dbo", ids, 1) + ") ORDER BY dbb.priority DESC, dbb.name COLLATE RUSSIAN, dbb.id_branch";
  return pageOf(walkSql, plain, walkSteps(kWalkSteps + kStepsPerMatch * broadWhereRows), page, {});
}

SQRow SearchClass::rubricFirmsAt(int64_t rubric, const WhereSet& ids, int page) const {
  return pagedResult(
      "SELECT dbb.id_branch as idf, 'branch' as obj_type, dbb.name as name FROM dbl_office as dblo INNER JOIN "
      "db_office dbo ON dbo.id_office = dblo.id_office INNER JOIN db_office dbo2 ON (dbo.id_branch = "
      "dbo2.id_branch and dbo2.id_adress != 0 and " +
          officeIn("dbo2", ids, 2) +
          ") INNER JOIN db_branch as dbb ON dbb.id_branch = dbo.id_branch AND dblo.idr = ?1 GROUP BY "
          "dbb.id_branch ORDER BY dbb.priority DESC, name COLLATE RUSSIAN, idf",
      page, withWhere({Value(rubric)}, ids));
}

SQRow SearchClass::namedFirmsAt(const std::string& W, const WhereSet& ids, int page) const {
  const bool direct = indexes().firmOrder;
  if (direct && startFromOffices(W, ids))
    return pagedResult("SELECT dbb.name as name, 'branch' as obj_type, dbb.id_branch as idf FROM db_office dbo "
                       "INNER JOIN db_branch dbb ON dbb.id_branch = dbo.id_branch WHERE dbo.id_adress != 0 and " +
                           officeIn("dbo", ids, 2) + " AND " + nameMatches("dbb.id_branch", 1) +
                           " GROUP BY dbb.id_branch ORDER BY dbb.priority DESC, name COLLATE RUSSIAN, idf",
                       page, withWhere({Value(W)}, ids));
  const NameRows n = nameRows(direct);
  return pagedResult("SELECT dbb.name as name," + n.type + " as obj_type, " + n.id + " as idf FROM " + n.table +
                         " INNER JOIN db_branch dbb ON dbb.id_branch = " + n.id + " INNER JOIN db_office dbo ON "
                         "(dbo.id_branch = " + n.id + " and dbo.id_adress != 0 and " + officeIn("dbo", ids, 2) +
                         ") AND " + n.type + " = 'branch' and " + n.match + " GROUP BY " + n.id +
                         " ORDER BY dbb.priority DESC, name COLLATE RUSSIAN, idf",
                     page, withWhere({Value(W)}, ids));
}

bool SearchClass::startFromOffices(const std::string& W, const WhereSet& ids) const {
  if (ids.kind != WhereSet::List) return false;
  const int64_t names =
      countUpTo(db(), "SELECT count(*) as n FROM (SELECT 1 FROM db_vchars_tsv WHERE tsv MATCH ?1 LIMIT ?2)",
                {Value(W), Value(static_cast<int64_t>(ids.listed) * 4 + 1)});
  return names > static_cast<int64_t>(ids.listed) * 4;
}

SQRow SearchClass::namedFirms(const std::string& W, int page) const {
  const NameRows n = nameRows(indexes().firmOrder);
  const std::string plain = "SELECT dbb.name as name," + n.type + " as obj_type, " + n.id + " as idf FROM " + n.table +
                            " INNER JOIN db_branch dbb ON dbb.id_branch = " + n.id + " AND " + n.type +
                            " = 'branch' and " + n.match +
                            " GROUP BY idf ORDER BY dbb.priority DESC, name COLLATE RUSSIAN, idf";
  if (!indexes().firmOrder) return pagedResult(plain, page, {Value(W)});
  const std::string walkSql =
      "SELECT dbb.name as name, 'branch' as obj_type, dbb.id_branch as idf FROM db_branch dbb INDEXED BY " +
      firmOrder() + " WHERE " + nameMatches("dbb.id_branch", 1) +
      " ORDER BY dbb.priority DESC, dbb.name COLLATE RUSSIAN, dbb.id_branch";
  const int64_t matches =
      walk == Walk::Auto
          ? countUpTo(db(), "SELECT count(*) as n FROM (SELECT 1 FROM db_vchars_tsv WHERE tsv MATCH ?1 LIMIT ?2)",
                      {Value(W), Value(enoughMatches(page))})
          : 0;
  return pageOf(walkSql, plain, walkBudget(matches, page), page, {Value(W)});
}
