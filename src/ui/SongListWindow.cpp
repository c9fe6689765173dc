#include "ui/SongListWindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>

#include "songlist/SongList.h"
#include "ui/ClickLabel.h"
#include "ui/DropList.h"
#include "ui/PlainTip.h"
#include "ui/Twips.h"
#include "ui/ViewSelector.h"
#include "ui/WindowFont.h"

namespace ui
{

using songlist::SongList;
using songlist::TitleSearch;

SongListWindow::SongListWindow(SongList &list_, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      songs(list_)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Song List"));
    setFont(WindowFont::standard());
    setFixedSize(Twips::size(4575, 5790));

    combo1 = new QComboBox(this);
    combo1->setObjectName(QStringLiteral("Combo1"));
    combo1->setGeometry(Twips::rect(120, 120, 3135, 300));
    list = new DropList(this);
    list->setObjectName(QStringLiteral("List1"));
    list->setGeometry(Twips::rect(120, 480, 3135, 4200));

    command[1] = button("Command1", QStringLiteral("曲の追加..."), 3360, 120, 1095, 375);
    command[2] = button("Command2", QStringLiteral("&Folder..."), 3360, 600, 1095, 375);
    command[3] = button("Command3", QStringLiteral("曲の削除"), 3360, 1080, 1095, 375);
    command[4] = button("Command4", QStringLiteral("クリアー"), 3360, 1560, 1095, 375);
    command[5] = button("Command5", QStringLiteral("曲名保存..."), 3360, 2040, 1095, 375);
    command[11] = button("Command11", QStringLiteral("Cop"), 3360, 2520, 495, 375);
    command[11]->setToolTip(QStringLiteral("リスト曲をコピーします。"));
    command[12] = button("Command12", QStringLiteral("Pri"), 3960, 2520, 495, 375);
    command[12]->setToolTip(QStringLiteral("リスト曲を貼り付けます。"));
    command[6] = button("Command6", QStringLiteral("再生"), 3360, 3000, 1095, 375);
    command[7] = button("Command7", QStringLiteral("↑"), 3360, 3480, 495, 375);
    command[8] = button("Command8", QStringLiteral("↓"), 3960, 3480, 495, 375);
    command[9] = button("Command9", QStringLiteral("メイン画面"), 3360, 3960, 1095, 375);
    label1 = new QLabel(QStringLiteral("0000/0000"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->move(Twips::px(3480), Twips::px(4440));
    label1->adjustSize();
    command[10] = button("Command10", QStringLiteral("曲名検索"), 3360, 4680, 1095, 375);
    // The counter's digits end where the search button begins: at 125 or 150 %
    // their lowest row of device pixels falls on the button's top edge, so the
    // counter is drawn over the button (it has no background of its own). The
    // pointer goes through it: the button's top edge stays the button's.
    label1->raise();
    label1->setAttribute(Qt::WA_TransparentForMouseEvents);

    combo2 = new QComboBox(this);
    combo2->setObjectName(QStringLiteral("Combo2"));
    combo2->setEditable(true);
    combo2->setInsertPolicy(QComboBox::NoInsert); // the history rule is the search's
    // No completion from the history: Enter searches exactly what was typed
    // (a completed "t" would search for the whole history item instead).
    combo2->setCompleter(nullptr);
    combo2->setGeometry(Twips::rect(120, 4800, 3135, 300));
    combo2->installEventFilter(this);
    combo2->lineEdit()->installEventFilter(this);

    QFont small = WindowFont::standard(11);
    option1 = new QRadioButton(QStringLiteral("タイトル先頭一致検索"), this);
    option1->setObjectName(QStringLiteral("Option1"));
    option1->setGeometry(Twips::rect(120, 5160, 2055, 180).adjusted(0, -2, 0, 2));
    option1->setFont(small);
    option1->setChecked(true);
    option2 = new QRadioButton(QStringLiteral("タイトルの完全一致検索"), this);
    option2->setObjectName(QStringLiteral("Option2"));
    option2->setGeometry(Twips::rect(2160, 5160, 2175, 180).adjusted(0, -2, 0, 2));
    option2->setFont(small);

    // The path strip: a sunken box whose label shows the selected path, cut off
    // at the strip's edge (its tooltip shows the whole path).
    picture1 = new ClickLabel(this);
    picture1->setObjectName(QStringLiteral("Picture1"));
    picture1->setGeometry(Twips::rect(120, 5400, 4335, 255));
    picture1->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    label2 = new ClickLabel(picture1);
    label2->setObjectName(QStringLiteral("Label2"));
    label2->setFont(small);
    label2->move(Twips::px(30), Twips::px(15));
    label2->setMouseTracking(true);
    label1->setTextFormat(Qt::PlainText);
    label2->setTextFormat(Qt::PlainText);

    // Events to the song list's commands.
    connect(combo1, &QComboBox::activated, this, [this](int index) {
        if (!songs.changeView(index)) {
            const QSignalBlocker block(combo1);
            combo1->setCurrentIndex(songs.GenreViewIndex());
        }
    });
    // The highlight the user sets is the song list's selection, whichever way
    // it changed; the song list's answer (counter, path strip, buttons) follows.
    connect(list, &DropList::selectedRowChanged, this, [this](int row) {
        if (row != songs.selectedIndex())
            songs.SelectEntry(row);
        else
            showSelection(row);
    });
    connect(list, &DropList::filesDropped, &songs, &SongList::dropUrls);
    connect(command[1], &QPushButton::clicked, &songs, &SongList::addSongs);
    connect(command[2], &QPushButton::clicked, &songs, &SongList::addFolder);
    connect(command[3], &QPushButton::clicked, &songs, &SongList::deleteSelected);
    connect(command[4], &QPushButton::clicked, &songs, &SongList::clearAll);
    connect(command[6], &QPushButton::clicked, &songs, &SongList::playSelected);
    connect(command[7], &QPushButton::clicked, &songs, &SongList::moveUp);
    connect(command[8], &QPushButton::clicked, &songs, &SongList::moveDown);
    connect(command[9], &QPushButton::clicked, &songs, &SongList::mainScreen);
    connect(command[10], &QPushButton::clicked, this, &SongListWindow::search);
    connect(command[11], &QPushButton::clicked, &songs, &SongList::copySelected);
    connect(command[12], &QPushButton::clicked, &songs, &SongList::paste);
    connect(label2, &ClickLabel::doubleClicked, &songs, &SongList::openSelectedFolder);
    connect(picture1, &ClickLabel::doubleClicked, &songs, &SongList::openSelectedFolder);
    connect(label2, &ClickLabel::hovered, this,
            [this] { label2->setToolTip(PlainTip::text(label2->text())); });
    connect(command[5], &QPushButton::clicked, this, &SongListWindow::namesExportRequested);

    // Records to the controls.
    connect(&songs, &SongList::entriesReset, this, &SongListWindow::fillEntries);
    connect(&songs, &SongList::selectionChanged, this, &SongListWindow::showSelection);
    connect(&songs, &SongList::displayChanged, this, &SongListWindow::showDisplay);
    connect(&songs, &SongList::viewChanged, this, &SongListWindow::fillViews);
    connect(&songs, &SongList::genreNamesChanged, this, &SongListWindow::fillViews);
    connect(&songs, &SongList::hideRequested, this, &QWidget::hide);
    connect(&songs.titleSearch(), &TitleSearch::historyChanged, this, &SongListWindow::fillHistory);
    fillViews();
    fillEntries();
    fillHistory();
    showDisplay();
}

QPushButton *SongListWindow::button(const char *name, const QString &caption, int l, int t, int w, int h)
{
    auto *b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(Twips::rect(l, t, w, h));
    b->setAutoDefault(false);
    return b;
}

void SongListWindow::showModal()
{
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
}

void SongListWindow::fillViews()
{
    ViewSelector::fill(combo1, songs.viewNames(), songs.GenreViewIndex());
}

void SongListWindow::fillEntries()
{
    // A hidden window fills its list when it is next shown: a long list then
    // costs nothing at start-up or while the main window walks it.
    if (!isVisible()) {
        entriesStale = true;
        return;
    }
    // A list loaded whole (or one that changed out of sight) opens at its top,
    // or at its selected entry; an edit of the list shown keeps the place the
    // user scrolled to.
    const bool fresh = entriesStale || filledLoads != songs.listLoads();
    entriesStale = false;
    filledLoads = songs.listLoads();
    const int place = list->verticalScrollBar()->value();
    const QSignalBlocker block(list);
    list->setUpdatesEnabled(false);
    list->setRows(songs.names());
    if (fresh)
        list->scrollToTop();
    else if (place > 0) {
        list->doItemsLayout(); // the scroll range of the new rows, before the place is set
        list->verticalScrollBar()->setValue(place);
    }
    list->setUpdatesEnabled(true);
    showSelection(songs.selectedIndex());
}

void SongListWindow::showSelection(int index)
{
    if (entriesStale)
        return;
    list->showSelectedRow(index);
}

void SongListWindow::showDisplay()
{
    const songlist::SongListDisplay &d = songs.display();
    label1->setText(d.label1);
    label1->adjustSize();
    label2->setText(d.label2);
    label2->adjustSize();
    list->setToolTip(PlainTip::text(d.list1ToolTip));
    command[1]->setEnabled(d.command1Enabled);
    command[2]->setEnabled(d.command2Enabled);
    command[6]->setEnabled(d.command6Enabled);
    command[11]->setEnabled(d.command11Enabled);
    command[12]->setEnabled(d.command12Enabled);
}

void SongListWindow::fillHistory()
{
    const QString typed = combo2->currentText();
    combo2->clear();
    combo2->addItems(songs.titleSearch().history());
    combo2->setCurrentText(typed);
}

void SongListWindow::search()
{
    songs.titleSearch().search(combo2->currentText(),
                               option1->isChecked() ? TitleSearch::Match::Prefix : TitleSearch::Match::Whole);
}

void SongListWindow::showEvent(QShowEvent *event)
{
    if (entriesStale)
        fillEntries();
    QDialog::showEvent(event);
}

void SongListWindow::closeEvent(QCloseEvent *event)
{
    // The close box is "メイン画面": the view is saved and the window hides.
    event->ignore();
    songs.mainScreen();
}

void SongListWindow::keyPressEvent(QKeyEvent *event)
{
    // Escape is the close box, not a silent hide that skips the save.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        songs.mainScreen();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool SongListWindow::eventFilter(QObject *watched, QEvent *event)
{
    // While the search box has the focus, Enter presses "曲名検索".
    if (event->type() == QEvent::FocusIn)
        command[10]->setDefault(true);
    else if (event->type() == QEvent::FocusOut && !combo2->hasFocus())
        command[10]->setDefault(false);
    return QDialog::eventFilter(watched, event);
}

} // namespace ui
