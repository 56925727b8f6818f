#pragma once

namespace lactora::platform {

// Switches Caps Lock on when it is off, through the X keyboard extension where the
// program runs on an X display; elsewhere nothing happens. Returns whether it was changed.
bool ensureCapsLockOn();

} // namespace lactora::platform
