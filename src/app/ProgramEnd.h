#pragma once

namespace lactora {

struct AppContext;

// What becomes of the edit transaction's pending writes when a run ends.
enum class PendingEdits { Commit, RollBack };

// The ordered end of a run: every dataset closed, the edit transaction (`Transaction1`)
// committed or rolled back, the list transaction and the registry transaction committed,
// both connections detached. Every step is tried; the first error is thrown afterwards.
void endRun(AppContext &context, PendingEdits edits);

} // namespace lactora
