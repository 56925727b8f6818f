#pragma once

#include "EditorSpec.h"
#include "Readings.h"

namespace lactora {

class NumberFormat;

// How fat and protein are typed in the purchase windows: a number the Turkish way, refused
// outside the measure's range with the sentence that says so.
ui::EditorSpec readingEditor(quality::Measure measure, const NumberFormat *format);

} // namespace lactora
