// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/system/RootWindowWallpaper.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include "platform/image/ParallelRows.h"
#include "platform/system/X11Connection.h"
// Xlib's macros (Status, None, Bool) last, after every Qt header.
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>
#include <X11/extensions/XShm.h>

namespace {

// The most bytes of pixels converted at a time for one request when the
// pixels go through the connection. Small: the buffer is used again for
// every strip, and fresh memory costs a page fault per 4 KB page (measured
// on a virtual machine: the log-on picture showed in 40-90 ms with 1 MB
// strips, 195-580 ms with 4 MB).
constexpr std::size_t kStripBytes = std::size_t(1) << 20;

// Writes row y of the picture (top row first) as 32-bit 0x00RRGGBB words;
// false when the row cannot be had (a file cut short).
using RowWriter = std::function<bool(int y, quint32* out)>;

// Blue, green, red bytes to 0x00RRGGBB words.
void BgrToScreen(const std::uint8_t* in, int width, quint32* out)
{
    for (int x = 0; x < width; ++x, in += 3)
        out[x] = quint32(in[0]) | quint32(in[1]) << 8 | quint32(in[2]) << 16;
}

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

// True when the visual's pixels are 0x00RRGGBB words in this machine's byte
// order: the common 24-bit TrueColor layout, which takes the rows as they are.
bool IsPlainLayout(const XImage* image, const Visual* visual)
{
    return image->bits_per_pixel == 32 && image->byte_order == LSBFirst && visual->red_mask == 0xff0000 &&
           visual->green_mask == 0xff00 && visual->blue_mask == 0xff && QSysInfo::ByteOrder == QSysInfo::LittleEndian;
}

// Rows per request when the pixels go through the connection: as many as
// the server takes in one request, within the client-side buffer's bound.
int StripRows(Display* display, int bytesPerLine, int height)
{
    long maxWords = XExtendedMaxRequestSize(display);
    if (maxWords <= 0)
        maxWords = XMaxRequestSize(display);
    // The request's own header, with room to spare.
    const std::size_t maxBytes = std::min(std::size_t(maxWords) * 4 - 64, kStripBytes);
    return std::clamp(int(maxBytes / std::size_t(std::max(bytesPerLine, 1))), 1, std::max(height, 1));
}

// Fills rows [top, top + rows) of a strip image of the visual's layout;
// false when a row could not be had.
bool ConvertRows(XImage* strip, bool plain, const Visual* visual, int width, int top, int rows,
                 const RowWriter& writeRow)
{
    if (plain) {
        std::atomic<bool> complete{true};
        ParallelRows(rows, 32, [&](int begin, int end) {
            for (int y = begin; y < end; ++y)
                if (!writeRow(top + y,
                              reinterpret_cast<quint32*>(strip->data + std::ptrdiff_t(y) * strip->bytes_per_line)))
                    complete = false;
        });
        return complete;
    }
    std::vector<quint32> row(static_cast<std::size_t>(width));
    for (int y = 0; y < rows; ++y) {
        if (!writeRow(top + y, row.data()))
            return false;
        for (int x = 0; x < width; ++x) {
            const QRgb c = row[std::size_t(x)];
            XPutPixel(strip, x, y,
                      ScaleChannel(qRed(c), visual->red_mask) | ScaleChannel(qGreen(c), visual->green_mask) |
                          ScaleChannel(qBlue(c), visual->blue_mask));
        }
    }
    return true;
}

// Sends the picture through the connection, a strip of rows per request.
// sentRows, where given, holds rows already in the visual's layout (the
// plain layout only), sentStride bytes apart: they are sent as they are.
bool PutImageRequests(Display* display, Drawable target, GC gc, Visual* visual, int depth, int width, int height,
                      const RowWriter& writeRow, const char* sentRows, std::size_t sentStride)
{
    XImage* probe = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr, 1, 1, 32, 0);
    if (!probe)
        return false;
    const bool plain = IsPlainLayout(probe, visual);
    XDestroyImage(probe);
    if (!plain)
        sentRows = nullptr;
    std::vector<char> converted;
    const int bytesPerLine = sentRows ? int(sentStride) : width * 4;
    const int stripRows = StripRows(display, bytesPerLine, height);
    for (int top = 0; top < height; top += stripRows) {
        const int rows = std::min(stripRows, height - top);
        XImage* strip =
            XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                         static_cast<unsigned>(width), static_cast<unsigned>(rows), 32, sentRows ? bytesPerLine : 0);
        if (!strip)
            return false;
        if (sentRows) {
            strip->data = const_cast<char*>(sentRows + std::ptrdiff_t(top) * std::ptrdiff_t(sentStride));
        } else {
            converted.resize(static_cast<std::size_t>(strip->bytes_per_line) * static_cast<std::size_t>(rows));
            strip->data = converted.data();
            if (!ConvertRows(strip, plain, visual, width, top, rows, writeRow)) {
                strip->data = nullptr;
                XDestroyImage(strip);
                return false;
            }
        }
        XPutImage(display, target, gc, strip, 0, 0, 0, top, static_cast<unsigned>(width), static_cast<unsigned>(rows));
        strip->data = nullptr; // not Xlib's to free
        XDestroyImage(strip);
    }
    return true;
}

