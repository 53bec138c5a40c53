/*
 * Runs a private Xvfb, listens on its root window for windows being mapped, and finds the moment a
 * program's window stops changing. WaitSettled gets the window from WaitMapped and then compares
 * grabs of it; SaveImage can write out the window it returns. They share one xcb connection and
 * its event queue, so a map event left from an earlier program would be taken for the next one's
 * unless Forget runs before the launch.
 */
#include "x_screen.h"

#include "process_facts.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

#include <poll.h>

namespace bench {

namespace {

constexpr int kStartTimeoutMs = 10'000;
constexpr int kSmallestWindow = 50; // smaller ones are a toolkit's helpers, never shown

template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

// xcb hands over replies and events as malloc'd memory that the caller frees; a null reply is
// fine, as unique_ptr then skips the deleter.
template <typename Reply>
Owned<Reply> Own(Reply* reply)
{
    return Owned<Reply>(reply, &std::free);
}

// The window's pixels, or nothing when it is gone.
std::optional<std::vector<std::uint8_t>> Grab(xcb_connection_t* connection, xcb_window_t window, int width,
                                              int height)
{
    // X also answers with an error, and so a null reply, when the window is unmapped or the
    // rectangle reaches outside it.
    const auto reply = Own(xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, std::uint16_t(width),
                      std::uint16_t(height), ~0u),
        nullptr));
    if (!reply)
        return std::nullopt;
    const std::uint8_t* data = xcb_get_image_data(reply.get());
    // Copied, because data points into the reply, which is freed on return.
    return std::vector<std::uint8_t>(data, data + xcb_get_image_data_length(reply.get()));
}

} // namespace

XScreen::XScreen(const std::string& errorFile)
    : server_({"Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"},
              errorFile)
{
    // Xvfb writes its display number once it takes connections.
    const std::optional<std::string> number = server_.ReadLine(kStartTimeoutMs);
    if (!number || number->empty())
        throw std::runtime_error("Xvfb did not start; see " + errorFile);
    display_ = ':' + *number;
    connection_ = xcb_connect(display_.c_str(), nullptr);
    if (xcb_connection_has_error(connection_))
        throw std::runtime_error("cannot connect to Xvfb on " + display_);
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    // Reports the mapping of the root's direct children; with no window manager to reparent them,
    // these are the top-level windows.
    const std::uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &events);
    xcb_flush(connection_);
}

XScreen::~XScreen()
{
    xcb_disconnect(connection_);
    server_.Signal(SIGTERM);
    server_.Wait();
}

void XScreen::Forget()
{
    // A round trip, so that every event sent so far has arrived.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_))
        std::free(event);
}

std::optional<xcb_window_t> XScreen::WaitMapped(std::int64_t deadlineNs)
{
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            const auto owned = Own(event);
            // The top bit only marks an event that a client sent with SendEvent, so it is masked
            // off before the comparison.
            if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY)
                continue;
            const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
            if (map->override_redirect)
                continue;
            const auto geometry =
                Own(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, map->window), nullptr));
            if (geometry && geometry->width >= kSmallestWindow && geometry->height >= kSmallestWindow)
                return map->window;
        }
        if (xcb_connection_has_error(connection_))
            throw std::runtime_error("lost the connection to Xvfb");
        const std::int64_t left = deadlineNs - MonotonicNs();
        if (left <= 0)
            return std::nullopt;
        pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
        // Rounded up: 2,500,000 ns left waits at most 3 ms, and less than 1 ms left waits 1 rather
        // than 0, which would spin until the deadline.
        poll(&fd, 1, int(left / 1'000'000) + 1);
    }
}

// One deadline covers both the wait for the window and the wait for its image. With quietMs 500
// and the last change seen at 300 ms, the first equal grab at 800 ms or later returns, with
// settledNs still 300 ms.
std::optional<XScreen::Settled> XScreen::WaitSettled(pid_t pid, int quietMs, int timeoutMs)
{
    const std::int64_t deadline = MonotonicNs() + std::int64_t(timeoutMs) * 1'000'000;
    const std::optional<xcb_window_t> window = WaitMapped(deadline);
    if (!window)
        return std::nullopt;
    const auto geometry = Own(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, *window), nullptr));
    if (!geometry)
        return std::nullopt;

    const std::string process = std::to_string(pid);
    std::vector<std::uint8_t> shown;
    Settled settled{0, 0, *window};
    for (;;) {
        // The size stays the one read before the loop, so grabs compare like for like. Each is a
        // round trip to the server, which paces the loop without a sleep.
        std::optional<std::vector<std::uint8_t>> image = Grab(connection_, *window, geometry->width, geometry->height);
        const std::int64_t now = MonotonicNs();
        if (!image)
            return std::nullopt;
        // shown starts empty, so the first grab with pixels counts as a change and sets the time
        // and the memory.
        if (*image != shown) {
            shown = std::move(*image);
            settled.settledNs = now;
            settled.rssKb = StatusKb(process, "VmRSS");
        } else if (now - settled.settledNs >= std::int64_t(quietMs) * 1'000'000) {
            return settled;
        }
        // Tested after the quiet period, so an image that proves settled in the pass crossing the
        // deadline still counts.
        if (now > deadline)
            return std::nullopt;
    }
}

bool XScreen::SaveImage(xcb_window_t window, const std::string& path)
{
    const auto geometry = Own(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
    if (!geometry)
        return false;
    const std::optional<std::vector<std::uint8_t>> image = Grab(connection_, window, geometry->width, geometry->height);
    const std::size_t pixels = std::size_t(geometry->width) * geometry->height;
    // The loop below reads four bytes for each pixel, so shorter data is refused before the file
    // is opened.
    if (!image || image->size() < 4 * pixels)
        return false;
    // 24-bit pixels come as blue, green, red and a pad byte.
    std::ofstream file(path, std::ios::binary);
    file << "P6\n" << geometry->width << ' ' << geometry->height << "\n255\n";
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t* bgrx = image->data() + 4 * i;
        const char rgb[] = {char(bgrx[2]), char(bgrx[1]), char(bgrx[0])};
        file.write(rgb, sizeof rgb);
    }
    return bool(file);
}

} // namespace bench
