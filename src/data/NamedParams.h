#pragma once

#include <QString>
#include <QStringList>

namespace lactora::fb {

// A statement with ":name" parameters turned into one with "?" placeholders.
struct PositionalSql {
    QString sql;
    QStringList names; // upper-case name of each "?", in order; a repeated name repeats
};

// Scans the text, skipping string literals, quoted identifiers and comments, so that a
// colon inside them is left alone.
PositionalSql toPositional(const QString &sql);

} // namespace lactora::fb
