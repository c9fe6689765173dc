#pragma once
// A list box that takes files dropped from the desktop's file manager
// (text/uri-list) and hands them on as they came, in the order of the drop.
#include <QListWidget>
#include <QUrl>

namespace ui
{

class DropList : public QListWidget
{
    Q_OBJECT
  public:
    explicit DropList(QWidget *parent = nullptr);

  signals:
    void filesDropped(const QList<QUrl> &urls);

  protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};

} // namespace ui
