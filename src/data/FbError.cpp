// The client's entry point and the errors it reports: a status vector made into a DbError.
#include "Fb.h"

#include "FbCall.h"

#include <algorithm>
#include <firebird/Interface.h>

using namespace Firebird;

namespace lactora::fb {

// Fetched on first use and shared by later calls; the language makes this initialisation safe
// between threads. The interface belongs to the client library and is not released.
IMaster *master() {
    static IMaster *m = fb_get_master_interface();
    return m;
}

namespace {

// The client's interfaces are not const-correct, hence the cast. A text too long for the buffer is
// cut.
QString statusText(const IStatus *status) {
    char buf[2048];
    master()->getUtilInterface()->formatStatus(buf, sizeof buf, const_cast<IStatus *>(status));
    return QString::fromUtf8(buf).trimmed();
}

// The errors of a status vector with the arguments of each.
std::vector<StatusEntry> statusEntries(const ISC_STATUS *v) {
    // The vector is a run of tagged values. A gds tag opens a new entry, and the arguments after
    // it belong to that entry: gds, c, string, p, end gives one entry with code c and one
    // argument. Arguments ahead of the first code are dropped.
    std::vector<StatusEntry> out;
    while (v && *v != isc_arg_end) {
        const ISC_STATUS type = *v++;
        switch (type) {
        case isc_arg_gds:
            out.push_back({*v++, {}});
            break;
        case isc_arg_string:
        case isc_arg_interpreted:
            if (!out.empty())
                out.back().arguments.append(QString::fromUtf8(reinterpret_cast<const char *>(*v)));
            ++v;
            break;
        // Takes three slots instead of two: tag, length, pointer. Both must be skipped, or the
        // pointer would be read as the next tag.
        case isc_arg_cstring: {
            const auto length = static_cast<qsizetype>(*v++);
            if (!out.empty())
                out.back().arguments.append(QString::fromUtf8(reinterpret_cast<const char *>(*v), length));
            ++v;
            break;
        }
        case isc_arg_number:
            if (!out.empty())
                out.back().arguments.append(QString::number(*v));
            ++v;
            break;
        default: // an operating system's code, the SQLSTATE
            ++v;
        }
    }
    return out;
}

} // namespace

// Copies codes, state and text into the exception, so the DbError does not depend on the life of
// the status.
void throwStatus(const IStatus *status) {
    const ISC_STATUS *v = const_cast<IStatus *>(status)->getErrors();
    FB_SQLSTATE_STRING state{};
    fb_sqlstate(state, v);
    throw DbError(statusEntries(v), QString::fromLatin1(state), statusText(status));
}

// ---------------------------------------------------------------- DbError

DbError::DbError(std::vector<StatusEntry> status, const QString &sqlState, const QString &engineText)
    : Error(dbErrorText(status), engineText), status_(std::move(status)), kind_(dbErrorKind(status_)),
      sqlState_(sqlState) {}

std::vector<StatusCode> DbError::codes() const {
    std::vector<StatusCode> out;
    out.reserve(status_.size());
    for (const StatusEntry &e : status_)
        out.push_back(e.code);
    return out;
}

bool DbError::hasCode(StatusCode code) const {
    return std::any_of(status_.begin(), status_.end(), [&](const StatusEntry &e) { return e.code == code; });
}

// Answers from the first entry with this code; a repeated code's later arguments are not reached.
// An empty list means either no such code or no arguments.
QStringList DbError::arguments(StatusCode code) const {
    for (const StatusEntry &e : status_)
        if (e.code == code)
            return e.arguments;
    return {};
}

} // namespace lactora::fb
