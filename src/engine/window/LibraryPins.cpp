/*
 * Gathers the names of the loaded shared libraries, then reopens each with flags that load nothing
 * new but forbid unloading.
 */
#include "engine/window/LibraryPins.h"

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>
#endif

namespace engine {

void pinLoadedLibrariesForLeakReports() {
#if defined(__SANITIZE_ADDRESS__)
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            if (info->dlpi_name && *info->dlpi_name) static_cast<std::vector<std::string>*>(out)->push_back(info->dlpi_name);
            // Zero continues the walk; another value would stop it at this library.
            return 0;
        },
        &names);
    // The handles are never closed: each library stays until exit.
    for (const std::string& name : names) dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
#endif
}

}  // namespace engine
