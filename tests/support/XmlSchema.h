#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace lactora::test {

// The OASIS UBL 2.1 CreditNote schema kept with the tests.
QString creditNoteSchema();

// Validates the files against the schema with xmllint, all at once (the schema is read once).
// Empty when they are valid; otherwise what xmllint said.
QString xmlSchemaFailures(const QString &schema, const QStringList &files);

// Documents written into a temporary folder, then validated at once.
class XmlFiles {
public:
    // False when the file could not be written.
    bool add(const QString &name, const QByteArray &xml);
    QString failures(const QString &schema) const { return xmlSchemaFailures(schema, files_); }

private:
    QTemporaryDir dir_;
    QStringList files_;
};

} // namespace lactora::test
