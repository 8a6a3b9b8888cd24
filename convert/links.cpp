// SPDX-License-Identifier: GPL-2.0-or-later
#include "convert/links.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/cp1251.h"

namespace vantorel {
namespace {

using links_detail::AddressKind;
using links_detail::AddressScanner;
using links_detail::FoundAddress;
using links_detail::ScanRules;
using Step = AddressScanner::Step;

constexpr std::string_view kLinkOpen = "<a href=\"";
constexpr std::string_view kLinkMiddle = "\">";
constexpr std::string_view kLinkClose = "</a>";
constexpr size_t kLinkExtra = kLinkOpen.size() + kLinkMiddle.size() + kLinkClose.size();

constexpr size_t kWwwLength = 4;  // "www."
// The longest name and host of an e-mail address, as mail itself allows them.
constexpr size_t kLongestName = 64;
constexpr size_t kLongestHost = 255;
// How far before the scan position a later look may read: a whole name and the byte before it.
constexpr size_t kLookBack = kLongestName + 2;

// What a link's target holds before the address.
std::string_view targetPrefix(AddressKind kind) {
    switch (kind) {
        case AddressKind::Www:
            return "http://";
        case AddressKind::Email:
            return "mailto:";
        case AddressKind::Prefixed:
            break;
    }
    return "";
}

bool isAsciiLetter(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isSpace(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}
bool isHostChar(unsigned char c) { return isAsciiLetter(c) || isDigit(c) || c == '.' || c == '-'; }
bool isNameChar(unsigned char c) { return isHostChar(c) || c == '_' || c == '%' || c == '+'; }

// The letters of Windows-1251 outside ASCII: every byte with a case partner, and the Russian
// letters.
const std::array<bool, 256> kUpperHalfLetters = [] {
    std::array<bool, 256> letters{};
    for (int c = 0x80; c < 0x100; ++c) {
        const unsigned char folded = FoldCase(static_cast<unsigned char>(c));
        if (folded != c) letters[c] = letters[folded] = true;
        if (c >= 0xC0) letters[c] = true;
    }
    return letters;
}();

// A byte that makes a word go on, so that an address cannot start or end next to it.
bool continuesWord(unsigned char c) {
    return isAsciiLetter(c) || isDigit(c) || kUpperHalfLetters[c];
}

// Sentence punctuation and closing quotes that end an address without being part of it.
bool endsSentenceAfterAddress(unsigned char c) {
    switch (c) {
        case '.':
        case ',':
        case ';':
        case ':':
        case '!':
        case '?':
        case '"':
        case '\'':
        case 0x85:  // …
        case 0xBB:  // »
        case 0x93:  // “
        case 0x94:  // ”
        case 0x92:  // ’
            return true;
        default:
            return false;
    }
}

// How far after its start the end of an address is looked for: a "www." address may end
// right after its prefix.
size_t endSearchOffset(AddressKind kind) {
    return kind == AddressKind::Www ? kWwwLength : kAddressEndSearchOffset;
}

// The schemes whose prefix may stand anywhere, named by what comes before their ":".
struct Scheme {
    std::string_view name;
    bool slashes;  // "//" follows the ":"
};
constexpr Scheme kSchemes[] = {{"http", true}, {"https", true}, {"ftp", true}, {"mailto", false}};

// The next byte from from on, of the bytes [base, end) of a text held at data, at which an
// address or a link may be found: ":" (a prefix), "@" (an e-mail address), "." after "w"
// ("www."), and, with anchors, "<a". No byte before lowest is read.
size_t findTrigger(const char* data, size_t base, size_t end, size_t from, size_t lowest,
                   bool anchors) {
    const auto at = [&](size_t p) { return static_cast<unsigned char>(data[p - base]); };
    const auto isTrigger = [&](size_t t) {
        const unsigned char c = at(t);
        if (c == ':' || c == '@') return true;
        if (c == '.') return t > lowest && (at(t - 1) | 0x20) == 'w';
        return anchors && c == '<' && (t + 1 == end || (at(t + 1) | 0x20) == 'a');
    };
    size_t i = from;
    if (i == lowest && i < end) {
        if (isTrigger(i)) return i;
        ++i;
    }
#if defined(__SSE2__)
    const auto load = [&](size_t p) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + (p - base)));
    };
    const __m128i colon = _mm_set1_epi8(':'), sign = _mm_set1_epi8('@'), dot = _mm_set1_epi8('.');
    const __m128i lt = _mm_set1_epi8('<'), w20 = _mm_set1_epi8(0x20);
    const __m128i small_w = _mm_set1_epi8('w'), small_a = _mm_set1_epi8('a');
    const __m128i anchorLanes = anchors ? _mm_set1_epi8(-1) : _mm_setzero_si128();
    for (; i + 17 <= end; i += 16) {
        const __m128i v = load(i);
        const __m128i before = _mm_or_si128(load(i - 1), w20);
        const __m128i after = _mm_or_si128(load(i + 1), w20);
        __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(v, colon), _mm_cmpeq_epi8(v, sign));
        hit = _mm_or_si128(hit,
                           _mm_and_si128(_mm_cmpeq_epi8(v, dot), _mm_cmpeq_epi8(before, small_w)));
        hit = _mm_or_si128(
            hit, _mm_and_si128(anchorLanes, _mm_and_si128(_mm_cmpeq_epi8(v, lt),
                                                          _mm_cmpeq_epi8(after, small_a))));
        if (const int mask = _mm_movemask_epi8(hit))
            return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#endif
    for (; i < end; ++i)
        if (isTrigger(i)) return i;
    return end;
}

}  // namespace

