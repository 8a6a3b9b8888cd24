// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/gap_buffer.h"

#include <algorithm>
#include <cstring>

namespace vantorel {
namespace {

// The gap made when it runs out: enough for a long stretch of typing, and a small part of
// a large text, so that growing stays rare and the memory a small fraction more.
size_t roomFor(size_t textSize, size_t needed) {
    constexpr size_t kLeast = 4096;
    return needed + std::max(kLeast, textSize / 64);
}

}  // namespace

std::string_view GapBuffer::flat() {
    moveGap(buffer_.size() - gapLength_);
    return std::string_view(buffer_).substr(0, gapStart_);
}

void GapBuffer::assign(std::string_view text) {
    if (!buffer_.empty() && text.data() >= buffer_.data() &&
        text.data() < buffer_.data() + buffer_.size()) {
        const std::string copy(text);  // a view of this buffer
        assign(copy);
        return;
    }
    const size_t gap = roomFor(text.size(), 0);
    buffer_.clear();
    buffer_.reserve(text.size() + gap);
    buffer_.append(text);
    buffer_.resize(text.size() + gap);
    gapStart_ = text.size();
    gapLength_ = gap;
}

void GapBuffer::take(std::string&& text) {
    buffer_ = std::move(text);
    gapStart_ = buffer_.size();
    gapLength_ = 0;
}

std::string GapBuffer::release() {
    flat();
    buffer_.resize(gapStart_);
    gapLength_ = 0;
    gapStart_ = 0;
    std::string out = std::move(buffer_);
    buffer_ = std::string();
    return out;
}

void GapBuffer::moveGap(size_t to) {
    if (to == gapStart_) return;
    char* d = buffer_.data();
    if (to < gapStart_)  // the bytes [to, gapStart) go behind the gap
        std::memmove(d + to + gapLength_, d + to, gapStart_ - to);
    else  // the bytes after the gap up to `to` come before it
        std::memmove(d + gapStart_, d + gapStart_ + gapLength_, to - gapStart_);
    gapStart_ = to;
}

void GapBuffer::makeRoom(size_t bytes) {
    if (gapLength_ >= bytes) return;
    // The gap goes to the end, where growing the buffer adds to it.
    const size_t text = buffer_.size() - gapLength_;
    moveGap(text);
    const size_t gap = roomFor(text, bytes);
    if (buffer_.capacity() < text + gap) buffer_.reserve(text + gap);
    buffer_.resize(text + gap);
    gapLength_ = gap;
}

void GapBuffer::replace(Pos start, Pos length, std::string_view bytes) {
    const auto total = static_cast<size_t>(size());
    const auto s = static_cast<size_t>(std::clamp<Pos>(start, 0, size()));
    const size_t n = std::min(static_cast<size_t>(std::max<Pos>(length, 0)), total - s);
    if (bytes.size() > gapLength_ + n) makeRoom(bytes.size() - n);
    moveGap(s);
    gapLength_ += n;  // the replaced bytes join the gap
    if (!bytes.empty()) std::memcpy(buffer_.data() + gapStart_, bytes.data(), bytes.size());
    gapStart_ += bytes.size();
    gapLength_ -= bytes.size();
}

}  // namespace vantorel
