// Keyword templates: parameter placeholders, clipboard and grab placeholders,
// action tokens that act at once, path and environment variables, URL encoding
// and the token lists other units use to classify a command.
#pragma once

#include "engine/EnginePorts.h"
#include "support/Text.h"

namespace qx {

// What live placeholders and action tokens act through. A missing port makes
// its tokens disappear without acting; grab placeholders then give empty text.
struct SubstitutePorts {
  ClipboardPort* clipboard = nullptr;
  WindowPort* windows = nullptr;
  LauncherPort* launcher = nullptr;
  SoundPort* sound = nullptr;
  // The setting "cefilefolders" ("$ce$" may grab files), read at each expansion;
  // none: it may.
  const bool* ceFileFolders = nullptr;
};

// The program-wide ports used by the short overloads. The Windows layer
// installs them at start-up and keeps the object alive (and its settings
// current); nullptr restores the default of no ports.
void InstallSubstitutePorts(const SubstitutePorts* ports);
const SubstitutePorts& InstalledSubstitutePorts();

// Where the parameter text came from. Typed text may hold tokens of its own
// that the later steps act on; text from another program never does.
enum class ParamOrigin { Typed, Foreign };

// Puts the parameter text into a command template. With live on, clipboard and
// grab placeholders are evaluated and action tokens run. Text read from the
// clipboard or grabbed from another program is inserted as it is: it is never
// scanned for placeholders or tokens again.
String SubstituteParameters(StringView command, StringView text, bool live,
                            const SubstitutePorts& ports, ParamOrigin origin = ParamOrigin::Typed);
String SubstituteParameters(StringView command, StringView text, bool live);

// The "$DEF$" block: its content stands for the whole command when no text was given.
String ApplyDefaultParameter(StringView command, StringView text);

String ApplyActionTokens(StringView text, bool dropP, const SubstitutePorts& ports);
String ApplyActionTokens(StringView text, bool dropP);

// ExpandPathTokens; with strip, the launch modifier tokens are removed as well.
String ExpandPathVariables(StringView text, bool strip);

// The command as it would run for the line, without live tokens, for display.
String BuildCommandLine(StringView command, StringView line);

// A path-like text naming an existing folder gets a trailing backslash;
// ignoreNetwork (setting "ignorenetwork") leaves network paths untested.
String AddSlashIfFolder(StringView text, bool ignoreNetwork);

// Percent-encoding of the UTF-8 bytes; only A-Z, a-z, 0-9, "-", "." and "_" stay.
String UrlEncodeText(StringView text);

// Token lists, each true when the text holds any of its tokens, ignoring case.
bool HasListVariable(StringView text);
bool HasInfoVariable(StringView text);
bool HasBrowserStartToken(StringView text);
bool HasBrowserToken(StringView text);

}  // namespace qx
