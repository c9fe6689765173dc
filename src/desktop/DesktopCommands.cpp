/*
 * Opens the help page, web pages, program folder and a mixer through the Shell interface, and
 * reports a missing help page or mixer through Prompts. The web commands fall back to the local
 * help page when their address is empty. The mixer command walks a fixed list in order and stops
 * at the first program that starts. No command leaves state behind for another, so they can be
 * called in any order.
 */
#include "DesktopCommands.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "common/Prompts.h"
#include "common/Shell.h"

namespace desktop
{

using common::MessageBox;

const QString DesktopCommands::WebSite;
const QString DesktopCommands::HelpFileName = QStringLiteral("lirandel-help.html");

QString DesktopCommands::onlineHelpAddress()
{
    // The parts are joined as they are, so the site address must end with a slash.
    return WebSite.isEmpty() ? QString() : WebSite + QStringLiteral("help/");
}

QString DesktopCommands::homePageAddress()
{
    return WebSite;
}

QString DesktopCommands::homePageLinkText()
{
    return WebSite.isEmpty() ? HelpFileName : homePageAddress();
}

QList<DesktopCommands::Mixer> DesktopCommands::mixers()
{
    // The terminal entry names alsamixer as a need because finding the terminal alone does not
    // show that alsamixer is installed.
    return {
        {QStringLiteral("pavucontrol"), {}, {}},
        {QStringLiteral("pwvucontrol"), {}, {}},
        {QStringLiteral("gnome-control-center"), {QStringLiteral("sound")}, {}},
        {QStringLiteral("systemsettings"), {QStringLiteral("kcm_pulseaudio")}, {}},
        {QStringLiteral("x-terminal-emulator"),
         {QStringLiteral("-e"), QStringLiteral("alsamixer")},
         QStringLiteral("alsamixer")},
    };
}

DesktopCommands::DesktopCommands(const QString &programDir, common::Prompts &p, common::Shell &s)
    : findProgram([](const QString &name) { return QStandardPaths::findExecutable(name); }), dir(programDir),
      prompts(p), shell(s)
{
}

void DesktopCommands::cannotOpen(const QStringList &lines)
{
    prompts.message(
        MessageBox{QStringLiteral("Lirandel"), lines, MessageBox::Icon::Warning, MessageBox::Buttons::Ok});
}

void DesktopCommands::mHelpFile()
{
    const QString file = dir + QDir::separator() + HelpFileName;
    // False for a missing file and also for a folder of that name; the message shows the full path
    // that was tried.
    if (!QFileInfo(file).isFile()) {
        cannotOpen({QStringLiteral("ヘルプファイルが見つかりません。"), file});
        return;
    }
    if (!shell.openPath(file))
        cannotOpen({QStringLiteral("ヘルプファイルを開けませんでした。"),
                    QStringLiteral("HTMLファイルを開くブラウザが設定されているか確認してください。"), file});
}

void DesktopCommands::mHelpOnline()
{
    if (const QString address = onlineHelpAddress(); !address.isEmpty())
        shell.openUrl(address);
    else
        mHelpFile();
}

void DesktopCommands::mHelpTesmarHomePage()
{
    if (const QString address = homePageAddress(); !address.isEmpty())
        shell.openUrl(address);
    else
        mHelpFile();
}

void DesktopCommands::mViewAppFolder()
{
    shell.openPath(dir);
}

void DesktopCommands::mViewVolumeControl()
{
    QStringList lookedFor;
    for (const Mixer &m : mixers()) {
        // Collected before the checks, so the final message also names skipped entries. The
        // terminal entry appears as "alsamixer", the program the user would have to install;
        // others appear with their arguments, as in "gnome-control-center sound".
        lookedFor << (m.needs.isEmpty() ? QStringList{m.program} + m.arguments : QStringList{m.needs})
                         .join(QLatin1Char(' '));
        const QString path = findProgram(m.program);
        if (path.isEmpty() || (!m.needs.isEmpty() && findProgram(m.needs).isEmpty()))
            continue;
        // A program that is found but does not start is passed over, and the next entry gets its
        // turn.
        if (shell.startProgram(path, m.arguments))
            return;
    }
    cannotOpen({QStringLiteral("ボリュームコントロールを起動できませんでした。"),
                QStringLiteral("次のプログラムを探しましたが、どれも見つかりませんでした："),
                lookedFor.join(QStringLiteral("、"))});
}

} // namespace desktop
