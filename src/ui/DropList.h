#pragma once
// List1: a list box that takes files dropped from the desktop's file manager
// (text/uri-list) and hands them on as they came, in the order of the drop.
//
// Its highlight is the song list's selection and nothing else: every change
// the user makes (a click, a click below the last row, Ctrl+click, the keys)
// is reported as the one selected row, -1 when no row is highlighted, and the
// window shows the song list's selection with showSelectedRow(). Only the left
// button selects; the other buttons leave the selection where it is.
#include <QListWidget>
#include <QUrl>

namespace ui
{

class DropList : public QListWidget
{
    Q_OBJECT
  public:
    explicit DropList(QWidget *parent = nullptr);

    // Replaces the rows, reporting nothing; the highlight is set afterwards
    // with showSelectedRow().
    void setRows(const QStringList &names);
    // The highlighted row, -1 when none is.
    int selectedRow() const;
    // Highlights row (-1: none) and makes it the current row, without
    // reporting it back; a selected row is scrolled into view.
    void showSelectedRow(int row);

  signals:
    void filesDropped(const QList<QUrl> &urls);
    // The user changed the highlight; row is -1 when no row is highlighted.
    void selectedRowChanged(int row);

  protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

  private:
    void reportSelection();
    bool showing = false; // showSelectedRow is at work: nothing is reported
    int reported = -1;
};

} // namespace ui
