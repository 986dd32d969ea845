#include "core/SearchClass.h"

// Interim shell: the queries arrive with the query layer work.
SearchClass::SearchClass() = default;
SearchClass::~SearchClass() = default;
