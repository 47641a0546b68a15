#pragma once
// The built libpemba.so loaded as a client loads it, with the registry hives of a temporary
// config folder, and a private network namespace for the click-to-call datagram.

#include <dlfcn.h>
#include <net/if.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/com/com_types.h"
#include "support/private_network.h"
#include "support/temp_dir.h"

namespace orvane::test {

// Points the registry at a temporary config folder for the object's lifetime.
class TemporaryConfig {
  public:
    TemporaryConfig() {
        const char* old = std::getenv("XDG_CONFIG_HOME");
        if (old != nullptr) {
            saved_ = old;
            had_ = true;
        }
        ::setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1);
    }
    ~TemporaryConfig() {
        if (had_) {
            ::setenv("XDG_CONFIG_HOME", saved_.c_str(), 1);
        } else {
            ::unsetenv("XDG_CONFIG_HOME");
        }
    }
    std::filesystem::path classesRootFile() const {
        return dir_.path() / "orvane" / "registry" / "HKEY_CLASSES_ROOT.reg";
    }

  private:
    TempDir dir_;
    std::string saved_;
    bool had_ = false;
};

class PembaModule {
  public:
    explicit PembaModule(const char* path) : handle_(::dlopen(path, RTLD_NOW | RTLD_LOCAL)) {
        if (handle_ == nullptr) {
            throw std::runtime_error(::dlerror());
        }
        getClassObject = symbol<platform::com::DllGetClassObjectFn>("DllGetClassObject");
        canUnloadNow = symbol<platform::com::DllCanUnloadNowFn>("DllCanUnloadNow");
        registerServer = symbol<platform::com::DllRegisterServerFn>("DllRegisterServer");
        unregisterServer = symbol<platform::com::DllRegisterServerFn>("DllUnregisterServer");
    }
    ~PembaModule() { ::dlclose(handle_); }
    PembaModule(const PembaModule&) = delete;
    PembaModule& operator=(const PembaModule&) = delete;

    platform::com::DllGetClassObjectFn getClassObject = nullptr;
    platform::com::DllCanUnloadNowFn canUnloadNow = nullptr;
    platform::com::DllRegisterServerFn registerServer = nullptr;
    platform::com::DllRegisterServerFn unregisterServer = nullptr;

  private:
    template <typename F>
    F symbol(const char* name) {
        auto* found = reinterpret_cast<F>(::dlsym(handle_, name));
        if (found == nullptr) {
            throw std::runtime_error(std::string("missing export ") + name);
        }
        return found;
    }
    void* handle_;
};

// Runs `body` on a thread of its own in a new network namespace whose loopback is up, so fixed
// ports are free whatever else runs on the machine. False (body not run) without the right.
inline bool RunInPrivateNetwork(const std::function<void()>& body) {
    bool ran = false;
    std::thread worker([&] {
        // A namespace change of one thread leaves the rest of the process where it was.
        if (!EnterPrivateNetwork()) {
            return;
        }
        ran = true;
        body();
    });
    worker.join();
    return ran;
}

}  // namespace orvane::test
