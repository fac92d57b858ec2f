// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/system/RootWindowWallpaper.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include <signal.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>

#include "platform/system/X11Connection.h"

namespace {

// Rows sent per XPutImage: keeps the client-side buffer small.
constexpr int kStripRows = 128;

int MaskShift(unsigned long mask)
{
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

int MaskBits(unsigned long mask)
{
    int bits = 0;
    mask >>= MaskShift(mask);
    while (mask & 1) {
        mask >>= 1;
        ++bits;
    }
    return bits;
}

unsigned long ScaleChannel(int value, unsigned long mask)
{
    const int bits = MaskBits(mask);
    if (bits == 0)
        return 0;
    const unsigned long v =
        bits >= 8 ? static_cast<unsigned long>(value) << (bits - 8) : static_cast<unsigned long>(value) >> (8 - bits);
    return (v << MaskShift(mask)) & mask;
}

// True when the visual's pixels are the image's 32-bit words as they are.
bool isPlainLayout(const XImage* image, const Visual* visual)
{
    return image->bits_per_pixel == 32 && image->byte_order == LSBFirst && visual->red_mask == 0xff0000 &&
           visual->green_mask == 0xff00 && visual->blue_mask == 0xff && QSysInfo::ByteOrder == QSysInfo::LittleEndian;
}

// Copies the image into a drawable of the screen's visual, a strip of rows
// at a time. The common 24-bit TrueColor layout sends the image's rows as
// they are; other layouts are converted pixel by pixel.
bool PutImage(Display* display, Drawable target, GC gc, Visual* visual, int depth, const QImage& rgb32)
{
    const int width = rgb32.width();
    const int height = rgb32.height();
    std::vector<char> converted;
    for (int top = 0; top < height; top += kStripRows) {
        const int rows = std::min(kStripRows, height - top);
        XImage* strip = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                                     static_cast<unsigned>(width), static_cast<unsigned>(rows), 32, 0);
        if (!strip)
            return false;
        if (isPlainLayout(strip, visual) && strip->bytes_per_line == rgb32.bytesPerLine()) {
            // The image's own rows are what the server takes: sent as they are.
            strip->data = const_cast<char*>(reinterpret_cast<const char*>(rgb32.constScanLine(top)));
        } else {
            converted.resize(static_cast<size_t>(strip->bytes_per_line) * static_cast<size_t>(rows));
            strip->data = converted.data();
            for (int y = 0; y < rows; ++y) {
                const auto* source = reinterpret_cast<const quint32*>(rgb32.constScanLine(top + y));
                for (int x = 0; x < width; ++x) {
                    const QRgb c = source[x];
                    XPutPixel(strip, x, y,
                              ScaleChannel(qRed(c), visual->red_mask) | ScaleChannel(qGreen(c), visual->green_mask) |
                                  ScaleChannel(qBlue(c), visual->blue_mask));
                }
            }
        }
        XPutImage(display, target, gc, strip, 0, 0, 0, top, static_cast<unsigned>(width), static_cast<unsigned>(rows));
        strip->data = nullptr; // not Xlib's to free
        XDestroyImage(strip);
    }
    return true;
}

// The window's class (WM_CLASS), "instance/class", or its id in hex.
QString DescribeWindow(Display* display, Window window)
{
    XClassHint hint{nullptr, nullptr};
    QString text;
    if (XGetClassHint(display, window, &hint)) {
        text = QString::fromLocal8Bit(hint.res_class ? hint.res_class : hint.res_name ? hint.res_name : "");
        if (hint.res_name)
            XFree(hint.res_name);
        if (hint.res_class)
            XFree(hint.res_class);
    }
    if (text.isEmpty())
        text = QStringLiteral("window 0x%1").arg(static_cast<qulonglong>(window), 0, 16);
    return text;
}

// True when the window is shown, of the desktop type, and covers one of the
// monitors (any size when no monitor is known).
bool IsCoveringDesktopWindow(const X11Connection& x, Window window, Atom desktopType, const QList<QRect>& monitors)
{
    const QList<unsigned long> types = x.CardinalProperty(window, "_NET_WM_WINDOW_TYPE", XA_ATOM);
    if (!types.contains(desktopType))
        return false;
    const std::optional<QRect> area = x.ShownArea(window);
    if (!area)
        return false;
    if (monitors.isEmpty())
        return true;
    for (const QRect& monitor : monitors) {
        if (area->contains(monitor))
            return true;
    }
    return false;
}

// True when the pixmap was left by a setter that has ended, so that freeing
// it (with its client) takes nothing from anyone. The X-Resource extension
// names the client that made it and that client's process: a pixmap of a
// process that still runs stays (a desktop program such as caja keeps
// drawing with its retained pixmap, and ending its client ends the program
// with BadDrawable). A pixmap this process left in an earlier update is
// ours to free. Where the owner cannot be told (no extension, a client over
// the network), the usual convention stands: both properties name it.
bool LeftByFinishedSetter(Display* display, XID pixmap)
{
    int eventBase = 0;
    int errorBase = 0;
    if (!XResQueryExtension(display, &eventBase, &errorBase))
        return true;
    int count = 0;
    XResClient* clients = nullptr;
    // XResQueryClients answers like Xlib (non-zero on success),
    // XResQueryClientIds with Success.
    if (!XResQueryClients(display, &count, &clients))
        return true;
    XID base = 0;
    bool found = false;
    for (int i = 0; i < count && !found; ++i) {
        if ((pixmap & ~clients[i].resource_mask) == clients[i].resource_base) {
            base = clients[i].resource_base;
            found = true;
        }
    }
    if (clients)
        XFree(clients);
    if (!found || base == 0)
        return false; // no client holds it any more: nothing to free
    XResClientIdSpec spec{base, XRES_CLIENT_ID_PID_MASK};
    long idCount = 0;
    XResClientIdValue* ids = nullptr;
    pid_t owner = -1;
    if (XResQueryClientIds(display, 1, &spec, &idCount, &ids) == Success) {
        for (long i = 0; i < idCount; ++i) {
            if (ids[i].spec.client == base && XResGetClientPid(&ids[i]) > 0)
                owner = XResGetClientPid(&ids[i]);
        }
        XResClientIdsDestroy(idCount, ids);
    }
    if (owner <= 0 || owner == getpid())
        return true;
    // The process id is that of the server's machine: only a local one can
    // be asked. A process that is gone (ESRCH) left the pixmap behind.
    return kill(owner, 0) != 0 && errno == ESRCH;
}

} // namespace

