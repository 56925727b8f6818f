#pragma once

namespace lactora::fb {
class Connection;
} // namespace lactora::fb

// The tables of the e-Müstahsil Makbuzu (issued documents, their purchases, the series and
// its yearly counter) and the triggers that keep issued documents and their purchases as
// they were issued.
namespace lactora::emm {

// Creates them when the database does not have them in this program's version (a database
// made before they existed). Cheap when it has: one query.
void ensureInstalled(fb::Connection &db);

} // namespace lactora::emm
