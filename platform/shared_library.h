#pragma once
// Libraries opened on first use rather than at start: what an idle process never calls should
// not be mapped and relocated into it. Handles stay open for the life of the process.

#include <dlfcn.h>

namespace orvane::platform {

// The library by its versioned file name, or nullptr.
inline void* OpenSharedLibrary(const char* soname) {
    return ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
}

// Looks the function up by name into *out; false when the library lacks it.
template <typename Function>
bool ResolveFunction(void* library, const char* name, Function* out) {
    *out = library != nullptr ? reinterpret_cast<Function>(::dlsym(library, name)) : nullptr;
    return *out != nullptr;
}

}  // namespace orvane::platform
