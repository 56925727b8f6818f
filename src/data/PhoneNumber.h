#pragma once

#include <QString>
#include <optional>

// Telephone numbers as the account card keeps them: the area code in parentheses, three
// digits, a dash and four digits, "(532)123-4567".
namespace lactora::phone {

// The account card's input mask for "Gsm No".
const QString &gsmMask();

// A number in any usual writing ("0532 123 45 67", "(542) 987-6543", "5059998877",
// "0 (555) 111 22 33", "+90 532 ...") in the card's format; nothing when it is not ten
// digits after the trunk prefix 0 or the country code 90.
std::optional<QString> toGsm(const QString &text);

} // namespace lactora::phone
