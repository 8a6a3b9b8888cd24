// SPDX-License-Identifier: GPL-2.0-or-later
// Large buffers of document text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vantorel {

// Asks the kernel to back the reserved memory of a buffer of many megabytes with huge pages.
// A page or a text read whole is written once from start to end, and most of the cost of
// that is the first touch of each 4 KB page of new memory; huge pages cut it several-fold.
// Does nothing for small buffers or where the system has no such pages. Call it right after
// reserving, before writing.
void AdviseHugePages(std::string& buffer);

// Bytes read or made in place, in memory that is not filled with zeros first: growing it
// (reserve) keeps what it holds and leaves the new room as the system gives it, so the memory
// is touched only where it is written. Large buffers get huge pages as AdviseHugePages gives
// them. reserve throws std::bad_alloc when there is no memory for it.
class ByteBuffer {
public:
    ByteBuffer() = default;
    ByteBuffer(ByteBuffer&& other) noexcept;
    ByteBuffer& operator=(ByteBuffer&& other) noexcept;
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;
    ~ByteBuffer();

    // Makes room for capacity bytes in all, of which the first size() stay.
    void reserve(size_t capacity);
    char* data() { return data_; }
    const char* data() const { return data_; }
    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }
    // The bytes written so far: at most capacity().
    void setSize(size_t size) { size_ = size; }
    std::string_view view() const { return {data_, size_}; }

private:
    char* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

}  // namespace vantorel
