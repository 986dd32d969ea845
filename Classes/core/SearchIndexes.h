#pragma once
// The indexes the application adds to its own installed copy of a city database, so that the firm
// lists can be read in their display order instead of sorting every match, and so that full-text
// matches can be tested by their row id without reading each matched row.
//
// They are made after a full install and, when missing, whenever a city is opened; updates insert
// through the indexed tables and so keep them. The firm-order index sorts names with the RUSSIAN
// collation: its name carries the collator's version, and an index made by another version is
// replaced, since its order would no longer be the one the queries expect.

#include <string>

class SQDB;

class SearchIndexes {
 public:
  // What the query layer may rely on in the current file.
  struct Available {
    bool firmOrder = false;     // firms in display order; office, rubric and name-match membership
    bool addressMatch = false;  // address rows by address id (where-text membership)
  };

  // Creates the missing indexes (and drops a firm-order index of another collator version) in one
  // transaction. False (logged) when the file could not be given them; the queries then run
  // without them.
  static bool ensure(SQDB& db);
  // The same on a file given by path (after a full install, before the city is opened).
  static bool ensureFile(const std::string& path);

  // Which of the indexes the file has now.
  static Available available(SQDB& db);

  // The name of the firm-order index for the collator in use.
  static const std::string& firmOrderIndex();
};
