// Slots that are each made once, the first time any thread asks for one, and from then on read by
// every thread without a lock: the parts of a shared table that are built lazily (a dictionary
// image's runs, the blocks of the tables derived from it).
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <utility>

template <class T>
class CPublishedSlots {
public:
    CPublishedSlots() = default;
    explicit CPublishedSlots(std::size_t count) { Reset(count); }
    ~CPublishedSlots() { Clear(); }
    CPublishedSlots(const CPublishedSlots&) = delete;
    CPublishedSlots& operator=(const CPublishedSlots&) = delete;

    // `count` empty slots in place of what the slots held; only while no other thread reads them.
    void Reset(std::size_t count) {
        Clear();
        m_nCount = count;
        m_aSlots = std::make_unique<std::atomic<const T*>[]>(count);
        m_aFailed = std::make_unique<std::atomic<bool>[]>(count);
    }
    std::size_t Size() const { return m_nCount; }

    // Slot n's value when it has been made, else null.
    const T* Find(std::size_t n) const { return m_aSlots[n].load(std::memory_order_acquire); }

    // Slot n's value, made by make() (a non-null std::unique_ptr<const T>) under the lock: the
    // first thread to ask makes it and the others wait for it. When make raises, nothing is kept
    // and the next ask makes it again.
    template <class Make>
    const T& Get(std::size_t n, Make&& make) const {
        if (const T* value = Find(n)) return *value;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (const T* value = m_aSlots[n].load(std::memory_order_relaxed)) return *value;
        return *Publish(n, make());
    }

    // The same for a value that may fail to be made: make() answers null then, and the slot stays
    // without a value for good, so that a failure is not met again. Null for such a slot.
    template <class Make>
    const T* GetUnlessFailed(std::size_t n, Make&& make) const {
        if (const T* value = Find(n)) return value;
        if (m_aFailed[n].load(std::memory_order_acquire)) return nullptr;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (const T* value = m_aSlots[n].load(std::memory_order_relaxed)) return value;
        if (m_aFailed[n].load(std::memory_order_relaxed)) return nullptr;
        std::unique_ptr<const T> made = make();
        if (!made) {
            m_aFailed[n].store(true, std::memory_order_release);
            return nullptr;
        }
        return Publish(n, std::move(made));
    }

    // Slot n's value, made by make() outside any lock, so that threads making different slots
    // never wait for each other; when two make the same slot, the first to publish wins and the
    // other's value goes. When make raises, nothing is kept.
    template <class Make>
    const T& Race(std::size_t n, Make&& make) const {
        if (const T* value = Find(n)) return *value;
        std::unique_ptr<const T> made = make();
        const T* expected = nullptr;
        if (m_aSlots[n].compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel)) {
            return *made.release();
        }
        return *expected;
    }

private:
    const T* Publish(std::size_t n, std::unique_ptr<const T> made) const {
        const T* value = made.release();
        m_aSlots[n].store(value, std::memory_order_release);
        return value;
    }
    void Clear() {
        for (std::size_t n = 0; n < m_nCount; ++n) delete m_aSlots[n].load();
        m_nCount = 0;
    }

    std::size_t m_nCount = 0;
    mutable std::mutex m_mutex;
    std::unique_ptr<std::atomic<const T*>[]> m_aSlots;
    std::unique_ptr<std::atomic<bool>[]> m_aFailed;
};