bool IsAddressMark(std::string_view text, size_t i) {
    const auto before = [&](std::string_view name) {
        if (i < name.size()) return false;
        for (size_t k = 0; k < name.size(); ++k)
            if (FoldCase(static_cast<unsigned char>(text[i - name.size() + k])) !=
                static_cast<unsigned char>(name[k]))
                return false;
        return true;
    };
    switch (text[i]) {
        case ':':
            return std::any_of(std::begin(kSchemes), std::end(kSchemes),
                               [&](const Scheme& scheme) { return before(scheme.name); });
        case '@':
            return i > 0 && i + 1 < text.size() &&
                   isNameChar(static_cast<unsigned char>(text[i - 1])) &&
                   isHostChar(static_cast<unsigned char>(text[i + 1]));
        case '.':
            return before("www");
        default:
            return false;
    }
}

bool StartsTag(char next) {
    const auto c = static_cast<unsigned char>(next);
    return isAsciiLetter(c) || c == '/' || c == '!';
}

namespace links_detail {

// The bytes of a window, read by their positions in the whole text.
struct AddressScanner::Window {
    const char* data;
    size_t base;
    size_t end;
    bool final;
    unsigned char at(size_t p) const { return static_cast<unsigned char>(data[p - base]); }
    const char* ptr(size_t p) const { return data + (p - base); }
    // The first c in [from, to), or to.
    size_t find(char c, size_t from, size_t to) const {
        if (from >= to) return to;
        const void* hit = std::memchr(ptr(from), c, to - from);
        return hit ? base + static_cast<size_t>(static_cast<const char*>(hit) - data) : to;
    }
    // The last c in [from, to), or to.
    size_t findLast(char c, size_t from, size_t to) const {
        if (from >= to) return to;
        const void* hit = memrchr(ptr(from), c, to - from);
        return hit ? base + static_cast<size_t>(static_cast<const char*>(hit) - data) : to;
    }
};

AddressScanner::AddressScanner(ScanRules rules, size_t origin)
    : rules_(rules),
      origin_(origin),
      pos_(origin),
      limit_(origin),
      decided_(origin),
      floor_(origin) {}

size_t AddressScanner::decided() const { return decided_; }

size_t AddressScanner::keepFrom() const {
    const size_t from = std::min(decided_, pos_);
    return from > origin_ + kLookBack ? from - kLookBack : origin_;
}

void AddressScanner::drop(std::string_view window, size_t base, size_t from) {
    if (floor_ >= from) return;
    // Whether a tag is open at from, as insideTag would find it there, so that it need not
    // look back past from.
    const Window w{window.data(), base, base + window.size(), false};
    const size_t gt = w.findLast('>', floor_, from);
    bool open = gt == from ? floorInTag_ : false;
    for (size_t j = w.find('<', gt == from ? floor_ : gt + 1, from); j < from && !open;
         j = w.find('<', j + 1, from))
        open = StartsTag(static_cast<char>(w.at(j + 1)));
    floor_ = from;
    floorInTag_ = open;
}

bool AddressScanner::settledAt(std::string_view window, size_t base, size_t at) {
    if (mode_ != Mode::Text || pos_ != at || decided_ != at || base + window.size() != at)
        return false;
    if (floor_ >= at) return !floorInTag_;
    // As drop() finds whether a tag is open; a "<" whose next byte is not yet given may be one.
    const Window w{window.data(), base, at, false};
    const size_t gt = w.findLast('>', floor_, at);
    bool open = gt == at ? floorInTag_ : false;
    for (size_t j = w.find('<', gt == at ? floor_ : gt + 1, at); j < at && !open;
         j = w.find('<', j + 1, at))
        open = j + 1 == at || StartsTag(static_cast<char>(w.at(j + 1)));
    // As insideTag does, the next look need not look back past here.
    if (!open) {
        floor_ = at;
        floorInTag_ = false;
    }
    return !open;
}

void AddressScanner::restartAt(size_t at) { goOnAfter(at); }

// The lowest position an address may begin at when the next byte to look at is at: the name
// characters just before it may begin an e-mail address or a prefix.
void AddressScanner::hold(const Window& w, size_t at) {
    const size_t lowest = std::max(origin_, w.base);
    size_t from = at;
    while (from > lowest && at - from < kLongestName && isNameChar(w.at(from - 1))) --from;
    decided_ = std::max(limit_, from);
}

void AddressScanner::goOnAfter(size_t end) {
    mode_ = Mode::Text;
    pos_ = limit_ = decided_ = floor_ = end;
    floorInTag_ = false;
}

size_t AddressScanner::triggerFrom(const Window& w, size_t from) const {
    return findTrigger(w.data, w.base, w.end, from, std::max(origin_, w.base),
                       rules_.markup && !rules_.tagsClosed);
}

// Whether word stands at from, letter case ignored.
bool AddressScanner::sameFolded(const Window& w, size_t from, std::string_view word) {
    for (size_t k = 0; k < word.size(); ++k)
        if (FoldCase(w.at(from + k)) != static_cast<unsigned char>(word[k])) return false;
    return true;
}

// A prefix whose ":" is at colon.
AddressScanner::Check AddressScanner::prefixedAt(const Window& w, size_t colon,
                                                 FoundAddress& found) const {
    bool needMore = false;
    for (const Scheme& scheme : kSchemes) {
        const size_t n = scheme.name.size();
        if (colon < limit_ + n) continue;
        const size_t begin = colon - n;
        if (!sameFolded(w, begin, scheme.name)) continue;
        bool same = true;
        size_t length = n + 1;
        if (scheme.slashes) {
            for (size_t k = 1; k <= 2 && same; ++k) {
                if (colon + k >= w.end) {
                    needMore = !w.final;
                    same = false;
                } else {
                    same = w.at(colon + k) == '/';
                }
            }
            if (!same) continue;
            length += 2;
        }
        found = {begin, 0, AddressKind::Prefixed, length};
        return Check::Yes;
    }
    return needMore ? Check::NeedMore : Check::No;
}

// "www." whose "." is at dot, at the start of a word. A word that is an e-mail address is
// one, "www." or not.
AddressScanner::Check AddressScanner::wwwAt(const Window& w, size_t dot,
                                            FoundAddress& found) const {
    if (dot < limit_ + 3) return Check::No;
    const size_t begin = dot - 3;
    for (size_t k = 0; k < 3; ++k)
        if (FoldCase(w.at(begin + k)) != 'w') return Check::No;
    if (begin > origin_ && (continuesWord(w.at(begin - 1)) || isNameChar(w.at(begin - 1)) ||
                            w.at(begin - 1) == '@' || w.at(begin - 1) == '/'))
        return Check::No;
    size_t p = dot + 1;
    while (p < w.end && p - begin <= kLongestName && isNameChar(w.at(p))) ++p;
    if (p == w.end && !w.final) return Check::NeedMore;
    if (p < w.end && w.at(p) == '@') {
        FoundAddress email;
        const Check c = emailAt(w, p, email);
        if (c == Check::NeedMore) return c;
        if (c == Check::Yes && email.begin == begin) {
            found = email;
            return c;
        }
    }
    found = {begin, 0, AddressKind::Www, kWwwLength};
    return Check::Yes;
}

// The e-mail address whose "@" is at at.
AddressScanner::Check AddressScanner::emailAt(const Window& w, size_t at,
                                              FoundAddress& found) const {
    size_t begin = at;
    while (begin > origin_ && at - begin <= kLongestName && isNameChar(w.at(begin - 1))) --begin;
    if (at - begin > kLongestName) return Check::No;
    if (begin > origin_ && (w.at(begin - 1) == '@' || continuesWord(w.at(begin - 1))))
        return Check::No;
    while (begin < at && w.at(begin) == '.') ++begin;
    if (begin == at || begin < limit_ || w.at(at - 1) == '.') return Check::No;
    for (size_t k = begin; k + 1 < at; ++k)
        if (w.at(k) == '.' && w.at(k + 1) == '.') return Check::No;

    const size_t host = at + 1;
    size_t end = host;
    while (end < w.end && end - host <= kLongestHost && isHostChar(w.at(end))) ++end;
    if (end - host > kLongestHost) return Check::No;
    if (end == w.end && !w.final) return Check::NeedMore;
    // A prefix right after the host begins an address of its own, which its link will part
    // from this one: the host ends before it, as it ends before that link.
    bool prefixAfter = false;
    if (end < w.end && w.at(end) == ':') {
        for (const Scheme& scheme : kSchemes) {
            const size_t n = scheme.name.size();
            if (end - host < n || !sameFolded(w, end - n, scheme.name)) continue;
            if (scheme.slashes) {
                if (end + 2 >= w.end) {
                    if (!w.final) return Check::NeedMore;
                    continue;
                }
                if (w.at(end + 1) != '/' || w.at(end + 2) != '/') continue;
            }
            end -= n;
            prefixAfter = true;
            break;
        }
    }
    if (end < w.end && !prefixAfter) {
        const unsigned char next = w.at(end);
        if (next == '@' || isNameChar(next) || continuesWord(next)) return Check::No;
    }
    while (end > host && (w.at(end - 1) == '.' || w.at(end - 1) == '-')) --end;
    // Labels parted by single dots, none beginning or ending with "-"; the last one two
    // characters or more, beginning with a letter.
    size_t labels = 0, label = host;
    for (size_t k = host; k <= end; ++k) {
        if (k < end && w.at(k) != '.') continue;
        if (k == label || w.at(label) == '-' || w.at(k - 1) == '-') return Check::No;
        ++labels;
        if (k == end && (k - label < 2 || !isAsciiLetter(w.at(label)))) return Check::No;
        label = k + 1;
    }
    if (labels < 2) return Check::No;
    found = {begin, end, AddressKind::Email, 0};
    return Check::Yes;
}

// Whether the "<" at lt opens a link: "<a" and a blank or ">".
AddressScanner::Check AddressScanner::anchorAt(const Window& w, size_t lt) const {
    if (lt + 1 >= w.end) return w.final ? Check::No : Check::NeedMore;
    if ((w.at(lt + 1) | 0x20) != 'a') return Check::No;
    if (lt + 2 >= w.end) return w.final ? Check::Yes : Check::NeedMore;
    const unsigned char next = w.at(lt + 2);
    return isSpace(next) || next == '>' ? Check::Yes : Check::No;
}

// Whether p is inside a tag: a "<" that starts one stands after the last ">" before p. Looks
// back no further than floor_, which it moves up to p when p is not.
bool AddressScanner::insideTag(const Window& w, size_t p) {
    const size_t gt = w.findLast('>', floor_, p);
    bool open = gt == p ? floorInTag_ : false;
    for (size_t j = w.find('<', gt == p ? floor_ : gt + 1, p); j < p && !open;
         j = w.find('<', j + 1, p))
        open = StartsTag(static_cast<char>(w.at(j + 1)));
    // A tag of a line is one only when a ">" closes it on the line.
    if (open && rules_.tagsClosed) open = w.find('>', p, w.end) < w.end;
    if (!open) {
        floor_ = p;
        floorInTag_ = false;
    }
    return open;
}

std::optional<Step> AddressScanner::text(const Window& w, FoundAddress& found) {
    for (;;) {
        const size_t t = triggerFrom(w, pos_);
        if (t >= w.end) {
            pos_ = std::max(pos_, w.end);
            hold(w, w.end);
            return w.final ? Step::End : Step::NeedMore;
        }
        const unsigned char c = w.at(t);
        Check check;
        FoundAddress candidate;
        if (c == '<') {
            check = anchorAt(w, t);
            if (check == Check::Yes) {
                // A "<a" inside another tag is none: that tag ends at the first ">".
                mode_ = insideTag(w, t) ? Mode::Tag : Mode::AnchorTag;
                pos_ = t + 1;
                return std::nullopt;
            }
        } else if (c == ':') {
            check = prefixedAt(w, t, candidate);
        } else if (c == '.') {
            check = wwwAt(w, t, candidate);
        } else {
            check = emailAt(w, t, candidate);
        }
        if (check == Check::NeedMore) {
            pos_ = t;
            hold(w, t);
            return Step::NeedMore;
        }
        if (check == Check::No) {
            pos_ = t + 1;
            continue;
        }
        if (rules_.markup && insideTag(w, candidate.begin)) {
            mode_ = Mode::Tag;
            pos_ = candidate.begin;
            return std::nullopt;
        }
        if (candidate.kind != AddressKind::Email) {
            mode_ = Mode::Address;
            pending_ = candidate;
            pos_ = t + 1;
            decided_ = candidate.begin;
            endFrom_ = candidate.begin + endSearchOffset(candidate.kind);
            return std::nullopt;
        }
        goOnAfter(candidate.end);
        if (candidate.begin > 0 || rules_.atFirst) {
            found = candidate;
            return Step::Found;
        }
    }
}

// The end of the address pending_: the first blank or "<" from endFrom_ on, or the end of the
// text; sooner at "&lt;" or "&gt;" from there on, and before the sentence punctuation it ends
// with.
std::optional<Step> AddressScanner::address(const Window& w, FoundAddress& found) {
    size_t end = endFrom_;
    while (end < w.end) {
        const unsigned char c = w.at(end);
        if (c == ' ' || c == '<' || (rules_.escaped && c == '>')) break;
        ++end;
    }
    if (end >= w.end) {
        endFrom_ = std::max(endFrom_, w.end);
        if (!w.final) return Step::NeedMore;
        end = w.end;
    }
    const size_t begin = pending_.begin;
    for (size_t amp = w.find('&', begin + endSearchOffset(pending_.kind), end); amp + 4 <= end;
         amp = w.find('&', amp + 1, end)) {
        const std::string_view rest(w.ptr(amp), 4);
        if (rest == "&lt;" || rest == "&gt;") {
            end = amp;
            break;
        }
    }
    const size_t paren = w.find('(', begin, end);
    while (end > begin + pending_.prefix) {
        const unsigned char c = w.at(end - 1);
        if (!endsSentenceAfterAddress(c) && !(c == ')' && paren >= end - 1)) break;
        --end;
    }
    if (pending_.kind == AddressKind::Www && end == begin + kWwwLength) {
        // "www." alone is no address; the scan goes on after it.
        mode_ = Mode::Text;
        pos_ = begin + kWwwLength;
        hold(w, pos_);
        return std::nullopt;
    }
    goOnAfter(end);
    if (begin == 0 && !rules_.atFirst) return std::nullopt;
    found = pending_;
    found.end = end;
    return Step::Found;
}

// The ">" that ends a tag, after which the text goes on.
std::optional<Step> AddressScanner::tagEnd(const Window& w) {
    const size_t gt = w.find('>', std::max(pos_, w.base), w.end);
    if (gt == w.end) {
        pos_ = decided_ = std::max(pos_, w.end);
        return w.final ? Step::End : Step::NeedMore;
    }
    pos_ = decided_ = floor_ = gt + 1;
    floorInTag_ = false;
    mode_ = mode_ == Mode::AnchorTag ? Mode::Anchor : Mode::Text;
    return std::nullopt;
}

// The "</a" and blank or ">" that closes a link; its tag ends at the next ">".
std::optional<Step> AddressScanner::anchorEnd(const Window& w) {
    for (size_t lt = w.find('<', pos_, w.end); lt < w.end; lt = w.find('<', lt + 1, w.end)) {
        if (lt + 3 >= w.end) {
            const bool open =
                lt + 1 >= w.end ||
                (w.at(lt + 1) == '/' && (lt + 2 >= w.end || (w.at(lt + 2) | 0x20) == 'a'));
            if (open && !w.final) {
                pos_ = decided_ = lt;
                return Step::NeedMore;
            }
            continue;
        }
        const unsigned char after = w.at(lt + 3);
        if (w.at(lt + 1) == '/' && (w.at(lt + 2) | 0x20) == 'a' &&
            (isSpace(after) || after == '>')) {
            mode_ = Mode::Tag;
            pos_ = decided_ = lt + 3;
            return std::nullopt;
        }
    }
    pos_ = decided_ = std::max(pos_, w.end);
    return w.final ? Step::End : Step::NeedMore;
}

AddressScanner::Step AddressScanner::next(std::string_view window, size_t base, bool final,
                                          FoundAddress& found) {
    const Window w{window.data(), base, base + window.size(), final};
    for (;;) {
        std::optional<Step> step;
        switch (mode_) {
            case Mode::Text:
                step = text(w, found);
                break;
            case Mode::Address:
                step = address(w, found);
                break;
            case Mode::Tag:
            case Mode::AnchorTag:
                step = tagEnd(w);
                break;
            case Mode::Anchor:
                step = anchorEnd(w);
                break;
        }
        if (step) return *step;
    }
}

}  // namespace links_detail

