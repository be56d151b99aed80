#include "app/BlockedClose.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>


#if TW_HAVE_XCB
#include <QGuiApplication>
#include <xcb/xcb.h>
#endif

namespace {
// Each dialog's own loop must end before the next one down can be answered,
// so every step runs from the event loop.
void CloseStep(const QPointer<QWidget> &window, int left)
{
    // A dialog that refuses to go ends the attempt rather than spinning.
    if (!window || left <= 0)
        return;
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != window) {
        if (auto *progress = qobject_cast<QProgressDialog *>(modal))
            progress->cancel();
        else if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
        QTimer::singleShot(0, window, [window, left] { CloseStep(window, left - 1); });
        return;
    }
    window->close();
}
} // namespace

void CloseThroughModalDialogs(QWidget *window)
{
    const QPointer<QWidget> guarded(window);
    QTimer::singleShot(0, window, [guarded] { CloseStep(guarded, 16); });
}

#if TW_HAVE_XCB
namespace {
class BlockedCloseFilter : public QAbstractNativeEventFilter {
public:
    BlockedCloseFilter(QWidget *window, xcb_atom_t protocols, xcb_atom_t deleteWindow)
        : m_window(window), m_protocols(protocols), m_delete(deleteWindow)
    {
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t" || !m_window)
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE)
            return false;
        const auto *client = reinterpret_cast<const xcb_client_message_event_t *>(event);
        if (client->format != 32 || client->type != m_protocols || client->data.data32[0] != m_delete)
            return false;
        if (!m_window->windowHandle() || client->window != xcb_window_t(m_window->winId()))
            return false;
        // Not blocked: Qt delivers the request to the window itself.
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == m_window)
            return false;
        CloseThroughModalDialogs(m_window);
        return true;
    }

private:
    QPointer<QWidget> m_window;
    xcb_atom_t m_protocols, m_delete;
};

xcb_atom_t Atom(xcb_connection_t *c, const char *name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(c, 0, uint16_t(qstrlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply); // NOLINT(cppcoreguidelines-no-malloc): xcb's reply is malloc'ed
    return atom;
}
} // namespace
#endif

void InstallBlockedCloseHandling(QWidget *window)
{
#if TW_HAVE_XCB
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t *c = x11->connection();
    const xcb_atom_t protocols = Atom(c, "WM_PROTOCOLS"), deleteWindow = Atom(c, "WM_DELETE_WINDOW");
    if (protocols == XCB_ATOM_NONE || deleteWindow == XCB_ATOM_NONE)
        return;
    // Lives as long as the application: the filter is looked at for every event.
    static BlockedCloseFilter *filter = nullptr;
    if (filter)
        QCoreApplication::instance()->removeNativeEventFilter(filter);
    delete filter;
    filter = new BlockedCloseFilter(window, protocols, deleteWindow);
    QCoreApplication::instance()->installNativeEventFilter(filter);
#else
    (void)window; // Elsewhere the request is Qt's to drop.
#endif
}