// A segment of shared memory that the X server reads the picture from: the
// pixels are written once, straight into it, and the server copies them
// into the pixmap without their passing through the connection.
class SharedPixels
{
  public:
    SharedPixels(Display* display, std::size_t bytes) : m_display(display)
    {
        m_info.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (m_info.shmid < 0)
            return;
        void* address = shmat(m_info.shmid, nullptr, 0);
        if (address == reinterpret_cast<void*>(-1)) {
            shmctl(m_info.shmid, IPC_RMID, nullptr);
            m_info.shmid = -1;
            return;
        }
        m_info.shmaddr = static_cast<char*>(address);
        m_info.readOnly = True;
        // Asked now, answered while the pixels are written.
        m_attached = XShmAttach(display, &m_info) != 0;
        XFlush(display);
    }
    ~SharedPixels()
    {
        Detach();
        if (m_info.shmaddr)
            shmdt(m_info.shmaddr);
        if (m_info.shmid >= 0)
            shmctl(m_info.shmid, IPC_RMID, nullptr);
    }
    SharedPixels(const SharedPixels&) = delete;
    SharedPixels& operator=(const SharedPixels&) = delete;

    char* Data() const { return m_info.shmaddr; }
    XShmSegmentInfo* Info() { return &m_info; }
    bool Asked() const { return m_attached; }
    void Detach()
    {
        if (m_attached)
            XShmDetach(m_display, &m_info);
        m_attached = false;
    }
    // Once the server has attached it (or refused), the segment goes with
    // its last user: nothing is left behind if this process ends early.
    void Release()
    {
        if (m_info.shmid >= 0)
            shmctl(m_info.shmid, IPC_RMID, nullptr);
        m_info.shmid = -1;
    }

  private:
    Display* m_display;
    XShmSegmentInfo m_info{0, -1, nullptr, False};
    bool m_attached = false;
};

// True when shared memory is to carry the pixels: asked for
// (ORVELA_X11_SHM=1) and offered by the server. Not by default: on the
// virtual machines measured, a fresh segment costs the server a page fault
// per 4 KB page it reads (about 140-180 ms of its processor time for a
// 5760 x 1080 picture), where the same pixels through the connection cost
// it 18-22 ms: its request buffer is used again for every request.
bool SharedMemoryOffered(Display* display)
{
    if (qgetenv("ORVELA_X11_SHM") != "1")
        return false;
    int major = 0;
    int minor = 0;
    Bool pixmaps = False;
    return XShmQueryExtension(display) && XShmQueryVersion(display, &major, &minor, &pixmaps);
}

// Copies the picture into a drawable of the screen's visual: through shared
// memory where the server is on this machine and the layout is the plain
// one, else through the connection. Errors are left for the caller's sync.
bool PutPicture(X11Connection& x, Drawable target, GC gc, Visual* visual, int depth, int width, int height,
                const RowWriter& writeRow, const char* sentRows, std::size_t sentStride, bool* usedSharedMemory)
{
    Display* display = x.GetDisplay();
    *usedSharedMemory = false;
    if (SharedMemoryOffered(display)) {
        XImage* image = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, nullptr,
                                        static_cast<unsigned>(width), static_cast<unsigned>(height));
        const bool plain = image && IsPlainLayout(image, visual) && image->bytes_per_line == width * 4;
        if (plain) {
            SharedPixels shared(display, std::size_t(image->bytes_per_line) * std::size_t(height));
            if (shared.Data() && shared.Asked()) {
                image->data = shared.Data();
                image->obdata = reinterpret_cast<char*>(shared.Info());
                std::atomic<bool> complete{true};
                ParallelRows(height, 32, [&](int begin, int end) {
                    for (int y = begin; y < end; ++y)
                        if (!writeRow(y, reinterpret_cast<quint32*>(shared.Data() +
                                                                    std::ptrdiff_t(y) * image->bytes_per_line)))
                            complete = false;
                });
                if (!complete) {
                    image->data = nullptr;
                    XDestroyImage(image);
                    return false;
                }
                XShmPutImage(display, target, gc, image, 0, 0, 0, 0, static_cast<unsigned>(width),
                             static_cast<unsigned>(height), False);
                int error = x.SyncAndTakeError();
                shared.Release();
                *usedSharedMemory = error == 0;
                if (error != 0) {
                    // A server on another machine refuses the segment (the
                    // attach fails): the pixels, written already, then go
                    // through the connection, before the segment goes. A
                    // refused segment's detach fails too: no one's error.
                    shared.Detach();
                    x.SyncAndTakeError();
                    const bool sent = PutImageRequests(display, target, gc, visual, depth, width, height, writeRow,
                                                       shared.Data(), std::size_t(image->bytes_per_line));
                    error = x.SyncAndTakeError();
                    if (!sent)
                        error = BadAlloc;
                }
                image->data = nullptr;
                XDestroyImage(image);
                return error == 0;
            }
        }
        if (image) {
            image->data = nullptr;
            XDestroyImage(image);
        }
    }
    return PutImageRequests(display, target, gc, visual, depth, width, height, writeRow, sentRows, sentStride);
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

