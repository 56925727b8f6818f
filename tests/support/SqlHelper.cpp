/*
 * Runs SQL text with named parameters in the caller's connection and transaction, and leaves the
 * commit to the caller.
 */
#include "SqlHelper.h"

namespace lactora::test {

std::shared_ptr<fb::Statement> Sql::prepare(const QString &sql, const QVariantMap &params) {
    auto st = std::make_shared<fb::Statement>(c_, t_, sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        st->setParam(it.key(), it.value());
    return st;
}

void Sql::exec(const QString &sql, const QVariantMap &params) {
    prepare(sql, params)->execute(t_);
}

QVariantMap Sql::row(const QString &sql, const QVariantMap &params) {
    auto st = prepare(sql, params);
    st->open(t_);
    QVariantMap out;
    if (st->fetch()) {
        for (int i = 0; i < st->columnCount(); ++i)
            out.insert(st->columnNames()[i], st->value(i));
        st->closeCursor();
    }
    return out;
}

// The map is sorted by column name, so with several columns this is the alphabetically first one,
// not the first selected. Without a row the result is an invalid QVariant.
QVariant Sql::scalar(const QString &sql, const QVariantMap &params) {
    const QVariantMap r = row(sql, params);
    return r.isEmpty() ? QVariant() : r.first();
}

} // namespace lactora::test
