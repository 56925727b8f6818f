#pragma once

#include "Fb.h"

namespace lactora::fb {

// Ends a transaction that a refusal or an error leaves: nothing of it is kept. A committed
// transaction is left alone.
struct RollbackUnlessCommitted {
    Transaction &tr;
    ~RollbackUnlessCommitted() {
        if (tr.isActive()) {
            try {
                tr.rollback();
            } catch (const Error &) {
            }
        }
    }
};

} // namespace lactora::fb
