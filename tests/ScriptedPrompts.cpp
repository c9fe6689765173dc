/*
 * Plays the user's part: message boxes and file dialogs are recorded, then answered from the front
 * of the queue the test filled, with a fixed default once it is empty.
 */
#include "ScriptedPrompts.h"

namespace testsupport
{

common::Answer ScriptedPrompts::message(const common::MessageBox &box)
{
    boxes.append(box);
    if (!answers.isEmpty())
        return answers.dequeue();
    return box.buttons == common::MessageBox::Buttons::YesNo ? common::Answer::No : common::Answer::Ok;
}

QString ScriptedPrompts::openFile(const common::FileDialog &dialog)
{
    dialogs.append(dialog);
    return files.isEmpty() ? QString() : files.dequeue();
}

QStringList ScriptedPrompts::openFiles(const common::FileDialog &dialog)
{
    dialogs.append(dialog);
    return fileLists.isEmpty() ? QStringList() : fileLists.dequeue();
}

QString ScriptedPrompts::saveFile(const common::FileDialog &dialog)
{
    // Shares its queue with openFile(), so answers must be queued in the order of the calls.
    dialogs.append(dialog);
    return files.isEmpty() ? QString() : files.dequeue();
}

// Leaves no record of the call.
QString ScriptedPrompts::chooseFolder(const QString &, const QString &)
{
    return folders.isEmpty() ? QString() : folders.dequeue();
}

QStringList ScriptedPrompts::titles() const
{
    QStringList t;
    for (const auto &b : boxes)
        t << b.title;
    return t;
}

} // namespace testsupport
