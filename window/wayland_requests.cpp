// The window has one size, so the program never asks a Wayland compositor to maximise it or to
// show it full screen. Qt's own frames ask for it whatever the window's size, on their maximise
// button and (adwaita, Qt 6.8's frame on GNOME) on a double-click on the title bar, and no window flag
// or size stops them (Qt 6.4 and 6.8: the frames toggle the window's state, and Qt sends every state on). GNOME grants what a client
// asks, and weston ends a client that does not take the granted size. So the two requests are dropped
// where every request of the program passes: libwayland's wl_proxy_marshal_array_flags, which its
// wl_proxy_marshal_flags calls through the dynamic linker. The program exports this definition
// (window/CMakeLists.txt), so libwayland's calls come here; all other requests go on to libwayland's
// own. A workaround, listed in docs/platform_workarounds.md.
#include <wayland-client-core.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

using Marshal = wl_proxy* (*)(wl_proxy*, uint32_t, const wl_interface*, uint32_t, uint32_t, wl_argument*);
using ClassOf = const char* (*)(wl_proxy*);

// Request numbers of xdg_toplevel in the stable xdg-shell protocol, which only ever appends requests.
constexpr uint32_t kSetMaximized = 9;
constexpr uint32_t kSetFullscreen = 11;

// libwayland's own functions: it is loaded by the time it calls here.
template <typename Function>
Function fromLibwayland(const char* name) {
    void* library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_NOLOAD);
    return library == nullptr ? nullptr : reinterpret_cast<Function>(dlsym(library, name));
}

bool asksForAnotherSize(wl_proxy* proxy, uint32_t opcode) {
    if (opcode != kSetMaximized && opcode != kSetFullscreen) return false;
    static const auto classOf = fromLibwayland<ClassOf>("wl_proxy_get_class");
    return classOf != nullptr && std::strcmp(classOf(proxy), "xdg_toplevel") == 0;
}

}  // namespace

extern "C" wl_proxy* wl_proxy_marshal_array_flags(wl_proxy* proxy, uint32_t opcode, const wl_interface* interface,
                                                  uint32_t version, uint32_t flags, wl_argument* args) {
    static const auto marshal = fromLibwayland<Marshal>("wl_proxy_marshal_array_flags");
    if (marshal == nullptr) std::abort();  // only libwayland calls here, so it is loaded
    // Neither request makes an object or ends one: there is nothing to return or to destroy.
    if (asksForAnotherSize(proxy, opcode)) return nullptr;
    return marshal(proxy, opcode, interface, version, flags, args);
}