namespace {

// The addresses to link in text from start on.
std::vector<FoundAddress> findAddresses(std::string_view text, size_t start) {
    std::vector<FoundAddress> found;
    AddressScanner scanner(ScanRules{}, start);
    FoundAddress f;
    while (scanner.next(text, 0, true, f) == Step::Found) found.push_back(f);
    return found;
}

// Links every address in place; returns the position just after the last link made, 0 when
// there was none.
size_t linkAddresses(std::string& text, size_t start) {
    const auto found = findAddresses(text, start);
    if (found.empty()) return 0;
    size_t grown = text.size();
    for (const FoundAddress& a : found)
        grown += (a.end - a.begin) + targetPrefix(a.kind).size() + kLinkExtra;

    // Rewrite from the back: every piece moves up by the growth of the links before it, so
    // nothing is overwritten before it has been moved.
    size_t src = text.size();
    const size_t growth = grown - src;
    text.resize(grown);
    char* const d = text.data();
    size_t dst = grown;
    const auto put = [&](const char* from, size_t n) {
        dst -= n;
        if (n > 0) std::memmove(d + dst, from, n);
    };
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        const std::string_view target = targetPrefix(it->kind);
        put(d + it->end, src - it->end);
        put(kLinkClose.data(), kLinkClose.size());
        put(d + it->begin, it->end - it->begin);
        put(kLinkMiddle.data(), kLinkMiddle.size());
        put(d + it->begin, it->end - it->begin);
        put(target.data(), target.size());
        put(kLinkOpen.data(), kLinkOpen.size());
        src = it->begin;
    }
    return found.back().end + growth;
}

}  // namespace

