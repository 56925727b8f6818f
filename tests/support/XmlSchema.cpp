/*
 * Checks XML documents by running xmllint, with XmlFiles collecting the paths so that one run
 * covers them all.
 */
#include "XmlSchema.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace lactora::test {

QString creditNoteSchema() {
    return QStringLiteral(LACTORA_SOURCE_DIR "/tests/emm/ubl-2.1/xsd/maindoc/UBL-CreditNote-2.1.xsd");
}

QString xmlSchemaFailures(const QString &schema, const QStringList &files) {
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    // Reported as a failure, so a test cannot pass unnoticed where the tool is absent.
    if (xmllint.isEmpty())
        return QStringLiteral("xmllint is not installed (libxml2-utils)");
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(xmllint, QStringList{QStringLiteral("--noout"), QStringLiteral("--schema"), schema} + files);
    p.waitForFinished(300000);
    return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAll()).left(4000);
}

bool XmlFiles::add(const QString &name, const QByteArray &xml) {
    const QString path = dir_.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(xml) != xml.size())
        return false;
    // Listed only after a complete write; f closes on return, which flushes the data before
    // failures() reads it.
    files_ << path;
    return true;
}

} // namespace lactora::test
