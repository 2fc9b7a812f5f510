#include "toolkit/PrintServiceAccess.h"

#include <cups/cups.h>
#include <dlfcn.h>

namespace toolkit {

namespace {

// A function of libcups as the instance already in the process has it,
// typed by the library's own header; null where there is none.
template <typename Function>
Function *loadedFunction(void *library, const char *name)
{
    return reinterpret_cast<Function *>(dlsym(library, name));
}

} // namespace

ServiceStatus lastServiceStatus()
{
    // The answers are those to Qt's requests, made through the libcups that
    // Qt's print support loads with its print plugin: that instance is asked.
    // The program does not link libcups itself, which would load it and the
    // 19 libraries it needs at every start; where it is not loaded, nothing
    // has asked the print service anything.
    ServiceStatus status;
    void *library = dlopen("libcups.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (!library)
        return status;
    const auto lastError = loadedFunction<decltype(cupsLastError)>(library, "cupsLastError");
    const auto lastErrorString = loadedFunction<decltype(cupsLastErrorString)>(library, "cupsLastErrorString");
    if (lastError)
        status.code = int(lastError());
    if (lastErrorString) {
        if (const char *text = lastErrorString())
            status.text = QString::fromUtf8(text);
    }
    dlclose(library);
    return status;
}

} // namespace toolkit