std::string LinkFor(std::string_view address, std::string_view targetPrefix) {
    std::string link;
    link.reserve(2 * address.size() + targetPrefix.size() + kLinkExtra);
    link.append(kLinkOpen);
    link.append(targetPrefix);
    link.append(address);
    link.append(kLinkMiddle);
    link.append(address);
    link.append(kLinkClose);
    return link;
}

Pos MarkUpLinksInPlace(std::string& text, Pos start) {
    const size_t from = std::min(static_cast<size_t>(std::max<Pos>(start, 0)), text.size());
    return static_cast<Pos>(linkAddresses(text, from));
}

std::string MarkUpLinksInText(std::string_view text, Pos start) {
    std::string out(text);
    MarkUpLinksInPlace(out, start);
    return out;
}

std::vector<TextRange> FindLinkableAddresses(std::string_view text) {
    std::vector<TextRange> ranges;
    AddressScanner scanner(ScanRules{.markup = false, .atFirst = true}, 0);
    FoundAddress f;
    while (scanner.next(text, 0, true, f) == Step::Found) ranges.push_back({f.begin, f.end});
    return ranges;
}

LineAddresses::LineAddresses(std::string_view line, bool escaped)
    : line_(line),
      scanner_(
          ScanRules{.markup = !escaped, .tagsClosed = true, .escaped = escaped, .atFirst = true},
          0) {}

