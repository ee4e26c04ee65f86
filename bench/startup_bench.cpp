// Start-up time of the terminal: from starting the process to its main window
// mapped and painted, seen from outside on a private X server, against peer
// terminals started the same way in the same run. The program itself carries
// no timing hooks: the watcher is an ordinary X client that waits for the map
// of the window with the expected title and then for its contents to show more
// than one colour (a window not yet painted is one flat background).
//
//   startup_bench [RUNS]        median and worst of RUNS starts (default 15)
//   startup_bench --check PROG  one start of PROG as it is; exit status 0 when
//                               its main window painted, anything on its
//                               standard error is shown

#include "benchprocess.h"
#include "version.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace Tarvelink::Bench;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr const char *MainTitle = Tarvelink::ProgramCaption;
constexpr auto RunTimeout = std::chrono::seconds(10);

struct Program {
    std::string label;
    std::vector<std::string> argv;
    std::string title; // part of the main window's title
};

struct Sample {
    double mappedMs = 0;
    double paintedMs = 0;
};

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

bool OnPath(const std::string &name) {
    const char *path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0)
            return true;
    return false;
}

std::string ReadAll(const fs::path &file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Watcher {
public:
    ~Watcher() {
        if (m_c)
            xcb_disconnect(m_c);
    }

    bool Connect(const std::string &display) {
        m_c = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(m_c))
            return false;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        const xcb_query_extension_reply_t *damage = xcb_get_extension_data(m_c, &xcb_damage_id);
        if (!damage || !damage->present)
            return false;
        m_damageNotify = damage->first_event + XCB_DAMAGE_NOTIFY;
        free(xcb_damage_query_version_reply(m_c, xcb_damage_query_version(m_c, 1, 1), nullptr));
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_c, m_root, XCB_CW_EVENT_MASK, &mask);
        m_netWmName = Atom("_NET_WM_NAME");
        m_utf8 = Atom("UTF8_STRING");
        xcb_flush(m_c);
        return true;
    }

    // Starts the program and waits for its main window, painted; nothing when
    // it ends or times out first. The program is stopped before returning.
    std::optional<Sample> Measure(const Program &program, const std::string &display, int errFd) {
        const Clock::time_point start = Clock::now();
        const pid_t pid = Spawn(program.argv, display, errFd);
        std::optional<Sample> sample = Wait(program.title, start, pid);
        Stop(pid);
        if (m_window != XCB_NONE)
            WaitDestroyed();
        return sample;
    }

