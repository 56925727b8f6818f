#include "ReadingEditor.h"

namespace lactora {

ui::EditorSpec readingEditor(quality::Measure measure, const NumberFormat *format) {
    ui::EditorSpec spec = ui::EditorSpec::number(format);
    spec.validate = [measure](const QString &text) {
        std::optional<Decimal> value;
        return quality::parseTyped(measure, text, value);
    };
    return spec;
}

} // namespace lactora