bool LineAddresses::next(TextRange& range) {
    FoundAddress f;
    if (done_ || scanner_.next(line_, 0, true, f) != Step::Found) {
        done_ = true;
        return false;
    }
    range = {f.begin, f.end};
    return true;
}

// ---------------------------------------------------------------------------------------
// The pass over a stream

LinkingSink::LinkingSink(PageSink& next, size_t capacity, bool atPageStart)
    : next_(next),
      capacity_(std::max<size_t>(capacity, 1)),
      // Positions count from 1 when the first byte is not the page's: nothing is at 0.
      scanner_(ScanRules{}, atPageStart ? 0 : 1),
      base_(atPageStart ? 0 : 1),
      passed_(base_) {}

void LinkingSink::write(std::string_view piece) {
    if (piece.empty()) return;
    window_.append(piece);
    metaEnd_ = base_ + window_.size();
    scan(false);
}

void LinkingSink::writeWithoutMeta(std::string_view piece) {
    if (piece.empty()) return;
    window_.append(piece);
    scan(false);
}

void LinkingSink::finish() {
    scan(true);
    flush();
}

bool LinkingSink::settled() {
    return passed_ == base_ + window_.size() && scanner_.settledAt(window_, base_, passed_);
}

int LinkingSink::lastByte() const {
    return window_.empty() ? -1 : static_cast<unsigned char>(window_.back());
}

