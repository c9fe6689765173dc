// The Qt dialogs behind the logic's prompts, driven as a person would answer
// them: a dialog without a folder of its own starts where the last file or
// folder was chosen, and a message box keeps each of its lines on one line.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "ui/QtPrompts.h"

namespace
{

// Runs `answer` on the modal dialog of type T once it is shown.
template <typename T> void whenShown(std::function<void(T *)> answer)
{
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            answer(dialog);
        }
    });
    poll->start(10);
}

// Puts a name into the dialog's name box, as a user types it. (selectFile()
// leaves the box alone while it has the focus, which it has once the dialog is
// the active window.)
void typeName(QFileDialog *dialog, const QString &name)
{
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    edit->setText(name);
}

common::FileDialog openDialog(const QString &folder = {})
{
    common::FileDialog d;
    d.title = QStringLiteral("開く");
    d.filters = {QStringLiteral("waveサウンド形式(*.wav) (*.wav)")};
    d.folder = folder;
    return d;
}

class Prompts : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(first.path()).mkdir(QStringLiteral("Albums")));
        QFile f(first.filePath(QStringLiteral("a.wav")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Opens the dialog asked for and notes the folder it shows, then cancels it.
    QString shownFolder(const common::FileDialog &d)
    {
        QString shown;
        whenShown<QFileDialog>([&shown](QFileDialog *dialog) {
            shown = dialog->directory().absolutePath();
            dialog->reject();
        });
        EXPECT_TRUE(prompts.openFile(d).isEmpty());
        return shown;
    }

    QTemporaryDir first;
    QTemporaryDir second;
    ui::QtPrompts prompts;
};

TEST_F(Prompts, OpenDialogStartsWhereTheLastFileWasChosen)
{
    const QString a = first.filePath(QStringLiteral("a.wav"));
    whenShown<QFileDialog>([&a](QFileDialog *dialog) {
        typeName(dialog, a);
        static_cast<QDialog *>(dialog)->accept(); // QFileDialog::accept, as its button does
    });
    ASSERT_EQ(prompts.openFile(openDialog(first.path())), a);

    EXPECT_EQ(shownFolder(openDialog()), QDir(first.path()).absolutePath());
    // A folder the logic names wins, and a cancel forgets nothing.
    EXPECT_EQ(shownFolder(openDialog(second.path())), QDir(second.path()).absolutePath());
    EXPECT_EQ(shownFolder(openDialog()), QDir(first.path()).absolutePath());
}

TEST_F(Prompts, ChosenFolderIsWhereTheNextDialogStarts)
{
    const QString albums = first.filePath(QStringLiteral("Albums"));
    whenShown<QFileDialog>([&albums](QFileDialog *dialog) {
        dialog->setDirectory(albums);
        static_cast<QDialog *>(dialog)->accept(); // QFileDialog::accept, as its button does
    });
    ASSERT_EQ(QDir(prompts.chooseFolder(QStringLiteral("フォルダ"), first.path())).absolutePath(),
              QDir(albums).absolutePath());
    EXPECT_EQ(shownFolder(openDialog()), QDir(albums).absolutePath());
}

TEST_F(Prompts, MessageBoxKeepsEachLineWhole)
{
    const common::MessageBox box{
        QStringLiteral("注意"),
        {QStringLiteral("WAVEボリュームを最大値まで上げます。宜しいですか？"), QString(),
         QStringLiteral("急に音が大きくなりますので注意してください。"),
         QStringLiteral("不安な方は「いいえ」を選択しボリュームコントロールから手動で行ってください。")},
        common::MessageBox::Icon::Warning,
        common::MessageBox::Buttons::YesNo};
    int labelWidth = 0;
    int longest = 0;
    QString title;
    whenShown<QMessageBox>([&](QMessageBox *mb) {
        title = mb->windowTitle();
        const auto *label = mb->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        if (label) {
            labelWidth = label->width();
            longest = label->fontMetrics().horizontalAdvance(box.lines.last());
        }
        mb->button(QMessageBox::Yes)->click();
    });
    EXPECT_EQ(prompts.message(box), common::Answer::Yes);
    EXPECT_EQ(title, QStringLiteral("注意"));
    ASSERT_GT(longest, 0);
    EXPECT_GE(labelWidth, longest);
}

TEST_F(Prompts, EnterAnswersNoWhereYesWouldLoseSomething)
{
    const struct {
        common::MessageBox::Buttons buttons;
        bool destructive;
        common::Answer enter;
    } Cases[] = {
        {common::MessageBox::Buttons::YesNo, true, common::Answer::No},
        {common::MessageBox::Buttons::YesNo, false, common::Answer::Yes},
        {common::MessageBox::Buttons::OkCancel, true, common::Answer::Cancel},
        {common::MessageBox::Buttons::OkCancel, false, common::Answer::Ok},
    };
    for (const auto &c : Cases) {
        SCOPED_TRACE(c.destructive ? "destructive" : "harmless");
        common::MessageBox box{QStringLiteral("Song Listフォーマットの確認"),
                               {QStringLiteral("Song Listをフォーマットします,宜しいですか？")},
                               common::MessageBox::Icon::Question,
                               c.buttons,
                               c.destructive};
        QString focused;
        whenShown<QMessageBox>([&focused](QMessageBox *mb) {
            if (auto *b = qobject_cast<QPushButton *>(mb->focusWidget()))
                focused = b->text();
            // Enter, as a user who reads no further presses it.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(mb, &press);
        });
        EXPECT_EQ(prompts.message(box), c.enter);
        // The key that has the focus is the default one, so Space agrees with Enter.
        const QString expected = c.enter == common::Answer::No       ? QStringLiteral("いいえ(&N)")
                                 : c.enter == common::Answer::Yes    ? QStringLiteral("はい(&Y)")
                                 : c.enter == common::Answer::Cancel ? QStringLiteral("キャンセル")
                                                                     : QString();
        if (!expected.isEmpty()) {
            EXPECT_EQ(focused, expected);
        }
    }
}

common::FileDialog saveDialog(const QString &folder)
{
    common::FileDialog d;
    d.title = QStringLiteral("名前付けて保存");
    d.filters = {QStringLiteral("テキスト文章形式(*.txt) (*.txt)")};
    d.folder = folder;
    d.confirmOverwrite = false;
    return d;
}

TEST_F(Prompts, SaveDialogTakesANewNameOnlyInAFolderThatExists)
{
    const QString missing = first.filePath(QStringLiteral("gone/list"));
    const QString fresh = first.filePath(QStringLiteral("new list"));
    QString warned;
    bool stayedOpen = false;
    whenShown<QFileDialog>([&](QFileDialog *dialog) {
        whenShown<QMessageBox>([&](QMessageBox *box) {
            warned = box->text();
            box->button(QMessageBox::Ok)->click();
        });
        typeName(dialog, missing);
        static_cast<QDialog *>(dialog)->accept(); // as its Save button does
        stayedOpen = dialog->isVisible();
        typeName(dialog, fresh);
        static_cast<QDialog *>(dialog)->accept();
    });
    EXPECT_EQ(prompts.saveFile(saveDialog(first.path())), fresh);
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(warned.contains(QStringLiteral("のフォルダが見つかりません。"))) << warned.toStdString();
}

TEST_F(Prompts, SaveDialogLeavesTheReplaceQuestionToItsCaller)
{
    // a.wav exists: with confirmOverwrite off no box of Qt's own comes up.
    const QString existing = first.filePath(QStringLiteral("a.wav"));
    QWidget songList;
    prompts.setSongListWindow(&songList);
    QWidget *parent = nullptr;
    bool asked = false;
    // Should Qt ask after all, its box is noted and answered Yes (the timer
    // goes with this test).
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&asked] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            asked = true;
            box->button(QMessageBox::Yes)->click();
        }
    });
    whenShown<QFileDialog>([&](QFileDialog *dialog) {
        parent = dialog->parentWidget();
        guard.start(1000);
        typeName(dialog, existing);
        static_cast<QDialog *>(dialog)->accept();
    });
    common::FileDialog d = saveDialog(first.path());
    d.owner = common::FileDialog::Owner::SongList;
    EXPECT_EQ(prompts.saveFile(d), existing);
    EXPECT_FALSE(asked);
    EXPECT_EQ(parent, &songList);
}

