/*
 * Finds out whether an X server takes connections before Qt needs one, and turns a fatal Qt
 * message during start-up into one line on standard error. DisplayCheck does the first in its
 * constructor and leaves the result in its state. FatalStartGuard does the second by installing
 * HoldOrEnd as Qt's message handler; the two share the single Held object behind held(), under its
 * mutex. Because that state is shared, one guard is meant to live at a time.
 */
#include "displaycheck.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include <xcb/xcb.h>

namespace Tarvelink {

namespace {

// Five tries, 20 to 160 ms apart: about a third of a second before a
// display without a server is reported.
constexpr int ConnectTries = 5;
constexpr std::chrono::milliseconds FirstPause{20};

struct HeldMessage {
    QtMsgType type;
    // Copied, because the pointer in the log context need not outlive the handler call.
    QByteArray category;
    QString text;
};

// The guard's state; Qt's message handler is a plain function.
struct Held {
    std::mutex mutex;
    QtMessageHandler previous = nullptr;
    // Only the pointer is kept, so the string must outlive the guard; a literal does.
    const char *program = "";
    std::vector<HeldMessage> messages;
};

Held &held() {
    static Held state;
    return state;
}

void HoldOrEnd(QtMsgType type, const QMessageLogContext &context, const QString &text) {
    Held &state = held();
    const std::lock_guard lock(state.mutex);
    if (type != QtFatalMsg) {
        state.messages.push_back({type, QByteArray(context.category), text});
        return;
    }
    // The first warning says what went wrong ("could not connect to
    // display"); the fatal message after it is Qt's general one.
    QString why = text.section(u'\n', 0, 0);
    for (const HeldMessage &message : state.messages) {
        if (message.type == QtWarningMsg || message.type == QtCriticalMsg) {
            why = message.text.section(u'\n', 0, 0);
            break;
        }
    }
    const QByteArray line =
        QByteArray(state.program) + ": the window cannot be shown: " + why.toLocal8Bit() + '\n';
    std::fputs(line.constData(), stderr);
    std::fflush(stderr);
    // Returning would let Qt abort. _Exit runs no destructors or exit handlers and need not flush
    // streams, hence the fflush before it.
    std::_Exit(1);
}

} // namespace

DisplayCheck::DisplayCheck() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // An unset platform counts as X11 unless WAYLAND_DISPLAY is set; the prefix test also accepts
    // xcb with options, such as "xcb:name=value".
    const bool x11 = platform.isEmpty() ? qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
                                        : platform.startsWith("xcb");
    if (!x11)
        return;
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        m_state = DisplayState::NotNamed;
        return;
    }
    std::chrono::milliseconds pause = FirstPause;
    for (int attempt = 1;; ++attempt) {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection) == 0)
            return;
        // xcb_connect returns an object even on failure, and it must be disconnected to be freed.
        xcb_disconnect(m_connection);
        m_connection = nullptr;
        // The last failure is not followed by a pause, so the waits are 20, 40, 80 and 160 ms, 300
        // ms in all.
        if (attempt == ConnectTries)
            break;
        std::this_thread::sleep_for(pause);
        pause *= 2;
    }
    m_state = DisplayState::NoServer;
}

DisplayCheck::~DisplayCheck() {
    release();
}

void DisplayCheck::release() {
    if (m_connection)
        xcb_disconnect(m_connection);
    // Cleared so that a second call, such as the destructor's after an explicit release(), does
    // nothing.
    m_connection = nullptr;
}

FatalStartGuard::FatalStartGuard(const char *program) {
    Held &state = held();
    const std::lock_guard lock(state.mutex);
    state.program = program;
    state.previous = qInstallMessageHandler(HoldOrEnd);
}

FatalStartGuard::~FatalStartGuard() {
    Held &state = held();
    std::vector<HeldMessage> messages;
    {
        const std::lock_guard lock(state.mutex);
        qInstallMessageHandler(state.previous);
        // Taken out under the lock and replayed after it, so the mutex is not held while the
        // previous handler runs.
        messages.swap(state.messages);
    }
    for (const HeldMessage &message : messages) {
        // Only the category was kept, so replayed messages carry no file, line or function.
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        state.previous(message.type, context, message.text);
    }
}

} // namespace Tarvelink
