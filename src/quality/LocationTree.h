#pragma once

#include <QString>
#include <QVariant>
#include <memory>

namespace lactora::fb {
class Connection;
class Statement;
class Transaction;
} // namespace lactora::fb

namespace lactora::quality {

// A statement of `select` over a location and the locations below it, as the rows of m
// (PR_ID), with the location bound; none stands for the tree's whole top level. The caller
// binds the rest.
std::shared_ptr<fb::Statement> locationTreeStatement(fb::Connection &db, fb::Transaction &tr,
                                                     const QVariant &location, const QString &select);

} // namespace lactora::quality
