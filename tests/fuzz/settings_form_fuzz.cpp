// SPDX-License-Identifier: GPL-2.0-or-later
// The settings dialog's rules on any settings file and any entry text: the first filling
// selects an entry of every list, storing keeps every colour the file held (a preset or its
// own code), and the number-box check leaves a prefix of at most three characters ending in a
// digit or "-".
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "settings/numeric_entry.h"
#include "settings/settings.h"
#include "settings/settings_form.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

size_t characters(std::string_view utf8) {
    size_t n = 0;
    for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vantorel;
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    const ConversionSettings read = ParseSettingsText(input);
    const SettingsForm form = FillSettingsForm(read);
    check(form.fontSize >= 0 && form.fontSize < 8);
    check(form.headingSize >= 0 && form.headingSize < 9);
    check(form.fontColor >= 0 && form.fontColor <= kOwnColorEntry);
    check(form.background >= 0 && form.background <= kOwnColorEntry);
    check(form.headingColor >= 0 && form.headingColor <= kOwnColorEntry);
    const ConversionSettings stored = StoreSettingsForm(form);
    check(stored.fontcolor == read.fontcolor && stored.bgcolor == read.bgcolor &&
          stored.hcolor == read.hcolor);
    check(stored.margintop == stored.marginbottom);
    // What was stored comes back as it is through the dialog once more.
    check(StoreSettingsForm(FillSettingsForm(stored)) == stored);

    const std::string kept = NumericEntryFilter(input);
    check(input.starts_with(kept));
    if (!kept.empty()) {
        const char last = kept.back();
        check((last >= '0' && last <= '9') || last == '-');
        check(characters(kept) <= 3);
    }
    const std::string margin = MarginFromSpacing(input);
    check(!margin.empty() && margin.size() <= 11);
    return 0;
}
