/*
 * Closes the datasets, ends the transactions and only then detaches, first for the company
 * database and then for the registry; a module whose pointer is null is passed over.
 */
#include "ProgramEnd.h"

#include "AppContext.h"
#include "Dataset.h"
#include "TFrm_DataModule.h"
#include "TFrm_DataModule_Firma.h"

#include <exception>

namespace lactora {

void endRun(AppContext &context, PendingEdits edits) {
    std::exception_ptr first;
    // Keeps only the first error and lets the following steps run. If the rollback and the later
    // close both fail, the caller sees the rollback's error.
    auto step = [&first](auto &&action) {
        try {
            action();
        } catch (const std::exception &) {
            if (!first)
                first = std::current_exception();
        }
    };
    if (TFrm_DataModule *dm = context.dm) {
        for (Dataset *d : dm->findChildren<Dataset *>())
            d->close();
        step([&] {
            if (edits == PendingEdits::Commit)
                dm->Transaction1.commit();
            else
                dm->Transaction1.rollback();
        });
        step([&] { dm->ListWrites.commit(); });
        step([&] { dm->Transaction.commit(); });
        step([&] { dm->Database.close(); });
    }
    if (TFrm_DataModule_Firma *firma = context.firma) {
        for (Dataset *d : firma->findChildren<Dataset *>())
            d->close();
        step([&] { firma->IBTransaction.commit(); });
        step([&] { firma->IBDatabase.close(); });
    }
    // Thrown only after both halves, so an error in the company database does not leave the
    // registry attached.
    if (first)
        std::rethrow_exception(first);
}

} // namespace lactora
