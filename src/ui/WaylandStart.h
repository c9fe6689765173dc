#pragma once
// The window's title bar on Wayland, and what it costs. Qt asks its OpenGL
// buffer integration (EGL, which maps the whole graphics driver into the
// program: about 50 MB) whether it may draw a title bar of its own, even for
// windows that never use OpenGL, as none of ours do. Where the compositor
// draws the title bars itself (it offers xdg-decoration, as KDE Plasma, sway
// and the other wlroots desktops do) Qt needs no title bar of its own, and the
// program starts without that integration: shared-memory buffers only. Where
// it does not (GNOME, weston), Qt draws the title bar and loads EGL as before.
// A choice of the user's own (QT_WAYLAND_CLIENT_BUFFER_INTEGRATION) stands,
// and programs started from here (a browser, a mixer) never inherit ours.
namespace ui
{

class WaylandStart
{
  public:
    // Before the QApplication: asks the compositor, when the program is to
    // run on Wayland, and makes the choice. True when it chose shared memory.
    static bool beforeApplication();
    // Right after it: Qt has made the choice its own, the environment forgets
    // it.
    static void afterApplication();

    // True when the compositor named by WAYLAND_DISPLAY offers to draw the
    // windows' title bars (xdg-decoration); false with no compositor there.
    static bool compositorDrawsTitleBars();
};

} // namespace ui
