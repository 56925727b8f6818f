#pragma once

#include <QString>
#include <stdexcept>

namespace lactora {

// An error whose text is meant for the user as it stands (shown in the error box).
class Error : public std::runtime_error {
public:
    explicit Error(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

} // namespace lactora
