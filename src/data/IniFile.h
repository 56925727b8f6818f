#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace lactora {

// A UTF-8 INI file read and written as it stands: keys keep their exact spelling (with
// blanks and Turkish letters), which a generic settings class would escape.
class IniFile {
public:
    // Reads the file; false when it is missing or unreadable (the content is then empty).
    bool load(const QString &path);
    // Writes the file; false with errorString() set on failure.
    bool save(const QString &path);
    QString errorString() const { return error_; }

    // Section and key names match without letter case.
    QString value(const QString &section, const QString &key, const QString &fallback = {}) const;
    bool contains(const QString &section, const QString &key) const;
    void setValue(const QString &section, const QString &key, const QString &value);

private:
    struct Entry {
        QString key, value;
    };
    struct Section {
        QString name;
        QVector<Entry> entries;
    };
    const Entry *find(const QString &section, const QString &key) const;
    QVector<Section> sections_;
    QString error_;
};

} // namespace lactora
