#pragma once

#include "Fb.h"

#include <QVariantMap>

namespace lactora::test {

// Plain statements for setting up and checking rows in tests.
class Sql {
public:
    Sql(fb::Connection &c, fb::Transaction &t) : c_(c), t_(t) {}
    void exec(const QString &sql, const QVariantMap &params = {});
    // First row as column -> value; empty when there is none.
    QVariantMap row(const QString &sql, const QVariantMap &params = {});
    QVariant scalar(const QString &sql, const QVariantMap &params = {});

private:
    std::shared_ptr<fb::Statement> prepare(const QString &sql, const QVariantMap &params);
    fb::Connection &c_;
    fb::Transaction &t_;
};

} // namespace lactora::test
