/*
 * Adds the command that starts a loudness scan to the song list's context menu and shows the
 * running scan in a small tool window. The scan object drives the window through its signals:
 * started disables the command and brings the window up, progressChanged copies the figures again,
 * and finished hides the window and enables the command. The controls only pass requests to the
 * scan, so a press on the stop button changes nothing here until the scan's own signals arrive.
 */
#include "ui/LoudnessScanWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "player/SongLoudnessScan.h"
#include "ui/DropList.h"
#include "ui/ProgressLine.h"
#include "ui/SongListWindow.h"
#include "ui/Twips.h"

namespace ui
{

using player::SongLoudnessScan;

namespace
{

constexpr int Width = 6600, Height = 1950;

} // namespace

LoudnessScanWindow::LoudnessScanWindow(SongLoudnessScan &s, SongListWindow &songList)
    : QWidget(&songList, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), scan(s)
{
    setObjectName(QStringLiteral("LoudnessScanProgress"));
    setWindowTitle(QStringLiteral("音量の測定"));
    setFixedSize(Twips::size(Width, Height));
    song = progressLine(this, "LoudnessScanSong", 150, Width);
    count = progressLine(this, "LoudnessScanCount", 480, Width);
    bar = new QProgressBar(this);
    bar->setObjectName(QStringLiteral("LoudnessScanBar"));
    bar->setRange(0, 1000);
    bar->setTextVisible(false);
    bar->setGeometry(Twips::rect(180, 870, Width - 360, 300));
    stop = new QPushButton(QStringLiteral("中止"), this);
    stop->setObjectName(QStringLiteral("LoudnessScanStop"));
    stop->setGeometry(Twips::rect(Width - 1305, 1380, 1125, 375));

    // List1's context menu: the selected song, or the whole view.
    DropList *list = songList.list1();
    scanAction = new QAction(QStringLiteral("曲の音量を測定する(&L)..."), list);
    scanAction->setObjectName(QStringLiteral("mListLoudnessScan"));
    list->addAction(scanAction);
    // With this policy Qt builds the context menu from the list's own actions, so adding an action
    // to the list is enough to make it appear there.
    list->setContextMenuPolicy(Qt::ActionsContextMenu);

    connect(scanAction, &QAction::triggered, &scan, [this] { scan.mListLoudnessScan(); });
    connect(stop, &QPushButton::clicked, &scan, &SongLoudnessScan::stop);
    connect(&scan, &SongLoudnessScan::started, this, [this] {
        scanAction->setEnabled(false);
        // Filled before it is shown, so the window does not come up with the figures of the
        // previous scan.
        showProgress();
        show();
        raise();
    });
    connect(&scan, &SongLoudnessScan::progressChanged, this, &LoudnessScanWindow::showProgress);
    connect(&scan, &SongLoudnessScan::finished, this, [this] {
        scanAction->setEnabled(true);
        hide();
    });
}

void LoudnessScanWindow::showProgress()
{
    const SongLoudnessScan::Progress p = scan.progress();
    const bool writing = p.phase == SongLoudnessScan::Phase::Writing;
    QString shown = QDir::toNativeSeparators(p.song);
    // A file name may contain line breaks, which would spread the label over several lines; each
    // one is shown as a return sign instead.
    shown.replace(QLatin1Char('\n'), QChar(0x21B5)).replace(QLatin1Char('\r'), QChar(0x21B5));
    const QString caption = writing ? QStringLiteral("書き込み中: ") : QStringLiteral("測定中: ");
    // Only the path is shortened: the caption's width is taken off first, and eliding in the
    // middle keeps both the start of the path and the file name's end visible. The tool tip has
    // the path in full.
    const int room = song->width() - song->fontMetrics().horizontalAdvance(caption);
    song->setText(p.song.isEmpty() ? QString()
                                   : caption + song->fontMetrics().elidedText(shown, Qt::ElideMiddle, room));
    song->setToolTip(p.song);
    count->setText(QStringLiteral("%1 / %2 曲").arg(p.done).arg(p.total));
    // The bar counts thousandths of the whole scan, the current song adding its own part. With 3
    // of 8 songs done and the next one half read, (3 * 1000 + 500) / 8 gives 437. A total of 0
    // gives 0 instead of a division by zero, and the limit below holds the bar at 1000 if a part
    // is still reported when all songs are done.
    const qint64 whole = p.total > 0 ? (qint64(p.done) * 1000 + p.permille) / p.total : 0;
    bar->setValue(int(std::min<qint64>(whole, 1000)));
    // While the question is asked there is nothing to stop.
    stop->setEnabled(p.phase != SongLoudnessScan::Phase::Done);
}

void LoudnessScanWindow::closeEvent(QCloseEvent *event)
{
    // Closing the window stops the scan; the window goes when it has.
    if (!scan.running())
        return QWidget::closeEvent(event);
    scan.stop();
    event->ignore();
}

} // namespace ui
