#pragma once

namespace lactora::fb {
class Connection;
} // namespace lactora::fb

// The tables of milk quality (readings of deliveries, laboratory results, pricing rules and
// hygiene classes, posted months) and the triggers that keep a posted month as it was posted.
namespace lactora::quality {

// Creates them when the database does not have them in this program's version (a database
// made before they existed), and has the history of changes record them. Cheap when it has:
// one query.
void ensureInstalled(fb::Connection &db);

} // namespace lactora::quality
