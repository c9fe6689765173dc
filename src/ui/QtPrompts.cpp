#include "ui/QtPrompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace ui
{

using common::Answer;

QWidget *QtPrompts::owner() const
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget *active = QApplication::activeWindow())
        return active;
    return mainWindow.data();
}

Answer QtPrompts::message(const common::MessageBox &box)
{
    QMessageBox mb(owner());
    mb.setWindowTitle(box.title.isEmpty() ? QStringLiteral("Lirandel") : box.title);
    mb.setText(box.lines.join(QLatin1Char('\n')));
    mb.setTextFormat(Qt::PlainText);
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
        break;
    case common::MessageBox::Buttons::OkCancel:
        mb.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        mb.button(QMessageBox::Cancel)->setText(QStringLiteral("キャンセル"));
        break;
    }
    switch (mb.exec()) {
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
    if (selected && d.filterIndex >= 0 && d.filterIndex < out.size())
        *selected = out.at(d.filterIndex);
    return out.join(QStringLiteral(";;"));
}
} // namespace

QString QtPrompts::openFile(const common::FileDialog &d)
{
    QString selected;
    const QString f = filters(d, &selected);
    return QFileDialog::getOpenFileName(owner(), d.title, d.folder, f, &selected, dialogOptions());
}

QStringList QtPrompts::openFiles(const common::FileDialog &d)
{
    QString selected;
    const QString f = filters(d, &selected);
    return QFileDialog::getOpenFileNames(owner(), d.title, d.folder, f, &selected, dialogOptions());
}

QString QtPrompts::saveFile(const common::FileDialog &d)
{
    QFileDialog dialog(owner(), d.title, d.folder);
    dialog.setOptions(dialogOptions());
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
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

QString QtPrompts::chooseFolder(const QString &title, const QString &start)
{
    return QFileDialog::getExistingDirectory(owner(), title, start,
                                             QFileDialog::ShowDirsOnly | dialogOptions());
}

} // namespace ui