QSize RootWindowWallpaper::RootSize()
{
    X11Connection x;
    if (!x)
        return {};
    const int screen = DefaultScreen(x.GetDisplay());
    return {DisplayWidth(x.GetDisplay(), screen), DisplayHeight(x.GetDisplay(), screen)};
}

int RootWindowWallpaper::WorkspaceCount()
{
    X11Connection x;
    if (!x)
        return 1;
    const QList<unsigned long> count = x.CardinalProperty(x.Root(), "_NET_NUMBER_OF_DESKTOPS", XA_CARDINAL);
    // A bound against a nonsense value: pcmanfm keeps a name per workspace.
    return count.isEmpty() ? 1 : int(std::clamp<unsigned long>(count[0], 1, 64));
}

void RootWindowWallpaper::AnnounceCurrentWorkspace()
{
    X11Connection x;
    if (!x)
        return;
    const QList<unsigned long> current = x.CardinalProperty(x.Root(), "_NET_CURRENT_DESKTOP", XA_CARDINAL);
    if (current.isEmpty())
        return;
    const unsigned long value = current[0];
    XChangeProperty(x.GetDisplay(), x.Root(), x.GetAtom("_NET_CURRENT_DESKTOP"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
    x.SyncAndTakeError();
}

QString RootWindowWallpaper::FindDesktopWindow(const QList<QRect>& monitors)
{
    X11Connection x;
    if (!x)
        return {};
    Display* display = x.GetDisplay();
    const Atom desktopType = x.GetAtom("_NET_WM_WINDOW_TYPE_DESKTOP", true);
    if (desktopType == None)
        return {}; // no client ever named the type: no such window
    // Top-level windows, and one level below them: a window manager puts its
    // frame between the root and the desktop's window.
    QString found;
    Window rootReturn = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, x.Root(), &rootReturn, &parent, &children, &count))
        return {};
    for (unsigned i = 0; i < count && found.isEmpty(); ++i) {
        if (IsCoveringDesktopWindow(x, children[i], desktopType, monitors)) {
            found = DescribeWindow(display, children[i]);
            break;
        }
        Window* inner = nullptr;
        unsigned innerCount = 0;
        if (XQueryTree(display, children[i], &rootReturn, &parent, &inner, &innerCount)) {
            for (unsigned j = 0; j < innerCount; ++j) {
                if (IsCoveringDesktopWindow(x, inner[j], desktopType, monitors)) {
                    found = DescribeWindow(display, inner[j]);
                    break;
                }
            }
            if (inner)
                XFree(inner);
        }
    }
    if (children)
        XFree(children);
    // Windows may vanish while we look (BadWindow): no failure.
    x.SyncAndTakeError();
    return found;
}

