#pragma once

#include <QString>
#include <QStringList>

namespace lactora::test {

// The OASIS UBL 2.1 CreditNote schema kept with the tests.
QString creditNoteSchema();

// Validates the files against the schema with xmllint, all at once (the schema is read once).
// Empty when they are valid; otherwise what xmllint said.
QString xmlSchemaFailures(const QString &schema, const QStringList &files);

} // namespace lactora::test
