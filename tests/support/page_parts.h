// SPDX-License-Identifier: GPL-2.0-or-later
// A converted page cut into what the conversion decides: its title and its body.
#pragma once

#include <string>
#include <string_view>

#include "convert/page_template.h"
#include "settings/settings.h"

namespace vantorel::test {

struct PageParts {
    std::string title;
    std::string body;  // what follows the body tag line, up to the page end
};

// The title and body of page, assembled from t with the settings s.
inline PageParts SplitPage(std::string_view page, const PageTemplate& t,
                           const ConversionSettings& s) {
    PageParts p;
    const size_t titleAt = t.PageHeadStart.size();
    p.title = std::string(page.substr(titleAt, page.find("</TITLE>") - titleAt));
    const std::string bodyTag = BodyTagLine(t, s);
    const size_t bodyAt = page.find(bodyTag) + bodyTag.size();
    p.body = std::string(page.substr(bodyAt, page.size() - t.PageEnd.size() - bodyAt));
    return p;
}

}  // namespace vantorel::test