void LinkingSink::writeLinked(std::string_view raw, size_t rawAt,
                              std::span<const FoundAddress> found) {
    // Positions in found count from 1 at the start of the piece raw is a part of.
    size_t at = 0;  // in raw
    for (const FoundAddress& f : found) {
        const size_t begin = f.begin - 1 - rawAt, end = f.end - 1 - rawAt;
        const std::string_view address = raw.substr(begin, end - begin);
        put(raw.substr(at, begin - at), false);
        put(kLinkOpen, false);
        put(targetPrefix(f.kind), false);
        put(address, false);
        put(kLinkMiddle, false);
        put(address, false);
        put(kLinkClose, false);
        at = end;
    }
    put(raw.substr(at), false);
    // The bytes a scan may look back at are kept, those of raw last.
    const size_t end = passed_ + raw.size();
    if (raw.size() >= kLookBack)
        window_.assign(raw.substr(raw.size() - kLookBack));
    else
        window_.append(raw);
    base_ = end - window_.size();
    passed_ = end;
    scanner_.restartAt(end);
}

void LinkingSink::scan(bool final) {
    const std::string_view w = window_;
    const size_t end = base_ + w.size();
    // Only the bytes given by write() may hold a META tag.
    const auto bytes = [&](size_t from, size_t to) {
        const size_t split = std::clamp(metaEnd_, from, to);
        put(w.substr(from - base_, split - from), true);
        put(w.substr(split - base_, to - split), false);
    };
    FoundAddress f;
    while (scanner_.next(w, base_, final, f) == Step::Found) {
        bytes(passed_, f.begin);
        put(kLinkOpen, false);
        put(targetPrefix(f.kind), false);
        bytes(f.begin, f.end);
        put(kLinkMiddle, false);
        bytes(f.begin, f.end);
        put(kLinkClose, false);
        passed_ = f.end;
    }
    const size_t upTo = final ? end : std::max(passed_, scanner_.decided());
    bytes(passed_, upTo);
    passed_ = upTo;
    const size_t keep = std::min(scanner_.keepFrom(), passed_);
    if (final || keep <= base_) return;
    scanner_.drop(w, base_, keep);
    window_.erase(0, keep - base_);
    base_ = keep;
}

