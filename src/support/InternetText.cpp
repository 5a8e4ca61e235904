/*
 * Decodes downloaded bytes, then splits and rejoins the resulting characters' lines.
 */
#include "support/InternetText.h"

#include "support/TextFile.h"

namespace qx {

String DecodeDownloadedText(std::string_view bytes) { return JoinLines(SplitLines(DecodeText(bytes))); }

}  // namespace qx
