#pragma once

#include <QString>
#include <stdexcept>

namespace lactora {

// An error whose text is meant for the user as it stands (shown in the error box).
class Error : public std::runtime_error {
public:
    explicit Error(const QString &message, const QString &details = {})
        : std::runtime_error(message.toStdString()), details_(details) {}
    QString message() const { return QString::fromUtf8(what()); }
    // What lies behind the message for whoever looks further, such as the database
    // engine's own words; empty when the message says it all.
    const QString &details() const { return details_; }

private:
    QString details_;
};

} // namespace lactora
