#pragma once
// The Help menu's and the View menu's desktop commands: the help page beside
// the program, the online help and the home page (on the project's web site;
// the help page while there is none), the
// program folder, and the desktop's mixer. Every program started here is one
// of a fixed list, found on the search path; nothing from outside names it.
#include <QString>
#include <QStringList>
#include <functional>

namespace common
{
class Prompts;
class Shell;
} // namespace common

namespace desktop
{

class DesktopCommands
{
  public:
    // The project's web site ("https://.../"): the one address to change.
    // Empty while the project has none: an address that cannot resolve is
    // never opened, and the online help, the home page item and the version
    // window's link open the installed help page instead.
    static const QString WebSite;
    static const QString HelpFileName; // lirandel-help.html, in the program folder
    // The online help and the home page on the web site; empty without one.
    static QString onlineHelpAddress();
    static QString homePageAddress();
    // What the version window's link shows: the home page's address, else
    // the help page's name.
    static QString homePageLinkText();

    // One mixer the volume control may start: the program and its arguments;
    // `needs` names a further program that must be installed (the terminal
    // that hosts alsamixer).
    struct Mixer {
        QString program;
        QStringList arguments;
        QString needs;
    };
    // Looked for in this order.
    static QList<Mixer> mixers();

    DesktopCommands(const QString &programDir, common::Prompts &prompts, common::Shell &shell);

    void mHelpFile();
    void mHelpOnline();
    void mHelpTesmarHomePage(); // also the version window's link
    void mViewAppFolder();
    void mViewVolumeControl();

    // The full path of an installed program, empty when there is none
    // (the search path by default; tests put their own).
    std::function<QString(const QString &program)> findProgram;

  private:
    void cannotOpen(const QStringList &lines);

    QString dir;
    common::Prompts &prompts;
    common::Shell &shell;
};

} // namespace desktop