bool RootWindowWallpaper::TakesSharedMemory()
{
    X11Connection x;
    if (!x || !SharedMemoryOffered(x.GetDisplay()))
        return false;
    SharedPixels shared(x.GetDisplay(), 4096);
    return shared.Data() && shared.Asked() && x.SyncAndTakeError() == 0;
}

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

namespace {

// True when the pixmap exists with this size and depth.
bool HasSize(X11Connection& x, Pixmap pixmap, int width, int height, int depth)
{
    const std::optional<X11Connection::Geometry> geometry = x.DrawableGeometry(pixmap);
    return geometry && geometry->width == width && geometry->height == height && geometry->depth == depth;
}

// Draws the picture into a pixmap of the root's size: as it is where it has
// that size, else tiled from the top-left corner. False when it could not
// (the server refused a request, or a row could not be had).
bool DrawPicture(X11Connection& x, Pixmap pixmap, int width, int height, const RowWriter& writeRow,
                 const char* sentRows, std::size_t sentStride)
{
    Display* display = x.GetDisplay();
    const int screen = DefaultScreen(display);
    const int depth = DefaultDepth(display, screen);
    Visual* visual = DefaultVisual(display, screen);
    const bool rootSized = width == DisplayWidth(display, screen) && height == DisplayHeight(display, screen);
    const Pixmap tile = rootSized ? pixmap
                                  : XCreatePixmap(display, pixmap, static_cast<unsigned>(width),
                                                  static_cast<unsigned>(height), static_cast<unsigned>(depth));
    GC gc = XCreateGC(display, pixmap, 0, nullptr);
    bool sharedMemory = false;
    const bool ok =
        PutPicture(x, tile, gc, visual, depth, width, height, writeRow, sentRows, sentStride, &sharedMemory);
    if (!rootSized) {
        XSetTile(display, gc, tile);
        XSetFillStyle(display, gc, FillTiled);
        XSetTSOrigin(display, gc, 0, 0);
        XFillRectangle(display, pixmap, gc, 0, 0, static_cast<unsigned>(DisplayWidth(display, screen)),
                       static_cast<unsigned>(DisplayHeight(display, screen)));
    }
    XFreeGC(display, gc);
    if (tile != pixmap)
        XFreePixmap(display, tile);
    // The pixels went by shared memory after a sync: only the tiling since.
    return ok && ((sharedMemory && rootSized) || x.SyncAndTakeError() == 0);
}

// The picture (width x height, its rows given by writeRow; sentRows: the
// same rows in the plain layout where the caller holds them so) becomes the
// root window's background.
SystemResult ShowPicture(int width, int height, const RowWriter& writeRow, const char* sentRows, std::size_t sentStride)
{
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

    // The previous setter's pixmap, named by both properties (the
    // convention of setters like this one): once its owner has ended it is
    // this program's to free, or to draw over again where it has the root's
    // size and depth. Drawing into it spares the server a fresh pixmap,
    // whose first touch costs it a page fault per 4 KB page (most of a
    // showing's time on a virtual machine).
    const Atom rootPmap = x.GetAtom("_XROOTPMAP_ID");
    const Atom esetroot = x.GetAtom("ESETROOT_PMAP_ID");
    const QList<unsigned long> oldRoot = x.CardinalProperty(root, "_XROOTPMAP_ID", XA_PIXMAP);
    const QList<unsigned long> oldEsetroot = x.CardinalProperty(root, "ESETROOT_PMAP_ID", XA_PIXMAP);
    Pixmap left = 0;
    if (!oldEsetroot.isEmpty() && oldEsetroot[0] != 0 && (oldRoot.isEmpty() || oldRoot[0] == oldEsetroot[0]) &&
        LeftByFinishedSetter(display, static_cast<XID>(oldEsetroot[0])))
        left = static_cast<Pixmap>(oldEsetroot[0]);
    const bool reused = left != 0 && HasSize(x, left, rootWidth, rootHeight, depth);

    // The picture in a pixmap of the root's size: the one left, or a new one
    // (a pixmap the server cannot make shows as an error at the sync after
    // the pixels); an image of another size is put in a pixmap of its own
    // first, then tiled over it.
    const bool drawnInPlace = reused && DrawPicture(x, left, width, height, writeRow, sentRows, sentStride);
    if (reused && !drawnInPlace && HasSize(x, left, rootWidth, rootHeight, depth)) {
        // The pixmap is there, the picture is not: a row could not be had.
        return SystemResult::Failure(QStringLiteral("The wallpaper could not be drawn into its pixmap."));
    }
    Pixmap pixmap = 0;
    if (!drawnInPlace) {
        // Nothing left to draw into, or the pixmap left behind went while
        // it was drawn (another setter freed it): a new one.
        pixmap = XCreatePixmap(display, root, static_cast<unsigned>(rootWidth), static_cast<unsigned>(rootHeight),
                               static_cast<unsigned>(depth));
        if (!DrawPicture(x, pixmap, width, height, writeRow, sentRows, sentStride)) {
            XFreePixmap(display, pixmap);
            x.SyncAndTakeError();
            return SystemResult::Failure(QStringLiteral("The wallpaper could not be drawn into its pixmap."));
        }
    }
    const unsigned long id = pixmap != 0 ? pixmap : left;

    XSetWindowBackgroundPixmap(display, root, id);
    XClearWindow(display, root);
    // Set again where the pixmap is the same: programs that draw over the
    // background (panels, terminals, compositors) look at it anew when the
    // properties change.
    XChangeProperty(display, root, rootPmap, XA_PIXMAP, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&id), 1);
    XChangeProperty(display, root, esetroot, XA_PIXMAP, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&id), 1);
    if (pixmap != 0) {
        if (left != 0 && left != pixmap)
            XKillClient(display, static_cast<XID>(left));
        // Keep the pixmap after this connection (and the program) ends.
        XSetCloseDownMode(display, RetainPermanent);
    }
    // A failed kill of an already freed pixmap (BadValue) is no failure.
    x.SyncAndTakeError();
    return SystemResult::Ok();
}

} // namespace

