#pragma once
// Tooltips and labels that show outside text (a tag's artist, a file path)
// show it as written: Qt would take text that looks like markup ("<b>") for
// rich text, so such text is escaped into an equivalent plain paragraph.
#include <QString>
#include <QTextDocument>

namespace ui
{

class PlainTip
{
  public:
    static QString text(const QString &s)
    {
        if (!Qt::mightBeRichText(s))
            return s;
        return QStringLiteral("<p style='white-space:pre'>") + s.toHtmlEscaped() + QStringLiteral("</p>");
    }
};

} // namespace ui
