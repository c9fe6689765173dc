#pragma once
// The one font of every window: a face that shows Japanese, at the pixel size
// the twips layout was made for.
#include <QFont>

namespace ui
{

class WindowFont
{
  public:
    static QFont standard(int pixelSize = 12)
    {
        QFont f(QStringLiteral("Noto Sans CJK JP"));
        f.setStyleHint(QFont::SansSerif);
        f.setPixelSize(pixelSize);
        return f;
    }
};

} // namespace ui
