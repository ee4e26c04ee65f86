#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <memory>
#include <utility>

namespace Tarvelink {

// A queue in one block of memory that holds at most bound elements, the
// oldest dropped first to make room. The block grows by doubling as the
// queue does, to the power of two that holds bound, so an element costs a
// store and a mask, not a deque's bookkeeping.
template <typename T> class BoundedRing {
public:
    explicit BoundedRing(std::size_t bound = std::size_t(-1) / 2) : m_bound(bound ? bound : 1) {}

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const T &front() const { return m_items[m_head]; }
    const T &operator[](std::size_t i) const { return m_items[(m_head + i) & m_mask]; }
    T &operator[](std::size_t i) { return m_items[(m_head + i) & m_mask]; }

    // True when the oldest element was dropped for this one.
    bool push_back(const T &item) {
        if (m_size == m_bound) {
            m_items[(m_head + m_size) & m_mask] = item;
            m_head = (m_head + 1) & m_mask;
            return true;
        }
        if (m_size == m_capacity)
            Grow();
        m_items[(m_head + m_size) & m_mask] = item;
        ++m_size;
        return false;
    }
    void pop_front() {
        m_head = (m_head + 1) & m_mask;
        --m_size;
    }

private:
    // The new block is not filled first: its pages come as the queue
    // reaches them.
    void Grow() {
        const std::size_t capacity =
            m_capacity == 0 ? 1 : std::min(m_capacity * 2, std::bit_ceil(m_bound));
        std::unique_ptr<T[]> items = std::make_unique_for_overwrite<T[]>(capacity);
        for (std::size_t i = 0; i < m_size; ++i)
            items[i] = (*this)[i];
        m_items = std::move(items);
        m_capacity = capacity;
        m_head = 0;
        m_mask = capacity - 1;
    }

    std::unique_ptr<T[]> m_items;
    std::size_t m_capacity = 0;
    std::size_t m_bound;
    std::size_t m_head = 0;
    std::size_t m_size = 0;
    std::size_t m_mask = 0;
};

} // namespace Tarvelink
