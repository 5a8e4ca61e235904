#include "engine/SystemTokens.h"

#include <algorithm>
#include <cmath>

namespace qx {

namespace {

using T = TInternalToken;

// The fallback argument of "$VOLUME$" and "$EJECT$": the keyword's parameters
// with their action tokens run.
String ParametersLower(const TTokenCall& call) {
  return LowerCase(ParametersArgument(*call.keyword, call.substitute));
}

}  // namespace

std::optional<uint8_t> MediaKeyOf(TInternalToken token) {
  switch (token) {
    case T::VolumeDown: return kVkVolumeDown;
    case T::VolumeUp: return kVkVolumeUp;
    case T::Pause: return kVkMediaPlayPause;
    case T::Mute: return kVkVolumeMute;
    case T::Next: return kVkMediaNext;
    case T::Prev: return kVkMediaPrev;
    case T::Play: return kVkMediaPlayPause;
    case T::Stop: return kVkMediaStop;
    case T::Media: return kVkLaunchMediaSelect;
    default: return std::nullopt;
  }
}

TVolumeOutcome VolumeCommand(StringView argument, double current) {
  const String arg = Trim(argument);
  if (arg.empty()) {
    // Halves go to the even neighbour, as the default rounding mode does.
    return {std::nullopt, u"Volume: " + IntToStr(static_cast<int64_t>(std::nearbyint(current * 100.0)))};
  }
  const bool up = arg.find(u'+') != String::npos;
  if (up || arg.find(u'-') != String::npos) {
    // The sign is expected in front; whatever stands there is dropped.
    const int step = TryStrToInt(Trim(StringView(arg).substr(1))).value_or(-1);
    if (step < 0 || step > 100) return {std::nullopt, u"Volume step range is 0-100"};
    const double delta = step / 100.0;
    return {std::clamp(up ? current + delta : current - delta, 0.0, 1.0), {}};
  }
  const auto value = TryStrToInt(arg);
  if (!value || *value < 0 || *value > 100) return {std::nullopt, u"Volume range is 0-100"};
  return {*value / 100.0, {}};
}

TEjectRequest ParseEjectArgument(StringView argument) {
  const String arg = ReplaceAll(LowerCase(argument), u":", u"");
  TEjectRequest request;
  const size_t blank = arg.find(u' ');
  if (blank == String::npos) {
    request.drive = Trim(arg);
    return request;
  }
  // The word after the blank says what to do; only the text before it names
  // the drive, so that "d close" closes drive D rather than naming a device
  // "d close:" that cannot open.
  request.drive = Trim(StringView(arg).substr(0, blank));
  const String action = TrimLeft(StringView(arg).substr(blank + 1));
  request.close = !action.empty() && action[0] == u'c';
  return request;
}

TTokenResult TSystemTokens::Run(TTokenCall& call) {
  if (const auto key = MediaKeyOf(call.token)) {
    system_.PressKey(*key);
    // "$PLAY$" and "$STOP$" let the after-command step run; the other keys
    // leave the launcher as it was.
    const bool keep = call.token == T::Play || call.token == T::Stop;
    return TTokenResult::Done(keep ? TNoAfter::Keep : TNoAfter::SetTrue);
  }
  switch (call.token) {
    case T::EmptyRecycleBin: system_.EmptyRecycleBin(); return TTokenResult::Done();
    case T::Search:
      // The interpreter keeps a line with typed text for the history.
      system_.PressWindowsS();
      return TTokenResult::Done();
    case T::ScreenSaver: system_.StartScreenSaver(); return TTokenResult::Done();
    case T::Lock: system_.LockWorkstation(); return TTokenResult::Done();
    case T::RefreshIndex:
      if (!maintenance_.StartIndexRefresh(true)) {
        launcher_.ShowAnswer(kIndexNotRefreshedText);
        return TTokenResult::Done(TNoAfter::SetTrue);
      }
      launcher_.ShowAnswer(u"Started refreshing index..");
      maintenance_.EnableIndexProgressTimer();
      return TTokenResult::Done(TNoAfter::SetTrue);
    case T::FlushUwp:
      launcher_.ShowAnswer(u"Flushing and scanning for UWP Apps");
      launcher_.ShowAnswer(u"UWP Apps found: " + maintenance_.RefreshUwpApps());
      maintenance_.StartIndexRefresh(true);
      return TTokenResult::Done(TNoAfter::SetTrue);
    case T::Backup:
      maintenance_.BackupDataFiles(true);
      launcher_.ShowAnswer(u"Backup done (type -folder to see *.bak files)");
      return TTokenResult::Done(TNoAfter::SetTrue);
    case T::Volume: {
      String arg = Trim(call.argument);
      if (arg.empty()) arg = Trim(ParametersLower(call));
      const TVolumeOutcome outcome = VolumeCommand(arg, system_.GetMasterVolume());
      if (outcome.level) system_.SetMasterVolume(*outcome.level);
      if (!outcome.answer.empty()) launcher_.ShowAnswer(outcome.answer);
      return TTokenResult::Done(TNoAfter::SetTrue);
    }
    case T::Eject: {
      String arg = LowerCase(call.argument);
      if (arg.empty()) arg = ParametersLower(call);
      const TEjectRequest request = ParseEjectArgument(arg);
      // The drive ends up inside a device command string: only a drive letter
      // (or none, for the default device) may get there.
      const bool letter = request.drive.size() == 1 && request.drive[0] >= u'a' && request.drive[0] <= u'z';
      if (request.drive.empty() || letter) system_.CdTrayOpenClose(request.drive, request.close);
      return TTokenResult::Done();
    }
    case T::DataFolder: maintenance_.LaunchFolder(maintenance_.DataFolder(), 1); return TTokenResult::Done();
    default: return TTokenResult::NotHandled();
  }
}

}  // namespace qx
