// Dates and times: format texts from keywords and settings, and date-time
// texts read from files. Any format formats; a text that reads as a date-time
// writes and reads back to the same text.
#include "FuzzSupport.h"
#include "engine/DateText.h"
#include "store/ClipHistory.h"
#include "support/MyIniFiles.h"

using namespace qx;
using namespace qxfuzz;

namespace {

// Texts are compared, not the parsed values, because a format may drop part of a value, such as
// fractions of a second. The input itself is not compared either: it may be spelled in another way
// than the writer's, so the first written text is the reference. A text that does not parse ends
// the test without a failure.
template <class Parse>
void ReadsBack(Parse parse, String (*write)(TDateTime, const TFormatSettings&), const TFormatSettings& fs,
               StringView text, const char* what) {
  const auto v = parse(text, fs);
  if (!v) return;
  const String written = write(*v, fs);
  const auto again = parse(written, fs);
  Check(again.has_value(), what);
  CheckEqual(written, write(*again, fs), what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const String text = TextOf(data, size);

  // The same format runs on zero, negative, fractional and very large values, so the sign and size
  // of the value are tried as well as the format text.
  for (TDateTime v : {0.0, 46000.75, -693593.0, 2958465.999988426, -1.25, 1e9}) {
    const String shown = FormatDateTimeText(text, v);
    // A format of 10 code units may give up to 704. The added 64 leaves room for an empty format,
    // which may still give some output.
    Check(shown.size() <= 64 * text.size() + 64, "a formatted date stays in proportion to its format");
  }

  const TFormatSettings fs;
  ReadsBack([](StringView s, const TFormatSettings& f) { return TryStrToDateTime(s, f); },
            [](TDateTime v, const TFormatSettings& f) { return DateTimeToStr(v, f); }, fs, text,
            "a date-time text reads back");
  ReadsBack([](StringView s, const TFormatSettings& f) { return TryStrToDate(s, f); },
            [](TDateTime v, const TFormatSettings& f) { return DateToStr(v, f); }, fs, text, "a date text reads back");
  ReadsBack([](StringView s, const TFormatSettings& f) { return TryStrToTime(s, f); },
            [](TDateTime v, const TFormatSettings& f) { return TimeToStr(v, f); }, fs, text, "a time text reads back");
  // Reading and writing share this one format; with different ones a written text need not parse
  // again.
  const TFormatSettings clip = ClipTimeFormat(fs);
  ReadsBack([](StringView s, const TFormatSettings& f) { return ParseClipTime(s, f); },
            [](TDateTime v, const TFormatSettings& f) { return ClipTimeText(v, f); }, clip, text,
            "a clipboard time reads back");
  return 0;
}