TEST_F(Prompts, SaveDialogReturnsATypedNameWithQuotesAsTyped)
{
    // Qt's own reading takes a name with double quotes for a list of quoted
    // names: `my "best" list` would come back as "best".
    ASSERT_TRUE(QDir(first.path()).mkdir(QStringLiteral("\"odd\" folder")));
    const struct {
        const char *typed;
        QString returned;
    } Cases[] = {
        {"my \"best\" list", first.filePath(QStringLiteral("my \"best\" list"))},
        {"\"quoted\"", first.filePath(QStringLiteral("\"quoted\""))},
        {"\"odd\" folder/in \"it\"", first.filePath(QStringLiteral("\"odd\" folder/in \"it\""))},
        {"plain name", first.filePath(QStringLiteral("plain name"))},
    };
    for (const auto &c : Cases) {
        SCOPED_TRACE(c.typed);
        whenShown<QFileDialog>([&c](QFileDialog *dialog) {
            auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(edit, nullptr);
            edit->setFocus();
            edit->clear();
            QTest::keyClicks(edit, QString::fromUtf8(c.typed));
            QTest::keyClick(edit, Qt::Key_Return); // as a user ends the name
            if (dialog->isVisible())
                dialog->reject(); // the name was not taken: the case fails, the test goes on
        });
        EXPECT_EQ(prompts.saveFile(saveDialog(first.path())), c.returned);
    }
    EXPECT_FALSE(QFileInfo::exists(first.filePath(QStringLiteral("best"))))
        << "nothing is written by the dialog";
}

} // namespace
