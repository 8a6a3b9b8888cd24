// SPDX-License-Identifier: GPL-2.0-or-later
// Links: the addresses in a page made into links.
//
// The pass links, letter case ignored in every prefix:
// - an address beginning with "http://", "https://", "ftp://" or "mailto:", wherever the prefix
//   stands: it runs to the first blank or "<" from kAddressEndSearchOffset characters after its
//   start on, or to the end of the text, and links to itself;
// - an address beginning with "www." at the start of a word: it runs to the first blank or "<"
//   right after "www.", needs something after "www.", and links to "http://" and itself:
//   <a href="http://www.a.ru">www.a.ru</a>;
// - an e-mail address, a word name@host.domain: a name of at most 64 letters, digits and
//   "._%+-" (no "..", no "." at its end), a host of labels of letters, digits and "-" parted by
//   single dots, its last label two characters or more beginning with a letter; it links to
//   "mailto:" and itself. Neither a letter nor "@" may stand right before or after it.
// The first two end sooner at the first "&lt;" or "&gt;" (the "<" and ">" of an escaped text)
// from where their end is searched, and never end with sentence punctuation: ".", ",", ";",
// ":", "!", "?", "…", a closing quote or "»", and ")" when the address holds no "(" stay after
// the link as text. No address is looked for inside a tag ("<" and a letter, "/" or "!", up to
// the next ">") or inside an <a …>…</a>. The search goes on right after each link.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "convert/text_to_html.h"
#include "core/text.h"
#include "core/web_addresses.h"

namespace vantorel {

// The end of a "http://"-like address is looked for from this many characters after its
// start, so a blank or "<" among its first characters does not end it.
inline constexpr size_t kAddressEndSearchOffset = 9;

// The link for an address: <a href="targetPrefix + address">address</a>.
std::string LinkFor(std::string_view address, std::string_view targetPrefix = {});

// Links every address found from the 0-based position start on, in text (start below 0
// counts as 0, nothing is read before it). An address at position 0 is never linked, but the
// search goes on after it as after a link. Rewrites text in place and returns the 0-based
// position just after the last link made, 0 when nothing was linked.
Pos MarkUpLinksInPlace(std::string& text, Pos start);

// The same, returning the new text (text unchanged when there was nothing to link).
std::string MarkUpLinksInText(std::string_view text, Pos start);

// The 0-based half-open ranges of what the pass would link (the link's text) in a run of text
// that holds no tags (a "<" there is text), in order. An address at the run's first
// character is found too.
std::vector<TextRange> FindLinkableAddresses(std::string_view text);

// Whether the byte at the 0-based index i of text is one that an address is found by: the ":"
// of "http:", "https:", "ftp:" or "mailto:", an "@" between a name and a host character, or
// the "." of "www." (letter case ignored). An address holds one within its first characters.
bool IsAddressMark(std::string_view text, size_t i);

// Whether a "<" followed by next starts a tag: next is an ASCII letter, "/" or "!".
bool StartsTag(char next);

namespace links_detail {

enum class AddressKind : unsigned char { Prefixed, Www, Email };

// An address found: the 0-based half-open range of its link's text in the whole text.
struct FoundAddress {
    size_t begin = 0;
    size_t end = 0;
    AddressKind kind = AddressKind::Prefixed;
    size_t prefix = 0;  // the length of "http://", "www." and the like, which stay in it
};

// How a scan reads its text.
struct ScanRules {
    // Tags and links of the text are passed over; otherwise every "<" is text.
    bool markup = true;
    // A tag counts only when a ">" closes it before the end of the text, and links are not
    // passed over (a line of text with tags of its own, as typography reads it).
    bool tagsClosed = false;
    // ">" ends an address as "&gt;" does: the text is to be escaped.
    bool escaped = false;
    // An address at position 0 is found.
    bool atFirst = false;
};

// The one scan behind the pass, its streaming form and FindLinkableAddresses. It reads the text
// through windows: each holds the bytes [base, base + size) of the text, starts at or before
// keepFrom() and runs at least to the end of the window before it; final when the text ends
// with it. Positions are 0-based in the whole text.
class AddressScanner {
public:
    enum class Step { Found, NeedMore, End };

    AddressScanner(ScanRules rules, size_t origin);

    // Finds the next address in the window: Found (in found), NeedMore when the window ends
    // before it can tell (never when final), End when the text holds no more.
    Step next(std::string_view window, size_t base, bool final, FoundAddress& found);
    // No address not yet found begins before this position.
    size_t decided() const;
    // The first position the scan may read again.
    size_t keepFrom() const;
    // The windows start at from from now on (from no more than keepFrom()).
    void drop(std::string_view window, size_t base, size_t from);
    // Whether the scan, given the text up to at (the end of window), has decided all of it
    // and stands there as a scan begun there would: out of any tag, link or address, nothing
    // held back. From such a place on it finds what a scan restarted there finds, the byte
    // before it being the same.
    bool settledAt(std::string_view window, size_t base, size_t at);
    // Goes on at at as a scan that has just begun there, out of any tag.
    void restartAt(size_t at);

private:
    enum class Mode : unsigned char { Text, Address, Tag, AnchorTag, Anchor };
    enum class Check : unsigned char { Yes, No, NeedMore };
    struct Window;

