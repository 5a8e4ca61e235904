// Messages that pages post to the command window, and the escaper of texts
// put into page scripts: any message reads or is refused; an escaped text is
// safe inside either kind of script string and reads back unchanged.
#include <optional>

#include "FuzzSupport.h"
#include "cmdwindow/PageProtocol.h"

using namespace qx;
using namespace qxfuzz;

namespace {

// A script engine's reading of the body of a string literal, as far as the
// escaper's output goes; nullopt for what would end the literal or the line,
// or an escape it does not write.
std::optional<String> ReadScriptString(StringView body) {
  String out;
  for (size_t i = 0; i < body.size(); ++i) {
    const char16_t c = body[i];
    if (c == u'"' || c == u'\'' || c == u'\r' || c == u'\n' || c == 0x2028 || c == 0x2029) return std::nullopt;
    if (c != u'\\') {
      out += c;
      continue;
    }
    if (++i == body.size()) return std::nullopt;
    switch (body[i]) {
      case u'\\': out += u'\\'; break;
      case u'"': out += u'"'; break;
      case u'\'': out += u'\''; break;
      case u'r': out += u'\r'; break;
      case u'n': out += u'\n'; break;
      case u'u': {
        if (i + 4 >= body.size()) return std::nullopt;
        int v = 0;
        for (int k = 1; k <= 4; ++k) {
          const int d = HexDigitValue(body[i + k]);
          if (d < 0) return std::nullopt;
          v = v * 16 + d;
        }
        out += static_cast<char16_t>(v);
        i += 4;
        break;
      }
      default: return std::nullopt;
    }
  }
  return out;
}

String JsonString(StringView text) {
  // The escaper's output is JSON except for the single quote.
  return u"\"" + ReplaceAll(EscapeJsString(text), u"\\'", u"'") + u"\"";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const String text = TextOf(data, size);

  const bool holdsNul = text.find(u'\0') != String::npos;
  if (const auto r = ParsePageRequest(text)) {
    Check(!holdsNul, "a message holding U+0000 is refused");
    Check(!r->id.empty(), "a request always has an id");
    // What a permission prompt shows cannot hide behind breaks or direction marks.
    for (const String& value : {r->url, r->text})
      for (char16_t c : VisiblePromptValue(value))
        Check(c >= 0x20 && !(c >= 0x202A && c <= 0x202E) && !(c >= 0x2066 && c <= 0x2069) && c != 0x200E &&
                  c != 0x200F,
              "a prompt shows no control or direction character");
    if (IsExternalWebUrl(r->url))
      Check(r->url.find_first_of(u"\r\n\" ") == String::npos, "a web address to open holds no break or quote");
  }

  const String escaped = EscapeJsString(text);
  const auto read = ReadScriptString(escaped);
  Check(read.has_value(), "an escaped text is one script string literal");
  CheckEqual(text, *read, "an escaped text reads back unchanged");

  // The same text inside a message reads back through the message reader.
  const auto request = ParsePageRequest(u"{\"method\":" + JsonString(text) + u",\"id\":\"7\"}");
  // Except U+0000, which no value may hold, even escaped.
  if (holdsNul) {
    Check(!request.has_value(), "a message with an escaped U+0000 is refused");
    return 0;
  }
  Check(request.has_value(), "a message with an escaped text is valid");
  // Messages are read as UTF-8, which cannot hold a lone surrogate: the text
  // reads back as its UTF-8 form does.
  CheckEqual(FromUtf8(ToUtf8(text)), request->method, "a text in a message reads back unchanged");
  return 0;
}
