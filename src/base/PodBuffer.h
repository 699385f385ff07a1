#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

namespace txtmerge {

// A growable array of plain values in one block. Small blocks live on the heap. Large ones are
// mapped on their own, aligned to huge pages and advised to use them where this machine touches
// fresh memory faster in huge pages than in small ones (HugePagePolicy); they grow by moving
// their page tables to a larger aligned range, never by copying the values.
// Running out of memory throws EOutOfMemory; a failed growth leaves the buffer as it was.
namespace detail {
// block holds oldBytes (0 for none); returns a block of bytes that starts with the same content.
void* growBlock(void* block, std::size_t oldBytes, std::size_t bytes);  // throws EOutOfMemory
void freeBlock(void* block, std::size_t bytes) noexcept;
} // namespace detail

template <typename T> class PodBuffer
{
    static_assert(std::is_trivially_copyable_v<T>);

public:
    PodBuffer() = default;
    PodBuffer(const PodBuffer&) = delete;
    PodBuffer& operator=(const PodBuffer&) = delete;
    PodBuffer(PodBuffer&& other) noexcept { swap(other); }
    PodBuffer& operator=(PodBuffer&& other) noexcept
    {
        PodBuffer(std::move(other)).swap(*this);
        return *this;
    }
    ~PodBuffer() { detail::freeBlock(m_data, m_capacity * sizeof(T)); }

    void swap(PodBuffer& other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
    }

    T* data() { return m_data; }
    const T* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    std::size_t capacity() const { return m_capacity; }
    bool empty() const { return m_size == 0; }
    T& operator[](std::size_t i) { return m_data[i]; }
    const T& operator[](std::size_t i) const { return m_data[i]; }
    T* begin() { return m_data; }
    T* end() { return m_data + m_size; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_size; }

    // Keeps the capacity, so a buffer that is filled again and again touches no new memory.
    void clear() { m_size = 0; }

    void reserve(std::size_t wanted)
    {
        if (wanted <= m_capacity)
            return;
        std::size_t grown = m_capacity + m_capacity / 2;
        std::size_t capacity = wanted > grown ? wanted : grown;
        if (capacity < 16)
            capacity = 16;
        m_data = static_cast<T*>(
            detail::growBlock(m_data, m_capacity * sizeof(T), capacity * sizeof(T)));
        m_capacity = capacity;
    }

    // Makes room for n more values and returns where they go; the caller fills them and then
    // calls commit() with the number actually written.
    T* appendSpace(std::size_t n)
    {
        reserve(m_size + n);
        return m_data + m_size;
    }
    void commit(std::size_t n) { m_size += n; }

    void resize(std::size_t n)
    {
        reserve(n);
        m_size = n;
    }

    void push_back(const T& value)
    {
        if (m_size == m_capacity)
            reserve(m_size + 1);
        m_data[m_size++] = value;
    }

    void append(const T* values, std::size_t n)
    {
        if (n == 0)
            return;
        T* at = appendSpace(n);
        std::memcpy(at, values, n * sizeof(T));
        m_size += n;
    }

    // Gives the memory back, for a buffer that will not be filled again soon.
    void release()
    {
        PodBuffer().swap(*this);
    }

private:
    T* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

} // namespace txtmerge