private:
    using Event = std::unique_ptr<xcb_generic_event_t, decltype(&free)>;

    std::optional<Sample> Wait(const std::string &title, Clock::time_point start, pid_t pid) {
        m_window = XCB_NONE;
        Sample sample;
        const Clock::time_point deadline = start + RunTimeout;
        while (Event event = NextEvent(deadline, pid)) {
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_MAP_NOTIFY && m_window == XCB_NONE) {
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event.get());
                if (map->override_redirect || Title(map->window).find(title) == std::string::npos)
                    continue;
                sample.mappedMs = Ms(Clock::now() - start);
                m_window = map->window;
                // Created before the first look, so no drawing between the two is missed.
                m_damage = xcb_generate_id(m_c);
                xcb_damage_create(m_c, m_damage, m_window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
            } else if (type == m_damageNotify && m_window != XCB_NONE) {
                const auto *damage = reinterpret_cast<xcb_damage_notify_event_t *>(event.get());
                if (damage->drawable != m_window)
                    continue;
                xcb_damage_subtract(m_c, m_damage, XCB_NONE, XCB_NONE);
            } else {
                continue;
            }
            if (Painted(m_window)) {
                sample.paintedMs = Ms(Clock::now() - start);
                return sample;
            }
        }
        return std::nullopt;
    }

    // A client slot, and with it its window ids, is reused by the next program;
    // its events must not be taken for the next run's.
    void WaitDestroyed() {
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(2);
        while (Event event = NextEvent(deadline, -1)) {
            const auto *destroy = reinterpret_cast<xcb_destroy_notify_event_t *>(event.get());
            if ((event->response_type & 0x7f) == XCB_DESTROY_NOTIFY && destroy->window == m_window)
                break;
        }
        m_window = XCB_NONE;
    }

    // The next event before the deadline; none when the program has ended.
    Event NextEvent(Clock::time_point deadline, pid_t pid) {
        for (;;) {
            if (xcb_generic_event_t *event = xcb_poll_for_event(m_c))
                return Event(event, &free);
            if (xcb_connection_has_error(m_c) || Clock::now() >= deadline)
                return Event(nullptr, &free);
            if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == pid)
                return Event(nullptr, &free);
            pollfd p{xcb_get_file_descriptor(m_c), POLLIN, 0};
            poll(&p, 1, 20);
        }
    }

    bool Painted(xcb_window_t window) {
        auto *geometry = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, window), nullptr);
        if (!geometry)
            return false;
        const uint16_t width = geometry->width, height = geometry->height;
        free(geometry);
        auto *image = xcb_get_image_reply(
            m_c, xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, width, height, ~0u),
            nullptr);
        if (!image)
            return false;
        const uint8_t *data = xcb_get_image_data(image);
        const int length = xcb_get_image_data_length(image);
        // 32 bits a pixel; the padding byte is left out of the comparison.
        bool varied = false;
        for (int i = 4; i + 3 <= length && !varied; i += 4)
            varied = std::memcmp(data + i, data, 3) != 0;
        free(image);
        return varied;
    }

    std::string Title(xcb_window_t window) {
        for (auto [property, type] :
             {std::pair{m_netWmName, m_utf8},
              std::pair{xcb_atom_t(XCB_ATOM_WM_NAME), xcb_atom_t(XCB_ATOM_STRING)}}) {
            auto *reply = xcb_get_property_reply(
                m_c, xcb_get_property(m_c, 0, window, property, type, 0, 256), nullptr);
            if (!reply)
                continue;
            std::string title(static_cast<const char *>(xcb_get_property_value(reply)),
                              xcb_get_property_value_length(reply));
            free(reply);
            if (!title.empty())
                return title;
        }
        return {};
    }

    xcb_atom_t Atom(const char *name) {
        auto *reply = xcb_intern_atom_reply(
            m_c, xcb_intern_atom(m_c, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
        free(reply);
        return atom;
    }

    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_root = XCB_NONE;
    uint8_t m_damageNotify = 0;
    xcb_atom_t m_netWmName = XCB_NONE;
    xcb_atom_t m_utf8 = XCB_NONE;
    xcb_window_t m_window = XCB_NONE;
    xcb_damage_damage_t m_damage = XCB_NONE;
};

struct Figures {
    double median = 0;
    double worst = 0;
};

Figures Summarise(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.back()};
}

int Check(const std::string &program) {
    XServer server;
    Watcher watcher;
    if (!server.Start() || !watcher.Connect(server.Display())) {
        std::fprintf(stderr, "no private Xvfb with the DAMAGE extension\n");
        return 2;
    }
    const fs::path errors =
        fs::temp_directory_path() / ("startup_check_" + std::to_string(getpid()));
    const int errFd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::optional<Sample> sample =
        watcher.Measure({program, {program}, MainTitle}, server.Display(), errFd);
    close(errFd);
    const std::string said = ReadAll(errors);
    fs::remove(errors);
    if (!said.empty())
        std::printf("%s said:\n%s", program.c_str(), said.c_str());
    if (!sample) {
        std::printf("%s: no painted \"%s\" window within %lld s\n", program.c_str(), MainTitle,
                    static_cast<long long>(RunTimeout.count()));
        return 1;
    }
    std::printf("%s: mapped after %.1f ms, painted after %.1f ms\n", program.c_str(),
                sample->mappedMs, sample->paintedMs);
    return said.empty() ? 0 : 1;
}