void LinkingSink::put(std::string_view bytes, bool mayHoldMeta) {
    if (bytes.empty()) return;
    if (bytes.size() >= capacity_) {
        flush();
        if (mayHoldMeta)
            next_.write(bytes);
        else
            next_.writeWithoutMeta(bytes);
        return;
    }
    // Bytes that may hold a META tag after some that hold none: those go on first, unread.
    if (bytes.size() > capacity_ - out_.size() || (mayHoldMeta && outMeta_ < out_.size())) flush();
    if (out_.capacity() < capacity_) out_.reserve(capacity_);
    out_.append(bytes);
    if (mayHoldMeta) outMeta_ = out_.size();
}

void LinkingSink::flush() {
    if (out_.empty()) return;
    const std::string_view out = out_;
    if (outMeta_ > 0) next_.write(out.substr(0, outMeta_));
    if (outMeta_ < out.size()) next_.writeWithoutMeta(out.substr(outMeta_));
    out_.clear();
    outMeta_ = 0;
}

void LinkPiece(std::string_view piece, const std::vector<size_t>& marks,
               std::vector<FoundAddress>& found, std::vector<size_t>& settledAt) {
    // Positions count from 1, as in a LinkingSink that does not begin the page.
    AddressScanner scanner(ScanRules{}, 1);
    found.clear();
    settledAt.assign(marks.size(), std::string_view::npos);
    size_t passed = 1;
    for (size_t k = 0; k < marks.size(); ++k) {
        const size_t at = marks[k] + 1;
        if (at < passed) continue;
        const std::string_view window = piece.substr(0, marks[k]);
        FoundAddress f;
        while (scanner.next(window, 1, false, f) == Step::Found) {
            found.push_back(f);
            passed = f.end;
        }
        passed = std::max(passed, scanner.decided());
        if (marks[k] > 0 && passed == at && scanner.settledAt(window, 1, at))
            settledAt[k] = found.size();
    }
}

}  // namespace vantorel