SystemResult RootWindowWallpaper::Show(const QImage& image)
{
    if (image.isNull())
        return SystemResult::Failure(QStringLiteral("The wallpaper image is empty."));
    X11Connection x;
    if (!x)
        return SystemResult::Failure(QStringLiteral("There is no X display."));
    Display* display = x.GetDisplay();
    const int screen = DefaultScreen(display);
    const Window root = x.Root();
    const int depth = DefaultDepth(display, screen);
    Visual* visual = DefaultVisual(display, screen);
    if (visual->c_class != TrueColor && visual->c_class != DirectColor)
        return SystemResult::Failure(QStringLiteral("The X display has no true-colour visual."));
    const int rootWidth = DisplayWidth(display, screen);
    const int rootHeight = DisplayHeight(display, screen);
    const QImage rgb32 = image.convertToFormat(QImage::Format_RGB32);

    // The image in a pixmap of the root's size; one of another size is put
    // in a pixmap of its own first, then tiled over it.
    const bool rootSized = rgb32.width() == rootWidth && rgb32.height() == rootHeight;
    const Pixmap pixmap = XCreatePixmap(display, root, static_cast<unsigned>(rootWidth),
                                        static_cast<unsigned>(rootHeight), static_cast<unsigned>(depth));
    const Pixmap tile = rootSized ? pixmap
                                  : XCreatePixmap(display, root, static_cast<unsigned>(rgb32.width()),
                                                  static_cast<unsigned>(rgb32.height()), static_cast<unsigned>(depth));
    GC gc = XCreateGC(display, pixmap, 0, nullptr);
    const auto freeTile = [&] {
        if (tile != pixmap)
            XFreePixmap(display, tile);
    };
    if (x.SyncAndTakeError() != 0) {
        XFreeGC(display, gc);
        freeTile();
        XFreePixmap(display, pixmap);
        return SystemResult::Failure(QStringLiteral("The X server could not make the wallpaper pixmap."));
    }
    bool ok = PutImage(display, tile, gc, visual, depth, rgb32);
    if (!rootSized) {
        XSetTile(display, gc, tile);
        XSetFillStyle(display, gc, FillTiled);
        XSetTSOrigin(display, gc, 0, 0);
        XFillRectangle(display, pixmap, gc, 0, 0, static_cast<unsigned>(rootWidth), static_cast<unsigned>(rootHeight));
    }
    XFreeGC(display, gc);
    freeTile();
    if (!ok || x.SyncAndTakeError() != 0) {
        XFreePixmap(display, pixmap);
        return SystemResult::Failure(QStringLiteral("The wallpaper could not be drawn into its pixmap."));
    }

    // The previous setter's pixmap: freed by ending its kept-alive client,
    // but only when both properties name it (the convention of setters like
    // this one) and its owner has ended.
    const Atom rootPmap = x.GetAtom("_XROOTPMAP_ID");
    const Atom esetroot = x.GetAtom("ESETROOT_PMAP_ID");
    const QList<unsigned long> oldRoot = x.CardinalProperty(root, "_XROOTPMAP_ID", XA_PIXMAP);
    const QList<unsigned long> oldEsetroot = x.CardinalProperty(root, "ESETROOT_PMAP_ID", XA_PIXMAP);

    XSetWindowBackgroundPixmap(display, root, pixmap);
    XClearWindow(display, root);
    const unsigned long id = pixmap;
    XChangeProperty(display, root, rootPmap, XA_PIXMAP, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&id), 1);
    XChangeProperty(display, root, esetroot, XA_PIXMAP, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&id), 1);
    if (!oldEsetroot.isEmpty() && oldEsetroot[0] != 0 && oldEsetroot[0] != id &&
        (oldRoot.isEmpty() || oldRoot[0] == oldEsetroot[0]) &&
        LeftByFinishedSetter(display, static_cast<XID>(oldEsetroot[0]))) {
        XKillClient(display, static_cast<XID>(oldEsetroot[0]));
    }
    // Keep the pixmap after this connection (and the program) ends.
    XSetCloseDownMode(display, RetainPermanent);
    // A failed kill of an already freed pixmap (BadValue) is no failure.
    x.SyncAndTakeError();
    return SystemResult::Ok();
}
