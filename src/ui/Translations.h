#pragma once

class QApplication;

namespace lactora::ui {

// Switches Qt's own texts (standard buttons, dialogs, context menus) to Turkish. Calling it
// again, or after the company data module did the same, changes nothing. Returns whether
// Turkish texts are in effect.
bool installTurkishTranslations(QApplication &app);

} // namespace lactora::ui
