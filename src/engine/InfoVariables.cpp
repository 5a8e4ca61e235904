/*
 * Fills in an information template by replacing one variable after another in a working copy. The
 * system is asked only for figures whose variables occur, and one memory reading and one clock
 * reading serve all variables of their group. Address texts are kept between calls because the
 * lookup may block.
 */
#include "engine/InfoVariables.h"

#include "engine/Report.h"

namespace qx {

namespace {

bool Has(StringView text, StringView var) { return text.find(var) != StringView::npos; }

// The shift drops the fraction: 1,572,864 bytes give "1MB".
String Megabytes(uint64_t bytes) { return IntToStr(static_cast<int64_t>(bytes >> 20)) + u"MB"; }

}  // namespace

String JoinAddresses(const StringList& addresses, bool firstOnly) {
  if (addresses.empty()) return {};
  if (firstOnly) return addresses.front();
  return Join(addresses, u", ");
}

String TInfoVariables::GetLocalIPs(bool firstOnly) { return JoinAddresses(system_.LocalAddresses(), firstOnly); }

// An empty result is kept like any other, so addresses appearing after a failed lookup can take 50
// seconds to show. The reference points into the cache and changes with its next refresh.
const String& TInfoVariables::Cached(AddressCache& cache, bool firstOnly) {
  const uint64_t now = system_.TickMs();
  if (!cache.lookedUp || now - *cache.lookedUp > kAddressCacheMs) {
    cache.text = GetLocalIPs(firstOnly);
    cache.lookedUp = now;
  }
  return cache.text;
}

String TInfoVariables::ExpandInfoVariables(StringView text, StringView customTime, const TDateNames& names) {
  String s(text);
  if (Has(s, u"$mpct$") || Has(s, u"$mfree$") || Has(s, u"$mused$") || Has(s, u"$mtotal$")) {
    const TMemoryStatus m = system_.MemoryStatus();
    s = ReplaceAll(s, u"$mpct$", IntToStr(static_cast<int64_t>(m.loadPercent)) + u"%");
    s = ReplaceAll(s, u"$mfree$", Megabytes(m.availPhys));
    // The comparison keeps the unsigned subtraction from wrapping should more be reported
    // available than in total.
    s = ReplaceAll(s, u"$mused$", Megabytes(m.totalPhys >= m.availPhys ? m.totalPhys - m.availPhys : 0));
    s = ReplaceAll(s, u"$mtotal$", Megabytes(m.totalPhys));
  }
  if (Has(s, u"$ip$")) s = ReplaceAll(s, u"$ip$", Cached(all_, false));
  if (Has(s, u"$ip1$")) s = ReplaceAll(s, u"$ip1$", Cached(first_, true));
  const bool dated = Has(s, u"$dd$") || Has(s, u"$ddd$") || Has(s, u"$wnum$") || Has(s, u"$ct$");
  const TDateTime now = dated ? system_.Now() : 0;
  if (Has(s, u"$dd$")) s = ReplaceAll(s, u"$dd$", FormatDateTimeText(u"t, ddd. dd-mm-yyyy", now, names));
  if (Has(s, u"$ddd$")) s = ReplaceAll(s, u"$ddd$", FormatDateTimeText(u"t, dddd dd. mmmm yyyy", now, names));
  if (Has(s, u"$wnum$")) s = ReplaceAll(s, u"$wnum$", IntToStr(IsoWeekOfYear(now)));
  if (Has(s, u"$v$")) s = ReplaceAll(s, u"$v$", GetVersionText() + u" " + kBuildDateText);
  if (Has(s, u"$ct$")) s = ReplaceAll(s, u"$ct$", FormatDateTimeText(customTime, now, names));
  if (s.empty()) s = kInfoEmptyError;
  return s;
}

}  // namespace qx
