#pragma once
// The pointer of the X server itself, moved and its buttons pressed as a user's mouse does, through
// the server's XTEST extension: the window manager sees these events as it sees a user's, unlike
// the events QTest gives a widget. Only on the xcb platform of a server with XTEST (Xvfb has it).
#include <QGuiApplication>
#include <QPoint>
#include <QWindow>
#include <QTest>

#include <functional>

#ifdef KV_HAVE_XCB
#include <xcb/xcb.h>
#include <xcb/xcbext.h>
#endif

#include <cstring>
#include <sys/uio.h>

namespace KvXPointer {

#ifdef KV_HAVE_XCB
inline xcb_connection_t* Connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

inline bool HasXTest()
{
    xcb_connection_t* c = Connection();
    if (!c)
        return false;
    const char name[] = "XTEST";
    xcb_query_extension_reply_t* reply =
        xcb_query_extension_reply(c, xcb_query_extension(c, sizeof name - 1, name), nullptr);
    const bool present = reply && reply->present;
    free(reply);
    return present;
}

// One XTEST FakeInput request: type 4 a button press, 5 a release, 6 a motion to (x, y) of the screen.
inline void FakeInput(uint8_t AType, uint8_t ADetail, QPoint AAt = QPoint())
{
    xcb_connection_t* c = Connection();
    if (!c)
        return;
    struct {
        uint8_t major, minor;
        uint16_t length;
        uint8_t type, detail;
        uint8_t pad0[2];
        uint32_t time, root;
        uint8_t pad1[8];
        int16_t x, y;
        uint8_t pad2[7];
        uint8_t deviceid;
    } request;
    std::memset(&request, 0, sizeof request);
    request.type = AType;
    request.detail = ADetail;
    request.x = int16_t(AAt.x());
    request.y = int16_t(AAt.y());
    static xcb_extension_t xtest = {"XTEST", 0};
    const xcb_protocol_request_t kind = {2, &xtest, 2 /* FakeInput */, 1};
    struct iovec parts[4];
    parts[2].iov_base = &request;
    parts[2].iov_len = sizeof request;
    parts[3].iov_base = nullptr;
    parts[3].iov_len = 0;
    xcb_send_request(c, 0, parts + 2, &kind);
    xcb_flush(c);
}

// Where the X server has a window's top left corner on the screen, whatever the program believes.
inline QPoint ScreenPosition(WId AWindow)
{
    xcb_connection_t* c = Connection();
    if (!c)
        return {};
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, xcb_window_t(AWindow), screen->root, 0, 0), nullptr);
    const QPoint at = reply ? QPoint(reply->dst_x, reply->dst_y) : QPoint();
    free(reply);
    return at;
}
#else
inline bool HasXTest() { return false; }
inline void FakeInput(uint8_t, uint8_t, QPoint = QPoint()) {}
inline QPoint ScreenPosition(WId) { return {}; }
#endif

// Moves the pointer to a point of the screen and lets the program see it.
inline void MoveTo(QPoint AAt)
{
    FakeInput(6, 0, AAt);
    QTest::qWait(30);
}

inline void Press(int AButton)
{
    FakeInput(4, uint8_t(AButton));
    QTest::qWait(30);
}

inline void Release(int AButton)
{
    FakeInput(5, uint8_t(AButton));
    QTest::qWait(30);
}

// A drag with the left button from one point of the screen to another, in steps, as a hand makes it.
// Given where the dragged window stands (AWindowAt), the drag waits as a hand would: until the
// program has taken the press, and after each step until the window has followed it. A window
// manager that takes the move over only after the first step has begun loses no more than that
// first step of one pixel, so a loaded machine moves the window as far as an idle one.
inline void Drag(QPoint AFrom, QPoint ATo, const std::function<QPoint()>& AWindowAt = {})
{
    MoveTo(AFrom);
    if (!AWindowAt) {
        Press(1);
        for (int i = 1; i <= 5; ++i)
            MoveTo(AFrom + (ATo - AFrom) * i / 5);
        Release(1);
        QTest::qWait(100);
        return;
    }
    bool pressed = false;
    struct PressSeen : QObject {
        bool* Seen;
        explicit PressSeen(bool* ASeen) : Seen(ASeen) {}
        bool eventFilter(QObject*, QEvent* AEvent) override
        {
            if (AEvent->type() == QEvent::MouseButtonPress)
                *Seen = true;
            return false;
        }
    } filter(&pressed);
    qApp->installEventFilter(&filter);
    Press(1);
    (void)QTest::qWaitFor([&] { return pressed; }, 5000);
    qApp->removeEventFilter(&filter);
    const QPoint start = AWindowAt();
    const QPoint nudge(ATo.x() >= AFrom.x() ? 1 : -1, 0);
    MoveTo(AFrom + nudge);
    bool following = QTest::qWaitFor([&] { return AWindowAt() == start + nudge; }, 5000);
    const QPoint origin = following ? start : AWindowAt() - nudge;
    for (int i = 1; i <= 5; ++i) {
        const QPoint step = (ATo - AFrom) * i / 5;
        MoveTo(AFrom + step);
        (void)QTest::qWaitFor([&] { return AWindowAt() == origin + step; }, 5000);
    }
    Release(1);
    QTest::qWait(100);
}

} // namespace KvXPointer
