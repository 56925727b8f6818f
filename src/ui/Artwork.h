#pragma once

#include <QFont>
#include <QPixmap>

// The program's pictures, drawn rather than shipped, and its form font.
namespace lactora::artwork {

// Tahoma 8 pt where installed, else the system's sans serif at that size.
QFont formFont();
QPixmap programIcon(int size);
QPixmap loginPicture(const QSize &size);
QPixmap aboutLogo(const QSize &size);
// Small icons of the list headers.
QPixmap listIcon(int size);
QPixmap purchaseIcon(int size);
QPixmap saleIcon(int size);

} // namespace lactora::artwork
