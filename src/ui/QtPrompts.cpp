#include "ui/QtPrompts.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

namespace ui
{

using common::Answer;

// The modal widget is asked for first, so a box raised while a dialog is open belongs to that
// dialog and not to a window it blocks. When the program has no active window, the main window is
// used; that is null if it was never set or has been destroyed, and the box then has no parent.
QWidget *QtPrompts::owner() const
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget *active = QApplication::activeWindow())
        return active;
    return mainWindow.data();
}

QWidget *QtPrompts::owner(common::FileDialog::Owner named) const
{
    switch (named) {
    case common::FileDialog::Owner::MainWindow:
        return mainWindow.data();
    case common::FileDialog::Owner::SongList:
        // QPointer turns null when its window is destroyed, so a Song List that is gone or was
        // never set falls back to the active window. The main window above has no such fallback.
        return songListWindow ? songListWindow.data() : owner();
    case common::FileDialog::Owner::None:
        return nullptr;
    case common::FileDialog::Owner::Active:
        break;
    }
    return owner();
}

namespace
{
// The box's lines are written as lines: Qt would wrap one wider than about 500
// pixels in the middle of a word. The text is given room for its longest line,
// up to most of the screen's width.
void keepLinesWhole(QMessageBox &mb, const QStringList &lines)
{
    // This is the name Qt gives the text label inside its message box. If it is not found, the box
    // just keeps Qt's own wrapping.
    auto *label = mb.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    if (!label)
        return;
    int widest = 0;
    for (const QString &line : lines)
        widest = qMax(widest, label->fontMetrics().horizontalAdvance(line));
    const QScreen *screen = mb.screen() ? mb.screen() : QGuiApplication::primaryScreen();
    // On a screen with 1920 usable pixels the text may take up to 1440; a line longer than that
    // can still be wrapped.
    const int room = screen ? screen->availableGeometry().width() * 3 / 4 : 800;
    label->setMinimumWidth(qMin(widest + 4, room));
}
} // namespace

Answer QtPrompts::message(const common::MessageBox &box)
{
    QMessageBox mb(owner());
    mb.setWindowTitle(box.title.isEmpty() ? QStringLiteral("Lirandel") : box.title);
    mb.setText(box.lines.join(QLatin1Char('\n')));
    mb.setTextFormat(Qt::PlainText);
    keepLinesWhole(mb, box.lines);
    switch (box.icon) {
    case common::MessageBox::Icon::None:
        mb.setIcon(QMessageBox::NoIcon);
        break;
    case common::MessageBox::Icon::Warning:
        mb.setIcon(QMessageBox::Warning);
        break;
    case common::MessageBox::Icon::Question:
        mb.setIcon(QMessageBox::Question);
        break;
    case common::MessageBox::Icon::Information:
        mb.setIcon(QMessageBox::Information);
        break;
    }
    switch (box.buttons) {
    case common::MessageBox::Buttons::Ok:
        mb.setStandardButtons(QMessageBox::Ok);
        break;
    case common::MessageBox::Buttons::YesNo:
        mb.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        mb.button(QMessageBox::Yes)->setText(QStringLiteral("はい(&Y)"));
        mb.button(QMessageBox::No)->setText(QStringLiteral("いいえ(&N)"));
        mb.setDefaultButton(box.destructive ? QMessageBox::No : QMessageBox::Yes);
        break;
    case common::MessageBox::Buttons::OkCancel:
        mb.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        mb.button(QMessageBox::Cancel)->setText(QStringLiteral("キャンセル"));
        mb.setDefaultButton(box.destructive ? QMessageBox::Cancel : QMessageBox::Ok);
        break;
    }
    switch (mb.exec()) {
    case QMessageBox::Ok:
        return Answer::Ok;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    default:
        // Closing a Yes/No box without an answer is No; an OK box is OK.
        return box.buttons == common::MessageBox::Buttons::YesNo      ? Answer::No
               : box.buttons == common::MessageBox::Buttons::OkCancel ? Answer::Cancel
                                                                      : Answer::Ok;
    }
}

QString QtPrompts::qtFilter(const QString &filter)
{
    // The patterns are the last parenthesised group; the name may hold its own
    // parentheses ("形式(mp1/mp2)").
    const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
    if (open < 0 || !filter.endsWith(QLatin1Char(')')))
        return filter;
    // For "Name (*.mp3;*.wav)", 18 characters with the parenthesis at index 5, this takes 18 - 5 -
    // 2 = 11 characters from index 6, the patterns without their parentheses.
    QString patterns = filter.mid(open + 1, filter.size() - open - 2);
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    QString name = filter.left(open);
    if (!name.endsWith(QLatin1Char(' ')))
        name += QLatin1Char(' ');
    return name + QLatin1Char('(') + patterns.simplified() + QLatin1Char(')');
}

namespace
{
// Qt's own dialog everywhere: its filters ignore letter case (*.mp3 shows
// A.MP3), as on the desktop the player comes from.
QFileDialog::Options dialogOptions()
{
    return QFileDialog::DontUseNativeDialog;
}

QString filters(const common::FileDialog &d, QString *selected)
{
    QStringList out;
    for (const QString &f : d.filters)
        out << QtPrompts::qtFilter(f);
    // filterIndex counts from 0. One outside the list leaves selected as it was, and the dialog
    // then starts with its first filter.
    if (selected && d.filterIndex >= 0 && d.filterIndex < out.size())
        *selected = out.at(d.filterIndex);
    return out.join(QStringLiteral(";;"));
}
} // namespace

