#pragma once
// The system's own output level: the ALSA simple mixer control "PCM", else
// "Master", on the default card.

namespace engine
{

class SystemMixer
{
  public:
    // Sets the control to percent (0..100) of its range on every channel;
    // false when there is no card or no such control. Any thread.
    static bool setLevel(int leftPercent, int rightPercent);
    // ALSA prints every failed probe to stderr; a machine without a card is an
    // ordinary case here, so those messages are dropped. Any thread.
    static void silenceAlsaMessages();
};

} // namespace engine
