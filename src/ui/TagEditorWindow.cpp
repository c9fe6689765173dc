#include "ui/TagEditorWindow.h"

#include <algorithm>

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "tags/TagEditorCommands.h"
#include "tags/TagEditorModel.h"
#include "ui/Twips.h"
#include "ui/WindowFont.h"

namespace ui
{

namespace
{
// A text set from the model only when it differs, so the caret stays where
// the user is typing.
void setText(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text)
        edit->setText(text);
}
} // namespace

TagEditorWindow::TagEditorWindow(tags::TagEditorModel &m, tags::TagEditorCommands &c, QWidget *parent)
    : SubWindow(QStringLiteral("Form5"), QStringLiteral("タグ編集"), 4470, 2535, parent), model(m),
      commands(c)
{
    const struct {
        const char *caption;
        int left, top;
        int boxLeft; // of the box beside it
    } Labels[] = {{"タイトル", 420, 120, 1080},   {"アーティスト", 60, 480, 1080},
                  {"アルバム", 300, 840, 1080},   {"発売年", 480, 1200, 1080},
                  {"ジャンル", 1680, 1200, 2400}, {"トラックNo", 240, 1560, 1080},
                  {"コメント", 1680, 1560, 2400}};
    // A size smaller than the boxes' text, so each label ends before its box
    // as the layout places them.
    const QFont small = WindowFont::standard(11);
    for (int i = 0; i < 7; ++i) {
        auto *label = new QLabel(QString::fromUtf8(Labels[i].caption), this);
        label->setFont(small);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        label->adjustSize();
        // A box is drawn over the label it meets: a caption wider in this font
        // than its place moves left so that it ends before its box.
        const int end = Twips::px(Labels[i].boxLeft) - 1;
        label->move(std::min(Twips::px(Labels[i].left), end - label->width()), Twips::px(Labels[i].top));
    }
    text1 = lineEdit("Text1", 1080, 120, 3255, 270);
    combo1 = combo("Combo1", 1080, 480, 3255);
    combo2 = combo("Combo2", 1080, 840, 3255);
    text2 = lineEdit("Text2", 1080, 1200, 495, 270);
    combo3 = combo("Combo3", 2400, 1200, 1935);
    text3 = lineEdit("Text3", 1080, 1560, 495, 270);
    text4 = lineEdit("Text4", 2400, 1560, 1935, 270);

    // The sunken separator: a shadow line over a highlight line.
    for (const auto &[name, top, role] :
         {std::tuple{"Line1", 1920, QPalette::Dark}, std::tuple{"Line2", 1935, QPalette::Light}}) {
        auto *line = new QFrame(this);
        line->setObjectName(QString::fromLatin1(name));
        line->setGeometry(Twips::px(120), Twips::px(top), Twips::px(4320 - 120), 1);
        line->setAutoFillBackground(true);
        line->setBackgroundRole(role);
    }

    QPushButton *command1 = button("Command1", QStringLiteral("Title取得"), 120);
    QPushButton *command2 = button("Command2", QStringLiteral("登録/更新"), 1200);
    QPushButton *command3 = button("Command3", QStringLiteral("タグ削除"), 2280);
    QPushButton *command4 = button("Command4", QStringLiteral("閉じる"), 3360);

    // Edits to the model.
    for (QLineEdit *edit : {text1, text2, text3, text4, combo1->lineEdit(), combo2->lineEdit()})
        connect(edit, &QLineEdit::textEdited, this, &TagEditorWindow::sendFields);
    for (QComboBox *box : {combo1, combo2})
        connect(box, &QComboBox::activated, this, &TagEditorWindow::sendFields);
    connect(combo3->lineEdit(), &QLineEdit::textEdited, &model, &tags::TagEditorModel::editGenreText);
    connect(combo3, &QComboBox::activated, &model, &tags::TagEditorModel::editGenreIndex);
    connect(command1, &QPushButton::clicked, &commands, &tags::TagEditorCommands::takeTitle);
    connect(command2, &QPushButton::clicked, &commands, &tags::TagEditorCommands::registerTag);
    connect(command3, &QPushButton::clicked, &commands, &tags::TagEditorCommands::clearBoxes);
    connect(command4, &QPushButton::clicked, this, &QWidget::close);

    // The model to the boxes.
    connect(&model, &tags::TagEditorModel::fieldsChanged, this, &TagEditorWindow::showFields);
    connect(&model, &tags::TagEditorModel::historyChanged, this, &TagEditorWindow::showHistories);
    connect(&model, &tags::TagEditorModel::genreEntriesChanged, this, &TagEditorWindow::showGenres);
    connect(&model, &tags::TagEditorModel::genreIndexChanged, this, &TagEditorWindow::showGenre);
    connect(&model, &tags::TagEditorModel::hideRequested, this, &QWidget::hide);
    connect(&model, &tags::TagEditorModel::closeRequested, this, &QWidget::close);
    // Only a close leaves the typed text: hidden (the main window minimized,
    // the track closed) the boxes keep it for when the window shows again.
    connect(this, &SubWindow::closedByUser, &model, &tags::TagEditorModel::windowClosed);
    showHistories();
    showGenres();
    showFields();
}

