/*
 * Builds a number editor whose validator hands back the parser's answer for one measure and drops
 * the parsed value.
 */
#include "ReadingEditor.h"

namespace lactora {

ui::EditorSpec readingEditor(quality::Measure measure, const NumberFormat *format) {
    ui::EditorSpec editor = ui::EditorSpec::number(format);
    editor.validate = [measure](const QString &text) {
        std::optional<Decimal> value;
        return quality::parseTyped(measure, text, value);
    };
    return editor;
}

} // namespace lactora
