#pragma once

// What the files of the data grid share: its columns are walked band by band, left to right.
#include "GridColumn.h"

#include <array>

namespace lactora::ui {

inline constexpr std::array<GridBand, 3> kBands = {GridBand::Left, GridBand::Middle, GridBand::Right};

} // namespace lactora::ui
