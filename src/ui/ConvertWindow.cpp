#include "ui/ConvertWindow.h"

#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "convert/Conversions.h"
#include "ui/ProgressLine.h"
#include "ui/SideWindows.h"
#include "ui/Twips.h"

namespace ui
{

using convert::Conversions;

namespace
{

constexpr int Width = 6600, Height = 2460;

// A path on one line: line breaks in a name are shown, not obeyed, and a long
// path loses its middle; the whole path is the tooltip.
void showPath(QLabel *label, const QString &caption, const QString &path)
{
    QString shown = QDir::toNativeSeparators(path);
    shown.replace(QLatin1Char('\n'), QChar(0x21B5)).replace(QLatin1Char('\r'), QChar(0x21B5));
    const int room = label->width() - label->fontMetrics().horizontalAdvance(caption);
    label->setText(caption + label->fontMetrics().elidedText(shown, Qt::ElideMiddle, room));
    label->setToolTip(path);
}

} // namespace

ConvertWindow::ConvertWindow(Conversions &c, QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), conversions(c)
{
    setObjectName(QStringLiteral("ConvertProgress"));
    setFixedSize(Twips::size(Width, Height));
    from = progressLine(this, "ConvertSource", 150, Width);
    to = progressLine(this, "ConvertTarget", 480, Width);
    bar = new QProgressBar(this);
    bar->setObjectName(QStringLiteral("ConvertBar"));
    bar->setRange(0, 100);
    bar->setGeometry(Twips::rect(180, 870, Width - 360, 300));
    // Two lines: a reason may be longer than the window is wide.
    status = progressLine(this, "ConvertStatus", 1260, Width);
    status->setWordWrap(true);
    status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    status->resize(status->width(), Twips::px(600));
    stop = new QPushButton(QStringLiteral("中止"), this);
    stop->setObjectName(QStringLiteral("ConvertStop"));
    stop->setGeometry(Twips::rect(Width - 2580, 1950, 1125, 375));
    close = new QPushButton(QStringLiteral("閉じる"), this);
    close->setObjectName(QStringLiteral("ConvertClose"));
    close->setGeometry(Twips::rect(Width - 1305, 1950, 1125, 375));

    closeTimer.setSingleShot(true);
    closeTimer.setInterval(CloseAfterDoneMs);
    connect(&closeTimer, &QTimer::timeout, this, &QWidget::hide);
    connect(stop, &QPushButton::clicked, &conversions, &Conversions::stopEncode);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(&conversions, &Conversions::jobStarted, this, &ConvertWindow::started);
    connect(&conversions, &Conversions::jobChanged, this, &ConvertWindow::changed);
}

void ConvertWindow::showJob()
{
    const Conversions::Job &j = conversions.job();
    setWindowTitle(Conversions::caption(j.kind));
    showPath(from, QStringLiteral("変換元："), j.source);
    showPath(to, QStringLiteral("変換先："), j.target);
    bar->setValue(j.percent);
    status->setText(j.status);
    status->setToolTip(j.engineSentence);
    const bool running = j.outcome == Conversions::Outcome::Running;
    stop->setVisible(j.kind == Conversions::Kind::Encode);
    stop->setEnabled(running);
}

void ConvertWindow::started()
{
    closeTimer.stop();
    showJob();
    // Beside the main window, where the command was given, not over its
    // controls; never shown minimized (a leftover minimized state would take
    // the main window down with it under window managers that minimize a
    // window's whole family).
    if (!isVisible() && parentWidget())
        SideWindows::moveBesideParent(*this);
    SideWindows::showNormal(*this);
    raise();
}

void ConvertWindow::changed()
{
    showJob();
    switch (conversions.job().outcome) {
    case Conversions::Outcome::Done:
        if (isVisible())
            closeTimer.start();
        break;
    case Conversions::Outcome::Failed:
    case Conversions::Outcome::Refused:
    case Conversions::Outcome::Stopped:
        // Hidden while it ran: a job that did not finish comes back to say so.
        SideWindows::showNormal(*this);
        break;
    default:
        break;
    }
}

void ConvertWindow::showEvent(QShowEvent *event)
{
    SideWindows::setDesktopHints(*this);
    QWidget::showEvent(event);
}

void ConvertWindow::closeEvent(QCloseEvent *event)
{
    // Closing only hides: the job goes on, and this window serves the next one.
    closeTimer.stop();
    event->ignore();
    hide();
}

} // namespace ui
