#pragma once
// The two view selectors (the Song List's Combo1 and the Properties dialog's
// Combo1) show the song list's one list of view names; this fills either.
#include <QComboBox>
#include <QSignalBlocker>
#include <QStringList>

namespace ui
{

class ViewSelector
{
  public:
    // Refills the box only when its items differ from `views` (an open
    // drop-down stays as it is), then selects `index`; no signal is sent.
    static void fill(QComboBox *box, const QStringList &views, int index)
    {
        const QSignalBlocker block(box);
        bool same = box->count() == views.size();
        for (int i = 0; same && i < views.size(); ++i)
            same = box->itemText(i) == views.at(i);
        if (!same) {
            box->clear();
            box->addItems(views);
        }
        box->setCurrentIndex(index);
    }
};

} // namespace ui