int Bench(int runs) {
    // The terminal runs from a folder of its own with the default settings
    // file, so a user's edits (a real device, say) cannot change what is timed.
    const fs::path here = fs::read_symlink("/proc/self/exe").parent_path();
    const fs::path folder =
        fs::temp_directory_path() / ("startup_bench_" + std::to_string(getpid()));
    fs::create_directories(folder);
    fs::copy_file(here / "tarvelink", folder / "tarvelink");
    fs::copy_file(TARVELINK_DEFAULT_INI, folder / "tarvelink.ini");

    std::vector<Program> programs{{"tarvelink", {(folder / "tarvelink").string()}, MainTitle}};
    for (const Program &peer :
         {Program{"cutecom", {"cutecom"}, "CuteCom"}, Program{"gtkterm", {"gtkterm"}, "GTKTerm"}}) {
        if (OnPath(peer.argv[0]))
            programs.push_back(peer);
        else
            std::printf("%s is not installed (apt-get install %s); skipped\n", peer.label.c_str(),
                        peer.label.c_str());
    }

    XServer server;
    Watcher watcher;
    if (!server.Start() || !watcher.Connect(server.Display())) {
        std::fprintf(stderr, "no private Xvfb with the DAMAGE extension\n");
        fs::remove_all(folder);
        return 2;
    }

    std::vector<std::vector<Sample>> samples(programs.size());
    std::vector<bool> failed(programs.size(), false);
    // One start each to warm the page cache, then the runs interleaved so
    // every program meets the same machine.
    for (int run = 0; run <= runs; ++run)
        for (size_t i = 0; i < programs.size(); ++i) {
            if (failed[i])
                continue;
            const std::optional<Sample> sample = watcher.Measure(programs[i], server.Display(), -1);
            if (!sample) {
                std::printf("%s: no painted window within %lld s; left out\n",
                            programs[i].label.c_str(), static_cast<long long>(RunTimeout.count()));
                failed[i] = true;
            } else if (run > 0) {
                samples[i].push_back(*sample);
            }
        }
    fs::remove_all(folder);

    std::printf(
        "Start-up on a private Xvfb %s (1280x1024x24, no window manager), %d runs each after a "
        "warm-up;\nms from starting the process to its main window mapped, and painted "
        "(more than one colour)\n\n",
        server.Display().c_str(), runs);
    std::printf("%-10s %10s %8s %10s %8s %14s\n", "", "mapped", "worst", "painted", "worst",
                "/tarvelink");
    double ours = 0;
    for (size_t i = 0; i < programs.size(); ++i) {
        if (failed[i])
            continue;
        std::vector<double> mapped, painted;
        for (const Sample &s : samples[i]) {
            mapped.push_back(s.mappedMs);
            painted.push_back(s.paintedMs);
        }
        const Figures m = Summarise(mapped), p = Summarise(painted);
        if (i == 0)
            ours = p.median;
        std::printf("%-10s %10.1f %8.1f %10.1f %8.1f %14.2f\n", programs[i].label.c_str(), m.median,
                    m.worst, p.median, p.worst, ours > 0 ? p.median / ours : 0.0);
    }
    return failed[0] ? 1 : 0;
}

} // namespace

int main(int argc, char *argv[]) {
    const bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
    const int runs = argc > 1 && !check ? std::atoi(argv[1]) : 15;
    if (argc > 3 || runs < 1) {
        std::fprintf(stderr, "usage: startup_bench [RUNS] | startup_bench --check PROGRAM\n");
        return 2;
    }
    // What a desktop session provides and toolkits complain about when missing.
    std::string runtime;
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        runtime = (fs::temp_directory_path() / "startup_bench_runtime_XXXXXX").string();
        setenv("XDG_RUNTIME_DIR", mkdtemp(runtime.data()), 1);
    }
    const int status = check ? Check(argv[2]) : Bench(runs);
    if (!runtime.empty())
        fs::remove_all(runtime);
    return status;
}
