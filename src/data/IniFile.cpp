/*
 * Holds an INI file in memory as an ordered list of sections, each with an ordered list of
 * entries. load fills the list, the lookups and setValue work on it, and save writes it back in
 * the same order. Comments and blank lines are skipped on loading, so a saved file no longer has
 * them. Changes reach the disk when save is called.
 */
#include "IniFile.h"

#include <QFile>
#include <QSaveFile>
#include <QTextStream>

namespace lactora {

bool IniFile::load(const QString &path) {
    sections_.clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error_ = f.errorString();
        return false;
    }
    QByteArray data = f.readAll();
    // Drops the byte order mark so that it can't become part of the first line.
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    const QStringList lines = QString::fromUtf8(data).split(u'\n');
    Section *current = nullptr;
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            sections_.append(Section{line.mid(1, line.size() - 2).trimmed(), {}});
            // Appending may move the sections in memory, so the pointer is taken anew after each
            // append.
            current = &sections_.last();
            continue;
        }
        // The first "=" splits the line, so "a=b=c" gives key "a" and value "b=c". Lines without
        // one, or before the first section, are dropped.
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0 || !current)
            continue;
        current->entries.append(Entry{line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
    }
    return true;
}

bool IniFile::save(const QString &path) {
    // QSaveFile writes to a temporary file and replaces the real one in commit, so a failed save
    // leaves the old file in place.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text)) {
        error_ = f.errorString();
        return false;
    }
    QByteArray out;
    for (const Section &s : sections_) {
        out += '[' + s.name.toUtf8() + "]\n";
        for (const Entry &e : s.entries)
            out += e.key.toUtf8() + '=' + e.value.toUtf8() + '\n';
        out += '\n';
    }
    f.write(out);
    if (!f.commit()) {
        error_ = f.errorString();
        return false;
    }
    return true;
}

// The first match wins, also across repeated sections. The pointer holds until the sections
// change.
const IniFile::Entry *IniFile::find(const QString &section, const QString &key) const {
    for (const Section &s : sections_)
        if (s.name.compare(section, Qt::CaseInsensitive) == 0)
            for (const Entry &e : s.entries)
                if (e.key.compare(key, Qt::CaseInsensitive) == 0)
                    return &e;
    return nullptr;
}

QString IniFile::value(const QString &section, const QString &key, const QString &fallback) const {
    const Entry *e = find(section, key);
    return e ? e->value : fallback;
}

bool IniFile::contains(const QString &section, const QString &key) const {
    return find(section, key) != nullptr;
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value) {
    if (const Entry *e = find(section, key)) {
        // The entry belongs to this object, which isn't const here, so casting const away is
        // allowed.
        const_cast<Entry *>(e)->value = value;
        return;
    }
    for (Section &s : sections_)
        if (s.name.compare(section, Qt::CaseInsensitive) == 0) {
            s.entries.append(Entry{key, value});
            return;
        }
    sections_.append(Section{section, {Entry{key, value}}});
}

} // namespace lactora