SystemResult RootWindowWallpaper::Show(const QImage& image)
{
    if (image.isNull())
        return SystemResult::Failure(QStringLiteral("The wallpaper image is empty."));
    const QImage rgb32 = image.convertToFormat(QImage::Format_RGB32);
    const auto writeRow = [&rgb32](int y, quint32* out) {
        const auto* in = reinterpret_cast<const quint32*>(rgb32.constScanLine(y));
        // 0x00RRGGBB: the alpha byte is none of the screen's.
        for (int x = 0, w = rgb32.width(); x < w; ++x)
            out[x] = in[x] & 0xffffffu;
        return true;
    };
    return ShowPicture(rgb32.width(), rgb32.height(), writeRow, reinterpret_cast<const char*>(rgb32.constBits()),
                       std::size_t(rgb32.bytesPerLine()));
}

SystemResult RootWindowWallpaper::Show(const BitmapPixels& pixels)
{
    if (pixels.IsNull())
        return SystemResult::Failure(QStringLiteral("The wallpaper image is empty."));
    const auto writeRow = [&pixels](int y, quint32* out) {
        BgrToScreen(pixels.TopRow(y), pixels.width, out);
        return true;
    };
    return ShowPicture(pixels.width, pixels.height, writeRow, nullptr, 0);
}

SystemResult RootWindowWallpaper::Show(const PlainBitmapFile& file)
{
    if (!file.IsPlain())
        return SystemResult::Failure(QStringLiteral("The wallpaper file is no plain 24-bit bitmap."));
    // Each row is read where it is converted, into a buffer of the thread's
    // own: no copy of the whole file is made.
    const auto writeRow = [&file](int y, quint32* out) {
        thread_local std::vector<std::uint8_t> row;
        row.resize(std::size_t(file.Width()) * 3);
        if (!file.ReadRow(y, row.data()))
            return false;
        BgrToScreen(row.data(), file.Width(), out);
        return true;
    };
    return ShowPicture(file.Width(), file.Height(), writeRow, nullptr, 0);
}
