#pragma once

#include "ProducerColumns.h"

// The mapping a user chose for a list, remembered per set of headers in
// Ayarlar/Aktarim.ini, so that the same list next month maps itself.
namespace lactora::producers {

// The remembered mapping of the layout's headers; the recognised one when none is kept or
// the kept one no longer fits.
QVector<Field> rememberedMapping(const QString &programDir, const Layout &layout);
// False when the file cannot be written; remembering is a convenience, never an error.
bool rememberMapping(const QString &programDir, const Layout &layout, const QVector<Field> &mapping);

} // namespace lactora::producers