QString QtPrompts::startFolder(const QString &folder) const
{
    return folder.isEmpty() ? lastFolder : folder;
}

void QtPrompts::remember(const QString &chosen, bool isFolder)
{
    if (chosen.isEmpty())
        return;
    // For "/music/a.mp3" absolutePath() gives "/music". A chosen folder has to be kept whole, as
    // absolutePath() would give its parent.
    const QFileInfo info(chosen);
    lastFolder = isFolder ? info.absoluteFilePath() : info.absolutePath();
}

QString QtPrompts::openFile(const common::FileDialog &d)
{
    QString selected;
    const QString f = filters(d, &selected);
    const QString file =
        QFileDialog::getOpenFileName(owner(), d.title, startFolder(d.folder), f, &selected, dialogOptions());
    remember(file, false);
    return file;
}

QStringList QtPrompts::openFiles(const common::FileDialog &d)
{
    QString selected;
    const QString f = filters(d, &selected);
    const QStringList files =
        QFileDialog::getOpenFileNames(owner(), d.title, startFolder(d.folder), f, &selected, dialogOptions());
    if (!files.isEmpty())
        remember(files.constFirst(), false);
    return files;
}

namespace
{
// A save dialog that takes a new name but only in a folder that exists: a
// name in a missing folder is answered with a box and the dialog stays open.
// A typed name is taken as typed: Qt's own dialog reads a name holding a
// double quote as a list of quoted names ("my "best" list" would save
// "best"), but Linux names may hold quotes and this dialog chooses one file.
class SaveDialog : public QFileDialog
{
  public:
    using QFileDialog::QFileDialog;

    // The file chosen; empty when none was.
    QString chosen() const
    {
        if (!literal.isEmpty())
            return literal;
        const QStringList files = selectedFiles();
        return files.isEmpty() ? QString() : files.constFirst();
    }

  protected:
    void accept() override
    {
        const QString typed = typedWithQuotes();
        const QStringList files = typed.isEmpty() ? selectedFiles() : QStringList{typed};
        if (!files.isEmpty()) {
            const QFileInfo file(files.constFirst());
            if (!file.isDir() && !file.absoluteDir().exists()) {
                QMessageBox::warning(this, windowTitle(),
                                     QStringLiteral("[ ") + QDir::toNativeSeparators(file.absolutePath()) +
                                         QStringLiteral(" ]のフォルダが見つかりません。\n") +
                                         QStringLiteral("パスを確認してください。"));
                return;
            }
        }
        if (typed.isEmpty()) {
            QFileDialog::accept();
            return;
        }
        const QFileInfo file(typed);
        if (file.isDir()) {
            // As for any typed folder name: the dialog goes there.
            setDirectory(typed);
            if (QLineEdit *edit = nameEdit())
                edit->clear();
            return;
        }
        if ((file.exists() || file.isSymLink()) && !testOption(QFileDialog::DontConfirmOverwrite) &&
            QMessageBox::warning(this, windowTitle(),
                                 QStringLiteral("[ ") + QDir::toNativeSeparators(typed) +
                                     QStringLiteral(" ]は既に存在します。\n置き換えますか？"),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
            return;
        literal = typed;
        QDialog::accept();
    }

  private:
    QLineEdit *nameEdit() const { return findChild<QLineEdit *>(QStringLiteral("fileNameEdit")); }

    // The path the name box names, when its text holds a double quote
    // (the only text Qt's reading takes apart); empty otherwise.
    QString typedWithQuotes() const
    {
        const QLineEdit *edit = nameEdit();
        if (!edit || !edit->text().contains(QLatin1Char('"')))
            return {};
        const QString text = edit->text();
        QString path = QDir::isAbsolutePath(text) ? text : directory().absoluteFilePath(text);
        if (!defaultSuffix().isEmpty() && QFileInfo(path).suffix().isEmpty())
            path += QLatin1Char('.') + defaultSuffix();
        return path;
    }

    QString literal;
};
} // namespace

QString QtPrompts::saveFile(const common::FileDialog &d)
{
    SaveDialog dialog(owner(d.owner), d.title, startFolder(d.folder));
    // A filter shows its description as written, without Qt's copy of the
    // patterns after it.
    dialog.setOptions(dialogOptions() | QFileDialog::HideNameFilterDetails |
                      (d.confirmOverwrite ? QFileDialog::Options() : QFileDialog::DontConfirmOverwrite));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    QString selected;
    QStringList list;
    for (const QString &f : d.filters)
        list << qtFilter(f);
    dialog.setNameFilters(list);
    if (d.filterIndex >= 0 && d.filterIndex < list.size())
        dialog.selectNameFilter(list.at(d.filterIndex));
    if (!d.fileName.isEmpty())
        dialog.selectFile(d.fileName);
    if (!d.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(d.defaultSuffix);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QString file = dialog.chosen();
    remember(file, false);
    return file;
}

QString QtPrompts::chooseFolder(const QString &title, const QString &start)
{
    const QString folder = QFileDialog::getExistingDirectory(owner(), title, startFolder(start),
                                                             QFileDialog::ShowDirsOnly | dialogOptions());
    remember(folder, true);
    return folder;
}

} // namespace ui
