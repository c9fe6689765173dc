#include "GraphicEqualizer.h"

#include <QDir>
#include <QFileInfo>

#include "BoxNumber.h"
#include "common/DataFile.h"
#include "common/Engine.h"
#include "common/Prompts.h"

namespace equalizer
{

using common::MessageBox;

GraphicEqualizer::GraphicEqualizer(const QString &programDir, common::Engine &e, common::Prompts &p,
                                   QString &EcoValue, QObject *parent)
    : QObject(parent), dir(programDir), engine(e), prompts(p), eco(EcoValue)
{
    boxes.fill(QStringLiteral("0"));
}

QString GraphicEqualizer::presetFilePath() const
{
    return QDir(dir).filePath(QStringLiteral("GEqualizer.dat"));
}

void GraphicEqualizer::loadPresetTable()
{
    table.clear();
    selectPreset(0);
    const QString path = presetFilePath();
    // A file that cannot be created leaves "Normal" alone. One that exists but
    // cannot be written is still read: its presets are the user's, and adding
    // or deleting then says that the file cannot be written.
    const bool existed = QFileInfo::exists(path);
    if (common::DataFile::ensureWritable(path) || existed)
        table.read(path);
    emit presetsChanged();
}

void GraphicEqualizer::sendBands()
{
    // The results are not examined; the engine keeps the last bands it took.
    engine.setEqualizer(bands);
    engine.reload();
}

void GraphicEqualizer::rebuildEcoValue()
{
    QStringList parts;
    for (int p : positions)
        parts.append(QString::number(p));
    eco = parts.join(QLatin1Char(','));
}

void GraphicEqualizer::setSliderPosition(int i, int position)
{
    if (i < 0 || i >= Bands || position < MinPosition || position > MaxPosition)
        return;
    if (positions[size_t(i)] == position)
        return;
    positions[size_t(i)] = position;
    emit sliderChanged(i, position);
    bands[size_t(i)] = -position;
    setBoxText(i, QString::number(bands[size_t(i)]));
    sendBands();
    rebuildEcoValue();
}

void GraphicEqualizer::setBoxText(int i, const QString &text)
{
    if (i < 0 || i >= Bands || boxes[size_t(i)] == text)
        return;
    boxes[size_t(i)] = text;
    emit boxTextChanged(i, text);
    // "-" on the way to "-40" stays as typed; the band keeps its value.
    if (BoxNumber::read(text).kind() == BoxNumber::Kind::Typing)
        return;
    // Each step reads the box again: the one before may have put "0" there.
    const QString zero = QStringLiteral("0");
    if (const BoxNumber n = BoxNumber::read(boxes[size_t(i)]); !n.isNumber() || n.compare(MaxPosition) > 0)
        setBoxText(i, zero);
    if (const BoxNumber n = BoxNumber::read(boxes[size_t(i)]); !n.isNumber() || n.compare(MinPosition) < 0)
        setBoxText(i, zero);
    if (const BoxNumber n = BoxNumber::read(boxes[size_t(i)]); n.isNumber())
        setSliderPosition(i, -n.rounded());
    sendBands();
    rebuildEcoValue();
}

void GraphicEqualizer::leaveBox(int i)
{
    if (i >= 0 && i < Bands && BoxNumber::read(boxes[size_t(i)]).kind() == BoxNumber::Kind::Typing)
        setBoxText(i, QString::number(bands[size_t(i)]));
}

void GraphicEqualizer::invert()
{
    for (int k = 0; k < Bands; ++k)
        if (const BoxNumber n = BoxNumber::read(boxes[size_t(k)]); n.isNumber())
            setBoxText(k, n.negatedText());
    sendBands();
    rebuildEcoValue();
}

void GraphicEqualizer::apply()
{
    if (selected < 0 || selected >= table.size())
        return;
    const std::array<int, Bands> p = table.positions(selected);
    for (int k = 0; k < Bands; ++k)
        setSliderPosition(k, p[size_t(k)]);
    engine.reload();
    rebuildEcoValue();
}

void GraphicEqualizer::setPresetName(const QString &text)
{
    if (text == name)
        return;
    name = text;
    emit presetNameChanged(name);
    emit commandsChanged();
}

void GraphicEqualizer::addPreset()
{
    if (!canAdd())
        return;
    if (name.contains(QLatin1Char('"'))) {
        // In the file a quote ends the name: everything after it would shift
        // into the following presets.
        prompts.message(MessageBox{QStringLiteral("プリセット登録警告"),
                                   {QStringLiteral("プリセット名に \" は使えません。"),
                                    QStringLiteral("別の名前を入力してください。")},
                                   MessageBox::Icon::Warning,
                                   MessageBox::Buttons::Ok});
        return;
    }
    if (table.size() >= PresetTable::MaxPresets) {
        // The next start would read no more than this.
        prompts.message(MessageBox{
            QStringLiteral("プリセット登録警告"),
            {QStringLiteral("登録できるプリセットは%1個までです。").arg(PresetTable::MaxPresets - 1),
             QStringLiteral("これ以上は追加できません。")},
            MessageBox::Icon::Warning,
            MessageBox::Buttons::Ok});
        return;
    }
    table.append(name, positions);
    setPresetName(QString());
    emit presetsChanged();
    savePresets();
}

void GraphicEqualizer::selectPreset(int j)
{
    if (j < 0 || j >= table.size())
        return;
    selected = j;
    emit presetSelected(j);
    emit commandsChanged();
}

bool GraphicEqualizer::canDelete() const
{
    return selected >= 0 && selected < table.size() && table.name(selected) != PresetTable::NormalName;
}

void GraphicEqualizer::deletePreset()
{
    if (!canDelete())
        return;
    table.remove(selected);
    selected = 0;
    emit presetsChanged();
    selectPreset(0);
    // Saved at once, so that a deleted preset stays deleted.
    savePresets();
}

void GraphicEqualizer::savePresets()
{
    // A table read only in part is written back with less only after a yes.
    const QString path = presetFilePath();
    int failure = common::DataFile::ReadInPart;
    if (common::DataFile::confirmRewrite(path, QStringLiteral("GEqualizer.dat"), prompts) &&
        table.write(path, &failure))
        return;
    prompts.message(MessageBox{QStringLiteral("プリセット保存エラー"),
                               {QStringLiteral("GEqualizer.dat に書き込めませんでした。"),
                                common::DataFile::failureReason(failure),
                                QStringLiteral("プリセットの変更は保存されていません。"),
                                QStringLiteral("Lirandelを終了するまではそのまま使えます。")},
                               MessageBox::Icon::Warning,
                               MessageBox::Buttons::Ok});
}

void GraphicEqualizer::mEditGraphicEqualizer()
{
    for (int i = 0; i < Bands; ++i)
        setSliderPosition(i, 0);
    engine.reload();
}

} // namespace equalizer