QLineEdit *TagEditorWindow::lineEdit(const char *name, int l, int t, int w, int h)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(Twips::rect(l, t, w, h));
    return edit;
}

QComboBox *TagEditorWindow::combo(const char *name, int l, int t, int w)
{
    auto *box = new QComboBox(this);
    box->setObjectName(QString::fromLatin1(name));
    // Has to come first: a combo box that is not editable has no line edit, and both setCompleter
    // and the constructor's lineEdit() connections need one.
    box->setEditable(true);
    // The histories' rule is the model's; and no completion, so the box
    // holds exactly what was typed.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setCompleter(nullptr);
    box->setGeometry(Twips::rect(l, t, w, 300));
    return box;
}

QPushButton *TagEditorWindow::button(const char *name, const QString &caption, int l)
{
    auto *b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    // 65 pixels wide; the constructor's left edges are 1080 twips (72 pixels) apart, which leaves
    // 7 pixels between buttons.
    b->setGeometry(Twips::rect(l, 2040, 975, 375));
    // Buttons in a dialog are auto-default unless told otherwise, and Enter in a text box would
    // then press one of them.
    b->setAutoDefault(false);
    return b;
}

// An edit in one box sends all six texts, so the boxes must already show the model's other values,
// or old text would overwrite them.
void TagEditorWindow::sendFields()
{
    tags::TagFields f;
    f.title = text1->text();
    f.artist = combo1->currentText();
    f.album = combo2->currentText();
    f.year = text2->text();
    f.track = text3->text();
    f.comment = text4->text();
    model.editFields(f);
}

void TagEditorWindow::showFields()
{
    const tags::TagFields &f = model.fields();
    setText(text1, f.title);
    setText(combo1->lineEdit(), f.artist);
    setText(combo2->lineEdit(), f.album);
    setText(text2, f.year);
    setText(text3, f.track);
    setText(text4, f.comment);
}

void TagEditorWindow::showHistories()
{
    for (const auto &[box, items] :
         {std::pair{combo1, &model.artistHistory()}, std::pair{combo2, &model.albumHistory()}}) {
        const QSignalBlocker block(box);
        // Read before clear(), which empties the edit text as well.
        const QString typed = box->currentText();
        box->clear();
        box->addItems(*items);
        // Adding items to an empty combo box selects the first one. With "abc" typed and a history
        // of "x" and "y", the box would now show "x"; the selection is dropped and "abc" put back.
        box->setCurrentIndex(-1);
        box->setEditText(typed);
    }
}

void TagEditorWindow::showGenres()
{
    const QSignalBlocker block(combo3);
    combo3->clear();
    combo3->addItems(model.genreEntries());
    // Refilling the list has changed both index and text, so the model's genre is set again.
    showGenre();
}

void TagEditorWindow::showGenre()
{
    // Called from showGenres, this finds the signals blocked already; the blocker restores the
    // state it found, so they stay blocked there.
    const QSignalBlocker block(combo3);
    // Index before text: selecting an entry overwrites the edit text, and a genre text that
    // differs from the entry would be lost the other way round.
    combo3->setCurrentIndex(model.genreIndex());
    setText(combo3->lineEdit(), model.genreText());
}

} // namespace ui
