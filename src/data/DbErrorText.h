#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace lactora::fb {

// A code of the engine's status vector (ISC_STATUS: the isc_* constants of iberror.h).
using StatusCode = std::intptr_t;

// One error of a status vector: its code and the arguments written into its text.
struct StatusEntry {
    StatusCode code = 0;
    QStringList arguments;
};

// What went wrong, as far as the user is concerned.
enum class DbErrorKind {
    Conflict,          // the row is being changed by another transaction
    NumberTooLarge,    // a value, or one computed from it, does not fit its column
    TextTooLong,       // a text does not fit its column
    DuplicateKey,      // a primary or unique key value already stored
    MissingReference,  // a foreign key points at a row that is not there
    StillReferenced,   // a row other rows point at is deleted or its key changed
    ConnectionLost,    // the attachment or the network went away
    ServerUnreachable, // no connection to the server could be made
    FileInUse,         // the database file is locked by another program
    FileUnavailable,   // the database file cannot be opened or read
    RuleRefused,       // a rule of the database refused the write and said why in its own sentence
    Other,
};

DbErrorKind dbErrorKind(const std::vector<StatusEntry> &status);
// The short Turkish sentence the error box shows for a kind.
QString dbErrorText(DbErrorKind kind);
// The sentence the error box shows: for a rule's refusal the rule's own sentence (a Turkish
// text of our triggers that names what is protected and how to go on), otherwise the
// kind's sentence.
QString dbErrorText(const std::vector<StatusEntry> &status);

} // namespace lactora::fb
