#pragma once
// Form5, the tag editor: the seven boxes with their labels, the separator and
// the four buttons, each at its twips place. Modeless; created hidden and only
// shown and hidden (SubWindow). The boxes copy the tag editor's model and
// send every edit back to it; the buttons run its commands.
#include "ui/SubWindow.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace tags
{
class TagEditorModel;
class TagEditorCommands;
} // namespace tags

namespace ui
{

class TagEditorWindow : public SubWindow
{
    Q_OBJECT
  public:
    TagEditorWindow(tags::TagEditorModel &model, tags::TagEditorCommands &commands,
                    QWidget *parent = nullptr);

  private:
    QLineEdit *lineEdit(const char *name, int l, int t, int w, int h);
    QComboBox *combo(const char *name, int l, int t, int w);
    QPushButton *button(const char *name, const QString &caption, int l);
    void showFields();
    void showHistories();
    void showGenres();
    void showGenre();
    void sendFields();

    tags::TagEditorModel &model;
    tags::TagEditorCommands &commands;
    QLineEdit *text1 = nullptr, *text2 = nullptr, *text3 = nullptr, *text4 = nullptr;
    QComboBox *combo1 = nullptr, *combo2 = nullptr, *combo3 = nullptr;
};

} // namespace ui
