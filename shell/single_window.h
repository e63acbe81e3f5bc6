#pragma once

#include <QPointer>

// One window of a kind at a time, made on first use: the accessors named after
// their windows (aboutWindow(), messageWindow(), mainWindow(), ...) are
// written with it. A window that closes for good (deleted on close) leaves
// room for a new one on the next call.
template <typename Window>
class SingleWindow {
public:
    // The open window, or none; never creates one.
    static Window* existing() { return s_window.data(); }

    // The open window, or a new one, shown.
    static Window& instance() {
        if (!s_window) {
            s_window = new Window();
            s_window->show();
        }
        return *s_window;
    }
    // The same for a window shown only once `opened` has run on it, so that
    // what its Open event sets (its first page, its state) is there when the
    // window manager first maps it. `opened` runs no event loop, so nothing
    // can close the window before it is shown.
    template <typename Opened>
    static Window& instanceShownAfter(Opened&& opened) {
        if (!s_window) {
            s_window = new Window();
            opened(*s_window);
            s_window->show();
        }
        return *s_window;
    }

private:
    static inline QPointer<Window> s_window;
};
