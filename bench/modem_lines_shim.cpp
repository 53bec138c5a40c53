// Preloaded into the serial terminals the benchmark compares the window with
// (LD_PRELOAD), so that they keep a pseudo-terminal open as they keep a real
// adapter open. A pseudo-terminal has no modem lines: asking for them fails,
// and both close the port on that; here they read all lines low and setting
// them succeeds. GtkTerm also looks its port up in udev and closes it when
// udev knows no such device; it is then given the pseudo-terminal multiplexer's
// record. Every other call passes through unchanged.
#include <dlfcn.h>
#include <sys/ioctl.h>

#include <cstdarg>

namespace {

template <typename Function>
Function* Next(const char* name)
{
    return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

bool SetsModemLines(unsigned long request)
{
    return request == TIOCMSET || request == TIOCMBIS || request == TIOCMBIC;
}

} // namespace

extern "C" int ioctl(int fd, unsigned long request, ...) noexcept
{
    std::va_list arguments;
    va_start(arguments, request);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    static auto* const next = Next<int(int, unsigned long, void*)>("ioctl");
    const int result = next(fd, request, argument);
    if (result < 0 && request == TIOCMGET) {
        *static_cast<int*>(argument) = 0;
        return 0;
    }
    return result < 0 && SetsModemLines(request) ? 0 : result;
}

struct GUdevClient;
struct GUdevDevice;

extern "C" GUdevDevice* g_udev_client_query_by_device_file(GUdevClient* client, const char* file)
{
    static auto* const next =
        Next<GUdevDevice*(GUdevClient*, const char*)>("g_udev_client_query_by_device_file");
    GUdevDevice* device = next(client, file);
    return device ? device : next(client, "/dev/ptmx");
}
