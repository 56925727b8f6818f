/*
 * Turns Caps Lock on in an X session through functions looked up in libX11 while the program runs.
 * Each call opens its own display connection, reads the keyboard state, sets the lock when it is
 * off, then closes the connection and the library, so nothing is kept between calls. Builds for
 * other systems get a stub that returns false.
 */
#include "CapsLock.h"

#include <QGuiApplication>

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
#include <dlfcn.h>
#endif

namespace lactora::platform {

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
namespace {
// libX11 is looked up at run time, so that the program needs no X development files and
// runs where there is no X at all.
struct XkbState {
    // XkbGetState writes through a pointer to this struct, so the order and types of the fields
    // have to match XkbStateRec in libX11.
    unsigned char group, locked_group;
    unsigned short base_group, latched_group;
    unsigned char mods, base_mods, latched_mods, locked_mods;
    unsigned char compat_state, grab_mods, compat_grab_mods, lookup_mods, compat_lookup_mods;
    unsigned short ptr_buttons;
};
using OpenDisplay = void *(*)(const char *);
using CloseDisplay = int (*)(void *);
using GetState = int (*)(void *, unsigned, XkbState *);
using LockModifiers = int (*)(void *, unsigned, unsigned, unsigned);
using Flush = int (*)(void *);
constexpr unsigned kUseCoreKbd = 0x0100;
constexpr unsigned kLockMask = 1u << 1;
} // namespace

bool ensureCapsLockOn() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    void *lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (!lib)
        return false;
    auto open = reinterpret_cast<OpenDisplay>(dlsym(lib, "XOpenDisplay"));
    auto close = reinterpret_cast<CloseDisplay>(dlsym(lib, "XCloseDisplay"));
    auto state = reinterpret_cast<GetState>(dlsym(lib, "XkbGetState"));
    auto lock = reinterpret_cast<LockModifiers>(dlsym(lib, "XkbLockModifiers"));
    auto flush = reinterpret_cast<Flush>(dlsym(lib, "XFlush"));
    bool changed = false;
    if (open && close && state && lock && flush) {
        if (void *display = open(nullptr)) {
            XkbState s{};
            // XkbGetState returns 0 on success. A Shift or Caps key merely held down does not
            // count, since locked_mods has the locked modifiers alone.
            if (state(display, kUseCoreKbd, &s) == 0 && !(s.locked_mods & kLockMask)) {
                // The first mask picks the bits to change and the second gives their values; with
                // Lock alone in both, Num Lock keeps its state.
                lock(display, kUseCoreKbd, kLockMask, kLockMask);
                flush(display);
                changed = true;
            }
            close(display);
        }
    }
    dlclose(lib);
    return changed;
}
#else
bool ensureCapsLockOn() {
    // Other systems keep the keyboard as the user left it.
    return false;
}
#endif

} // namespace lactora::platform
