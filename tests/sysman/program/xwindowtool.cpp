// Helper of the screenshot test, a plain X client: waits for the top-level window with the
// given title to be shown and painted, saves it as PNG and asks it to close, as a window
// manager would. Usage: xwindowtool <title> <png path>
#include <QByteArray>
#include <QImage>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

namespace {

template<typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(qstrlen(name)), name), nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QByteArray windowName(xcb_connection_t *c, xcb_window_t w)
{
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr),
        &std::free);
    if (!reply)
        return {};
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

// Every top-level window of this private server is the program's.
template<typename Visit>
void forEachTopLevel(xcb_connection_t *c, xcb_window_t root, Visit visit)
{
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr), &std::free);
    if (!tree)
        return;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
        visit(children[i]);
}

bool isViewable(xcb_connection_t *c, xcb_window_t w)
{
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr), &std::free);
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

std::optional<xcb_window_t> findViewable(xcb_connection_t *c, xcb_window_t root, const QByteArray &title)
{
    std::optional<xcb_window_t> found;
    forEachTopLevel(c, root, [&](xcb_window_t w) {
        if (!found && isViewable(c, w) && windowName(c, w) == title)
            found = w;
    });
    return found;
}

QImage grab(xcb_connection_t *c, xcb_window_t w)
{
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr), &std::free);
    if (!geometry)
        return {};
    Reply<xcb_get_image_reply_t> image(
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, 0, 0, geometry->width,
                                          geometry->height, ~0u),
                            nullptr),
        &std::free);
    if (!image || image->depth != 24)
        return {};
    // 24-bit visuals come as 32-bit little-endian pixels.
    const QImage view(xcb_get_image_data(image.get()), geometry->width, geometry->height,
                      geometry->width * 4, QImage::Format_RGB32);
    return view.copy();
}

bool isPainted(const QImage &image)
{
    if (image.isNull())
        return false;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            if (image.pixel(x, y) != first)
                return true;
        }
    }
    return false;
}

// On a loaded machine the toolkit's event thread can queue an event without waking the idle
// program, and nothing else would: any further event wakes it, an expose also repaints.
void nudge(xcb_connection_t *c, xcb_window_t w)
{
    xcb_expose_event_t event{};
    event.response_type = XCB_EXPOSE;
    event.window = w;
    event.width = 1;
    event.height = 1;
    xcb_send_event(c, 0, w, XCB_EVENT_MASK_EXPOSURE, reinterpret_cast<const char *>(&event));
}

void nudgeAll(xcb_connection_t *c, xcb_window_t root)
{
    forEachTopLevel(c, root, [c](xcb_window_t w) { nudge(c, w); });
    xcb_flush(c);
}

void printViewable(xcb_connection_t *c, xcb_window_t root)
{
    forEachTopLevel(c, root, [c](xcb_window_t w) {
        if (isViewable(c, w))
            std::fprintf(stderr, "viewable: \"%s\"\n", windowName(c, w).constData());
    });
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return 64;
    const QByteArray title = argv[1];
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fputs("cannot connect to the X server\n", stderr);
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;

    // Painted, and the same on two grabs in a row: a grab can catch a half-copied frame.
    QImage image;
    QImage previous;
    std::optional<xcb_window_t> window;
    for (int attempt = 0; attempt < 600 && !(isPainted(image) && image == previous); ++attempt) {
        QThread::msleep(100);
        previous = image;
        window = findViewable(c, root, title);
        image = window ? grab(c, *window) : QImage();
        if (attempt % 10 == 9)
            nudgeAll(c, root);
    }
    if (!window || !isPainted(image) || image != previous) {
        std::fprintf(stderr, "window not shown (found: %d, painted: %d, settled: %d)\n", int(bool(window)),
                     int(isPainted(image)), int(image == previous));
        printViewable(c, root);
        return 3;
    }
    if (!image.save(QString::fromLocal8Bit(argv[2]), "PNG"))
        return 4;

    // Asked again until the window goes, for the same reason as the nudges.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = *window;
    event.type = atom(c, "WM_PROTOCOLS");
    event.data.data32[0] = atom(c, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    for (int attempt = 0; attempt < 60 && findViewable(c, root, title) == window; ++attempt) {
        if (attempt % 10 == 0) {
            xcb_send_event(c, 0, *window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
            xcb_flush(c);
        }
        QThread::msleep(100);
    }
    const bool closed = findViewable(c, root, title) != window;
    xcb_disconnect(c);
    if (!closed) {
        std::fputs("window not closed\n", stderr);
        return 5;
    }
    return 0;
}