    static bool sameFolded(const Window& w, size_t from, std::string_view word);
    Check prefixedAt(const Window& w, size_t colon, FoundAddress& found) const;
    Check wwwAt(const Window& w, size_t dot, FoundAddress& found) const;
    Check emailAt(const Window& w, size_t at, FoundAddress& found) const;
    Check anchorAt(const Window& w, size_t lt) const;
    bool insideTag(const Window& w, size_t p);
    size_t triggerFrom(const Window& w, size_t from) const;
    // The steps of next() in each mode; nothing when the mode changed and next() goes on.
    std::optional<Step> text(const Window& w, FoundAddress& found);
    std::optional<Step> address(const Window& w, FoundAddress& found);
    std::optional<Step> tagEnd(const Window& w);
    std::optional<Step> anchorEnd(const Window& w);
    void hold(const Window& w, size_t at);
    void goOnAfter(size_t end);

    const ScanRules rules_;
    const size_t origin_;
    Mode mode_ = Mode::Text;
    size_t pos_;      // where the scan goes on
    size_t limit_;    // no address begins before it: the end of the last one
    size_t decided_;  // see decided()
    size_t floor_;    // where insideTag looks back to, and whether a tag is open there
    bool floorInTag_ = false;
    FoundAddress pending_;  // the address whose end is being looked for (Mode::Address)
    size_t endFrom_ = 0;    // where the search for its end goes on
};

}  // namespace links_detail

// The addresses of one line of a text, in order, as FindLinkableAddresses finds them, a tag
// of the line (closed by ">" on the line) passed over; when escaped, every "<" is text and
// ">" ends an address as the "&gt;" it becomes. Found one at a time, as far as asked.
class LineAddresses {
public:
    LineAddresses(std::string_view line, bool escaped);
    // The next address's range, 0-based in the line; false when there are no more.
    bool next(TextRange& range);

private:
    std::string_view line_;
    links_detail::AddressScanner scanner_;
    bool done_ = false;
};

// The pass over a page that comes in pieces: passes what it is given on to next, the
// addresses made into links, a buffer of up to capacity bytes at a time. The bytes it is
// given begin at a position after the page's first byte unless atPageStart; an address may
// run across pieces. The bytes written are those MarkUpLinksInPlace makes of the same page.
class LinkingSink final : public PageSink {
public:
    LinkingSink(PageSink& next, size_t capacity, bool atPageStart = false);
    void write(std::string_view piece) override;
    // Pieces without a META tag go on as such (PageSink::writeWithoutMeta), links and all.
    void writeWithoutMeta(std::string_view piece) override;
    // The page has ended: what is held back goes on, and the buffer is flushed.
    void finish();

    // Whether the pass has sent on all it was given and stands as a pass begun there would
    // (AddressScanner::settledAt), and the last byte it was given; -1 before any.
    bool settled();
    int lastByte() const;
    // When settled(): raw, bytes without a META tag, comes next, its addresses found by
    // LinkPiece from a place where its scan was settled after the same byte as lastByte():
    // raw goes on with those addresses linked (found, their positions those of LinkPiece's
    // piece, of which raw begins at rawAt) and the pass goes on after raw, settled.
    void writeLinked(std::string_view raw, size_t rawAt,
                     std::span<const links_detail::FoundAddress> found);

private:
    void scan(bool final);
    void put(std::string_view bytes, bool mayHoldMeta);
    void flush();

    PageSink& next_;
    const size_t capacity_;
    links_detail::AddressScanner scanner_;
    std::string window_;  // the bytes from base_ on
    size_t base_ = 0;
    size_t passed_ = 0;   // the bytes before it have gone on
    size_t metaEnd_ = 0;  // the bytes before it may hold a META tag (write, not without)
    size_t outMeta_ = 0;  // the bytes of out_ before it may hold one
    std::string out_;
};

// The addresses of a piece of a page found apart from the page, for a LinkingSink to link as
// they stand (writeLinked): the piece is scanned from its start as a pass begun there, up to
// the last of marks, places in the piece in order; found gets the addresses (positions
// counting from 1 at the piece's start). settledAt[k] is how many of them lie before
// marks[k] when the scan is settled there (and marks[k] is past the start), npos otherwise.
void LinkPiece(std::string_view piece, const std::vector<size_t>& marks,
               std::vector<links_detail::FoundAddress>& found, std::vector<size_t>& settledAt);

}  // namespace vantorel
