#pragma once

#include <QString>
#include <QStringView>

namespace lactora::ui {

// Letter case folded the Turkish way: "İ" pairs with "i" and "I" with "ı", which a
// locale-free lower-casing gets wrong.
QString turkishFold(QStringView text);

// Whether `text` contains / begins with `part`, with or without letter case counting.
bool turkishContains(QStringView text, QStringView part, Qt::CaseSensitivity cs);
bool turkishStartsWith(QStringView text, QStringView part, Qt::CaseSensitivity cs);

} // namespace lactora::ui
